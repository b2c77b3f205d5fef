// The program as a user meets it on a native Wayland desktop: a compositor of the test's own
// (weston, headless), a private session bus with a notification service of the test's, and the
// stand-in service pushing its demo signals (see CMakeLists.txt). The program logs in as a user
// would and runs its own event loop; a signal must reach the user through a notification, with
// no window the program cannot place, and Qt must have nothing to warn about.
#include "account/LoginDialog.h"
#include "alerts/SignalAlerts.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "chart/ChartWindow.h"
#include "features/TodaysSignals.h"
#include "platform/widgets/Fonts.h"
#include "testing/FakeNotifications.h"
#include "testing/MessageRecorder.h"
#include "testing/Script.h"
#include "testing/TestEnvironment.h"
#include "testing/ToneRecorder.h"

#include <QApplication>
#include <QDBusMessage>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace orvandel;

namespace {

QMutex warningsLock;
QStringList warnings; // every warning Qt or the program printed

void RecordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        const QMutexLocker locker(&warningsLock);
        warnings << QStringLiteral("%1: %2").arg(QLatin1String(context.category ? context.category : ""),
                                                 message);
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

QStringList WarningsSoFar()
{
    const QMutexLocker locker(&warningsLock);
    return warnings;
}

// The stand-in service on free loopback ports, replaying its demo signals one a second to every
// client with a live heartbeat. Started by the test and ended by it.
class StandInService
{
public:
    StandInService()
    {
        process_.setProgram(QStringLiteral(ORVANDEL_SERVICE_EXE));
        process_.setArguments({"--host", "127.0.0.1", "--http-port", "0", "--udp-port", "0", "--picture-port",
                               "0", "--db", folder_.filePath("service.sqlite"), "--demo-signals", "1"});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000))
            return;
        QByteArray out;
        while (!out.contains("picture-port ") && process_.waitForReadyRead(20000))
            out += process_.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2)
                ports_.insert(QString::fromLatin1(words[0]), words[1].toUShort());
        }
    }
    ~StandInService()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    quint16 port(const char* name) const { return ports_.value(QString::fromLatin1(name)); }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QHash<QString, quint16> ports_;
};

// What the test saw while the program ran.
struct Seen
{
    int popupsOpen = -1;
    QStringList visibleWindows;
    int listed = 0;
    QString chartOpened; // the variety of the chart that 查看 opened
};

app::MainWindow* MainWindowOf()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<app::MainWindow*>(window))
            return main;
    }
    return nullptr;
}

} // namespace

TEST(OnWayland, ASignalReachesTheUserThroughANotificationAndNoWindowIsPlaced)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    StandInService service;
    ASSERT_NE(service.port("picture-port"), 0) << "the stand-in service did not start";
    const QByteArray http = QByteArray::number(service.port("http-port"));
    test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    test::ScopedEnv port("ORVANDEL_SERVICE_PORT", http);
    test::ScopedEnv picture("ORVANDEL_PICTURE_PORT", QByteArray::number(service.port("picture-port")));
    test::ScopedEnv heartbeat("ORVANDEL_HEARTBEAT_PORT", QByteArray::number(service.port("udp-port")));
    test::ScopedEnv gateway("ORVANDEL_GATEWAY_URL", "http://127.0.0.1:" + http + "/message/sendmessage");
    const quint16 signalPort = test::BindOnFreeUdpPort([](quint16) { return true; });
    test::ScopedEnv signal("ORVANDEL_SIGNAL_PORT", QByteArray::number(signalPort));

    test::FakeNotificationService notifications;
    ASSERT_TRUE(notifications.serveOn(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "server")))
        << "needs a private session bus";
    test::MessageRecorder boxes;
    test::ToneRecorder tone;

    test::Script user;
    user.then([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* login = qobject_cast<account::LoginDialog*>(window);
            if (!login || !login->isVisible())
                continue;
            login->findChild<QLineEdit*>(QStringLiteral("ed_phone"))->setText(QStringLiteral("13912345678"));
            login->findChild<QLineEdit*>(QStringLiteral("ed_psw"))->setText(QStringLiteral("demo123"));
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("okbtn")), Qt::LeftButton);
            return true;
        }
        return false;
    });
    Seen seen;
    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "server");
    user.then([&] {
        if (notifications.shown.isEmpty() || notifications.lastId == 0)
            return false;
        app::MainWindow* main = MainWindowOf();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                seen.visibleWindows << QString::fromLatin1(window->metaObject()->className());
        }
        seen.popupsOpen = main->signalAlerts()->popupCount();
        seen.listed = main->todaysSignals()->rowCount();
        // The user clicks 查看 on the notification.
        QDBusMessage clicked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("ActionInvoked"));
        clicked << notifications.lastId << QStringLiteral("view");
        server.send(clicked);
        return true;
    });
    user.then([&] {
        app::MainWindow* main = MainWindowOf();
        const auto* chart = main->findChild<chart::ChartWindow*>();
        if (!chart)
            return false;
        seen.chartOpened = chart->varietyName();
        boxes.answer = true;
        main->close();
        return true;
    });
    user.start();
    // A program that never gets there ends here rather than at the test's time limit.
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(1); });

    EXPECT_EQ(app::RunProgram(), 0);
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(notifications.shown.isEmpty());
    EXPECT_EQ(notifications.shown.first().summary, QStringLiteral("Orvandel信号"));
    EXPECT_TRUE(notifications.shown.first().body.contains(QStringLiteral("品种：")))
        << notifications.shown.first().body.toStdString();
    EXPECT_EQ(notifications.shown.first().actions, QStringList({"view", "查看"}));
    EXPECT_EQ(seen.popupsOpen, 0);
    EXPECT_EQ(seen.visibleWindows, QStringList{QStringLiteral("orvandel::app::MainWindow")});
    EXPECT_GE(seen.listed, 1) << "the signal is in the day's list";
    // 查看 opens the chart of the signal the notification showed (it may have been replaced by a
    // newer one meanwhile, as the service sends one a second).
    QStringList told;
    for (const test::FakeNotificationService::Shown& shown : notifications.shown)
        told << shown.body;
    EXPECT_FALSE(seen.chartOpened.isEmpty());
    EXPECT_TRUE(told.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("品种：") + seen.chartOpened + QStringLiteral("  ")))
        << seen.chartOpened.toStdString() << " not in " << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(tone.played.empty()) << "the beep stays";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您是否要退出程序？")});
    EXPECT_TRUE(WarningsSoFar().isEmpty()) << WarningsSoFar().join(QLatin1Char('\n')).toStdString();
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
}

int main(int argc, char** argv)
{
    // Before the application exists: what the Wayland platform says while it connects counts.
    qInstallMessageHandler(RecordWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    app::IdentifyApplication();
    platform::SubstituteWindowsFaces();
    return RUN_ALL_TESTS();
}
