#include "alerts/DesktopNotifier.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel::alerts;

namespace {

// A private message bus for one test, started by it and stopped with it.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                QStringLiteral("--address=unix:dir=") + folder_.path()});
        if (!process_.waitForStarted(5000))
            return;
        if (!QTest::qWaitFor([&] { return process_.canReadLine() || process_.waitForReadyRead(100); }, 5000))
            return;
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("notifier"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }
    const QString& address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QString address_;
};

} // namespace

// A notification service that records what it is asked to show.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString summary, body;
        QStringList actions;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        shown.append({summary, body, actions});
        return static_cast<uint>(shown.size()) + 40;
    }
};

TEST(DesktopNotifier, PostsANotificationWhoseActionViews)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), QStringLiteral("server"));
    ASSERT_TRUE(server.isConnected());
    FakeNotificationService service;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DesktopNotifier notifier(QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifier")));
    int views = 0;
    notifier.notify(QString::fromUtf8("Orvandel信号"), QString::fromUtf8("多  品种：玻璃  时间：21:05"), [&] { ++views; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.shown.isEmpty(); }, 5000));
    EXPECT_EQ(service.shown[0].summary, QString::fromUtf8("Orvandel信号"));
    EXPECT_EQ(service.shown[0].body, QString::fromUtf8("多  品种：玻璃  时间：21:05"));
    EXPECT_EQ(service.shown[0].actions, QStringList({QStringLiteral("view"), QString::fromUtf8("查看")}));

    // The service answered with id 41. Another notification's action does nothing; ours views once.
    auto invoke = [&](uint id) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("view");
        server.send(signal);
    };
    QTest::qWait(200); // the reply with the id reaches the notifier
    invoke(7);
    invoke(41);
    ASSERT_TRUE(QTest::qWaitFor([&] { return views > 0; }, 5000));
    invoke(41);
    QTest::qWait(200);
    EXPECT_EQ(views, 1);
}

TEST(DesktopNotifier, WithoutANotificationServiceNothingHappens)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    DesktopNotifier notifier(QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifier")));
    bool viewed = false;
    notifier.notify(QStringLiteral("a"), QStringLiteral("b"), [&] { viewed = true; });
    QTest::qWait(300);
    EXPECT_FALSE(viewed);
}

#include "DesktopNotifierTest.moc"
