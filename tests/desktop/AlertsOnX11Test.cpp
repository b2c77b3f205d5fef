// The alerts as a user meets them on an X11 desktop: a virtual X display with openbox managing the
// windows and a private session bus with a notification service of the test's own (see
// CMakeLists.txt). Keys are typed through the X server, so they go where the window manager sent
// the keyboard, not to a widget the test picked.
#include "OnX11.h"
#include "alerts/AlertPopup.h"
#include "alerts/SignalAlerts.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "features/SignalChannel.h"
#include "features/TodaysSignals.h"
#include "testing/FakeNotifications.h"
#include "testing/ToneRecorder.h"
#include "testing/UdpPeer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

QByteArray Datagram(const QString& time)
{
    return QStringLiteral(R"({"pcode":"qh_boli","s":1,"dv":72,"time":"%1"})").arg(time).toUtf8();
}

// Types through the X server into whichever window has the keyboard.
bool TypeOnTheDisplay(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

struct AlertsOnX11Test : test::OnX11
{
    // Shows the window and waits until the window manager has given it the keyboard.
    static bool activate(QWidget* window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window, 10000);
    }

    test::ToneRecorder tone;
};

} // namespace

TEST_F(AlertsOnX11Test, APopUpNeverTakesTheKeyboard)
{
    QWidget window;
    window.resize(400, 100);
    auto* edit = new QLineEdit(&window);
    edit->resize(380, 30);
    ASSERT_TRUE(activate(&window));
    edit->setFocus();

    features::SignalFeed feed(alertSettings);
    QStringList viewed;
    alerts::SignalAlerts shown(feed,
                               [&](const QString&, const QString&, const QString& time) { viewed << time; });
    feed.handle(Datagram(QStringLiteral("09:21")));
    ASSERT_EQ(shown.popupCount(), 1);
    alerts::AlertPopup* popup = shown.popups().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, 10000));
    // The window manager has framed and mapped the pop-up by now; the keyboard stayed.
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activeWindow(), &window);

    // A Space meant for the text field goes there, not to 查 看.
    ASSERT_TRUE(TypeOnTheDisplay(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("a b")}));
    ASSERT_TRUE(TypeOnTheDisplay({QStringLiteral("key"), QStringLiteral("space")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() == QStringLiteral("a b "); }, 5000))
        << edit->text().toStdString();
    QTest::qWait(alerts::AlertPopup::kViewDelayMs + 200);
    EXPECT_TRUE(viewed.isEmpty());
    EXPECT_EQ(shown.popupCount(), 1);

    // The pointer still works it.
    QTest::mouseClick(popup->findChild<QPushButton*>(QStringLiteral("btn_view")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewed.isEmpty(); }, 5000));
}

TEST_F(AlertsOnX11Test, SignalsGoToTheDesktopWheneverTheMainWindowIsNotActive)
{
    test::FakeNotificationService notifications;
    ASSERT_TRUE(notifications.serveOn(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "server")))
        << "needs a private session bus";

    app::MainWindow main(session);
    ASSERT_TRUE(main.signalChannel()->isOpen());
    const quint16 port = main.signalChannel()->localPort();
    test::UdpPeer service;
    ASSERT_TRUE(activate(&main));

    // Active: the pop-up alone.
    service.send(Datagram(QStringLiteral("09:21")), port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.signalAlerts()->popupCount() == 1; }, 5000));
    QTest::qWait(500);
    EXPECT_TRUE(notifications.shown.isEmpty());
    EXPECT_EQ(QApplication::activeWindow(), &main);

    // Another window of the program in front, the main window neither hidden nor minimised:
    // the signal goes to the desktop as well.
    QWidget other;
    other.resize(300, 200);
    ASSERT_TRUE(activate(&other));
    ASSERT_FALSE(main.isActiveWindow());
    service.send(Datagram(QStringLiteral("09:36")), port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications.shown.isEmpty(); }, 5000));
    EXPECT_EQ(notifications.shown.first().body, QStringLiteral("多  品种：玻璃  时间：09:36"));
    EXPECT_EQ(main.signalAlerts()->popupCount(), 2);
    // Both reached the user, and both are in the day's list.
    EXPECT_EQ(main.todaysSignals()->rowCount(), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
}
