#include "alerts/DesktopNotifier.h"
#include "alerts/AlertPopup.h"
#include "alerts/SignalAlerts.h"
#include "settings/AlertSettings.h"
#include "testing/FakeClock.h"
#include "testing/FakeNotifications.h"
#include "testing/ToneRecorder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvandel;
using namespace orvandel::alerts;

using orvandel::test::FakeNotificationService;
using orvandel::test::PrivateBus;

namespace {

// The service of a test on its private bus, and a notifier that talks to it.
struct NotificationsTest : ::testing::Test
{
    void SetUp() override
    {
        if (bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not available";
        server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("server"));
        ASSERT_TRUE(service.serveOn(server));
        notifier = std::make_unique<DesktopNotifier>(
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifier")));
    }
    void TearDown() override { notifier.reset(); }

    // What the service does when a notification expires or the user dismisses it.
    void closeFromService(uint id)
    {
        service.open.remove(id);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("NotificationClosed"));
        signal << id << uint(1);
        server.send(signal);
    }
    bool shownAtLeast(int calls) const
    {
        return QTest::qWaitFor([&] { return service.shown.size() >= calls; }, 5000);
    }
    bool closedAtLeast(int calls) const
    {
        return QTest::qWaitFor([&] { return service.closeCalls.size() >= calls; }, 5000);
    }
    // What the service sends when the user clicks the notification's button.
    void invoke(uint id)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("view");
        server.send(signal);
    }
    // Waits until the notifier has taken in every answer and signal the service sent so far: the
    // service's messages arrive in the order it sent them, so once a fresh notification's action,
    // sent until it views, has viewed, all that came before it is in.
    bool settled()
    {
        bool probed = false;
        const qsizetype shownBefore = service.shown.size();
        notifier->notify(QStringLiteral("probe"), QString(), [&] { probed = true; });
        if (!shownAtLeast(static_cast<int>(shownBefore) + 1))
            return false;
        const uint probe = service.lastId;
        return QTest::qWaitFor(
            [&] {
                invoke(probe);
                return probed;
            },
            5000);
    }

    PrivateBus bus;
    QDBusConnection server{QString()};
    FakeNotificationService service;
    std::unique_ptr<DesktopNotifier> notifier;
};

} // namespace

TEST_F(NotificationsTest, ReplacingKeepsOneNotificationAndClosingTakesItAway)
{
    const DesktopNotifier::Key key = notifier->notify(QStringLiteral("s"), QStringLiteral("one"), nullptr);
    ASSERT_NE(key, 0u);
    // Replaced before the service has answered with the id: sent once the id is known.
    EXPECT_EQ(notifier->notify(QStringLiteral("s"), QStringLiteral("two"), nullptr, key), key);
    ASSERT_TRUE(shownAtLeast(2));
    EXPECT_EQ(service.shown[0].replacesId, 0u);
    EXPECT_EQ(service.shown[1].replacesId, 41u);
    EXPECT_EQ(service.shown[1].body, QStringLiteral("two"));
    EXPECT_EQ(service.open, QSet<uint>{41});

    notifier->close(key);
    ASSERT_TRUE(closedAtLeast(1));
    EXPECT_EQ(service.closeCalls, QList<uint>{41});
    EXPECT_TRUE(service.open.isEmpty());
    EXPECT_FALSE(notifier->isOpen(key));
}

TEST_F(NotificationsTest, ClosedBeforeTheServiceAnsweredStillGoes)
{
    const DesktopNotifier::Key key = notifier->notify(QStringLiteral("s"), QStringLiteral("b"), nullptr);
    notifier->close(key);
    EXPECT_FALSE(notifier->isOpen(key));
    ASSERT_TRUE(closedAtLeast(1));
    EXPECT_EQ(service.closeCalls, QList<uint>{41});
    EXPECT_TRUE(service.open.isEmpty());
}

TEST_F(NotificationsTest, OneTheServiceClosedIsReportedAndNotReplacedButPostedAnew)
{
    QSignalSpy closed(notifier.get(), &DesktopNotifier::closed);
    const DesktopNotifier::Key key = notifier->notify(QStringLiteral("s"), QStringLiteral("b"), nullptr);
    ASSERT_TRUE(shownAtLeast(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->isOpen(key); }, 5000));
    closeFromService(41);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 5000));
    EXPECT_EQ(closed[0][0].value<DesktopNotifier::Key>(), key);
    EXPECT_FALSE(notifier->isOpen(key));

    const DesktopNotifier::Key next =
        notifier->notify(QStringLiteral("s"), QStringLiteral("c"), nullptr, key);
    EXPECT_NE(next, key);
    ASSERT_TRUE(shownAtLeast(2));
    EXPECT_EQ(service.shown[1].replacesId, 0u);
}

TEST_F(NotificationsTest, NoMoreThanTheLimitOpen)
{
    for (int i = 0; i <= DesktopNotifier::kMaxOpen; ++i)
        notifier->notify(QStringLiteral("s"), QString::number(i), nullptr);
    ASSERT_TRUE(shownAtLeast(DesktopNotifier::kMaxOpen + 1));
    ASSERT_TRUE(closedAtLeast(1)) << "the oldest gives way";
    EXPECT_EQ(service.closeCalls, QList<uint>{41});
    EXPECT_EQ(service.open.size(), DesktopNotifier::kMaxOpen);
}

TEST_F(NotificationsTest, PostsANotificationWhoseActionViews)
{
    int views = 0;
    notifier->notify(QString::fromUtf8("Orvandel信号"), QString::fromUtf8("多  品种：玻璃  时间：21:05"),
                     [&] { ++views; });
    ASSERT_TRUE(shownAtLeast(1));
    EXPECT_EQ(service.shown[0].summary, QString::fromUtf8("Orvandel信号"));
    EXPECT_EQ(service.shown[0].body, QString::fromUtf8("多  品种：玻璃  时间：21:05"));
    EXPECT_EQ(service.shown[0].actions, QStringList({QStringLiteral("view"), QString::fromUtf8("查看")}));
    EXPECT_EQ(service.shown[0].replacesId, 0u);

    // The service answered with id 41. Another notification's action does nothing; ours views once.
    ASSERT_TRUE(settled());
    invoke(7);
    ASSERT_TRUE(settled());
    EXPECT_EQ(views, 0);
    invoke(41);
    ASSERT_TRUE(QTest::qWaitFor([&] { return views > 0; }, 5000));
    invoke(41);
    ASSERT_TRUE(settled());
    EXPECT_EQ(views, 1);
}

TEST(DesktopNotifier, WithoutANotificationServiceNothingHappens)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    DesktopNotifier notifier(QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifier")));
    QSignalSpy closed(&notifier, &DesktopNotifier::closed);
    bool viewed = false;
    const DesktopNotifier::Key key =
        notifier.notify(QStringLiteral("a"), QStringLiteral("b"), [&] { viewed = true; });
    // The bus answers that no one serves notifications, and the notification is given up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 5000));
    EXPECT_EQ(closed[0][0].value<DesktopNotifier::Key>(), key);
    EXPECT_FALSE(notifier.isOpen(key));
    EXPECT_FALSE(viewed);
}

namespace {

QByteArray Datagram(const QString& time)
{
    return QStringLiteral(R"({"pcode":"qh_boli","s":1,"dv":72,"time":"%1"})").arg(time).toUtf8();
}

// Signal alerts whose main window is not the active one, telling the desktop through the test's
// service.
struct NotifiedSignalAlertsTest : NotificationsTest
{
    void SetUp() override
    {
        NotificationsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        present(SignalAlerts::Presentation::Popups);
    }
    void present(SignalAlerts::Presentation presentation)
    {
        alerts.reset();
        alerts = std::make_unique<SignalAlerts>(
            feed, [this](const QString&, const QString&, const QString& time) { viewed << time; },
            presentation);
        alerts->setNotifications(notifier.get(), [this] { return unwatched; });
    }
    void TearDown() override
    {
        alerts.reset();
        NotificationsTest::TearDown();
    }

    test::FakeClock clock{QDateTime(QDate(2026, 12, 9), QTime(9, 30))};
    test::ToneRecorder tone;
    settings::AlertSettings settings;
    features::SignalFeed feed{settings};
    bool unwatched = true;
    QStringList viewed;
    std::unique_ptr<SignalAlerts> alerts;
};

} // namespace

TEST_F(NotifiedSignalAlertsTest, AFloodIsOneNotificationThatSaysHowManyArrived)
{
    QList<QByteArray> flood;
    for (int i = 0; i < 1000; ++i)
        flood.append(Datagram(QString::number(i)));
    feed.handle(flood);
    // More bursts right after: told in the same notification's place, once, when the interval
    // is over.
    for (int burst = 0; burst < 50; ++burst) {
        QList<QByteArray> more;
        for (int i = 0; i < 10; ++i)
            more.append(Datagram(QStringLiteral("b%1").arg(burst)));
        feed.handle(more);
    }
    ASSERT_TRUE(shownAtLeast(2));
    EXPECT_EQ(service.shown.size(), 2);
    EXPECT_EQ(service.shown[0].body, QStringLiteral("收到 1000 个信号，最新：多  品种：玻璃  时间：999"));
    EXPECT_EQ(service.shown[1].replacesId, 41u);
    EXPECT_EQ(service.shown[1].body, QStringLiteral("收到 1500 个信号，最新：多  品种：玻璃  时间：b49"));
    EXPECT_EQ(service.open, QSet<uint>{41});
    EXPECT_TRUE(service.closeCalls.isEmpty());
    EXPECT_EQ(alerts->popupCount(), SignalAlerts::kMaxOpenPopups);
}

TEST_F(NotifiedSignalAlertsTest, ClosingOrViewingItsPopUpTakesTheNotificationAway)
{
    feed.handle(Datagram(QStringLiteral("09:21")));
    ASSERT_TRUE(shownAtLeast(1));
    EXPECT_EQ(service.shown[0].body, QStringLiteral("多  品种：玻璃  时间：09:21"));
    ASSERT_EQ(alerts->popupCount(), 1);
    alerts->popups().first()->close();
    ASSERT_TRUE(closedAtLeast(1));
    EXPECT_EQ(service.closeCalls, QList<uint>{41});
    EXPECT_TRUE(service.open.isEmpty());

    // The next signal is told afresh, counted from one; viewing its pop-up takes it away too.
    feed.handle(Datagram(QStringLiteral("09:36")));
    ASSERT_TRUE(shownAtLeast(2));
    EXPECT_EQ(service.shown[1].replacesId, 0u);
    EXPECT_EQ(service.shown[1].body, QStringLiteral("多  品种：玻璃  时间：09:36"));
    alerts->popups().first()->viewNow();
    ASSERT_TRUE(closedAtLeast(2));
    EXPECT_EQ(service.closeCalls.last(), 42u);
    EXPECT_TRUE(service.open.isEmpty());
    EXPECT_EQ(viewed, QStringList{QStringLiteral("09:36")});
}

TEST_F(NotifiedSignalAlertsTest, EitherMayGoFirst)
{
    // The alerts go while their notification is on the desktop, whose action then comes in.
    feed.handle(Datagram(QStringLiteral("09:21")));
    ASSERT_TRUE(shownAtLeast(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.lastId != 0; }, 5000));
    const uint id = service.lastId;
    alerts.reset();
    ASSERT_TRUE(closedAtLeast(1)) << "their notification goes with them";
    invoke(id);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(viewed.isEmpty());

    // The notifier goes first; the alerts then neither tell it nor close through it.
    alerts = std::make_unique<SignalAlerts>(feed, nullptr);
    alerts->setNotifications(notifier.get(), [] { return true; });
    notifier.reset();
    feed.handle(Datagram(QStringLiteral("09:36")));
    EXPECT_EQ(alerts->popupCount(), 1);
    alerts.reset();
}

TEST_F(NotifiedSignalAlertsTest, WhileTheMainWindowIsActiveNothingGoesToTheDesktop)
{
    unwatched = false;
    feed.handle(Datagram(QStringLiteral("09:21")));
    unwatched = true;
    feed.handle(Datagram(QStringLiteral("09:36")));
    // Calls reach the service in the order they were made: one before this would be first.
    ASSERT_TRUE(shownAtLeast(1));
    EXPECT_EQ(service.shown[0].body, QStringLiteral("多  品种：玻璃  时间：09:36"));
    EXPECT_EQ(alerts->popupCount(), 2);
}

TEST_F(NotifiedSignalAlertsTest, WithoutPopUpsEverySignalIsANotificationWhoseActionViewsIt)
{
    present(SignalAlerts::Presentation::Notifications);
    unwatched = false; // even with the main window active: nothing else would show the signal
    feed.handle(Datagram(QStringLiteral("09:21")));
    ASSERT_TRUE(shownAtLeast(1));
    EXPECT_EQ(service.shown[0].summary, QStringLiteral("Orvandel信号"));
    EXPECT_EQ(service.shown[0].body, QStringLiteral("多  品种：玻璃  时间：09:21"));
    EXPECT_EQ(service.shown[0].actions, QStringList({"view", "查看"}));
    EXPECT_EQ(alerts->popupCount(), 0);
    EXPECT_EQ(tone.played.size(), 1u) << "the beep stays";

    // 查看 opens the chart, and the notification has said its piece.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.lastId != 0; }, 5000));
    invoke(service.lastId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewed.isEmpty(); }, 5000));
    EXPECT_EQ(viewed, QStringList{QStringLiteral("09:21")});
    ASSERT_TRUE(closedAtLeast(1));

    // The next signal is told afresh, counted from one.
    feed.handle(Datagram(QStringLiteral("09:36")));
    ASSERT_TRUE(shownAtLeast(2));
    EXPECT_EQ(service.shown[1].replacesId, 0u);
    EXPECT_EQ(service.shown[1].body, QStringLiteral("多  品种：玻璃  时间：09:36"));
    EXPECT_EQ(alerts->popupCount(), 0);
}

TEST(SignalAlerts, WithoutPopUpsAndWithoutANotificationServiceTheOwnerIsTold)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    test::FakeClock clock{QDateTime(QDate(2026, 12, 9), QTime(9, 30))};
    test::ToneRecorder tone;
    settings::AlertSettings settings;
    features::SignalFeed feed{settings};
    SignalAlerts alerts(feed, nullptr, SignalAlerts::Presentation::Notifications);
    QSignalSpy failed(&alerts, &SignalAlerts::notificationFailed);

    // No notifier at all: told at once.
    feed.handle(Datagram(QStringLiteral("09:21")));
    EXPECT_EQ(failed.size(), 1);

    // A bus on which no one serves notifications: told once the bus has answered so.
    DesktopNotifier notifier(QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifier")));
    alerts.setNotifications(&notifier, [] { return true; });
    feed.handle(Datagram(QStringLiteral("09:36")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() == 2; }, 5000));
    EXPECT_EQ(alerts.popupCount(), 0);
}
