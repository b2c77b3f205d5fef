#include "app/Startup.h"
#include "TestPicture.h"
#include "account/LoginDialog.h"
#include "alerts/AlertPopup.h"
#include "app/MainWindow.h"
#include "platform/InstanceLock.h"
#include "protocol/Wire.h"
#include "testing/Controls.h"
#include "testing/DesktopRecorder.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeClock.h"
#include "testing/FakeTransport.h"
#include "testing/MessageRecorder.h"
#include "testing/Script.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/ToneRecorder.h"
#include "testing/UdpPeer.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orvandel;
using orvandel::protocol::RequestCode;
using orvandel::test::Control;
using orvandel::test::Script;
using orvandel::test::ScriptedHttpServer;

namespace {

const QDateTime kNow(QDate(2026, 12, 11), QTime(10, 0, 0));
const QByteArray kLoggedIn = R"({"zt":0,"currtime":"2026-12-11 10:00:00"})";
const QByteArray kWrongPassword = R"({"zt":1})";
const QByteArray kRetired = R"({"zt":2,"newver":"https://www.orvandel.net/down/orvandel.exe"})";

template <typename W> W* topLevelWindow(bool visible)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible() == visible)
            return found;
    }
    return nullptr;
}

template <typename W> W* visibleWindow()
{
    return topLevelWindow<W>(true);
}

// A step: types the account and password into the open login dialog and presses OK.
bool logInAsDemo()
{
    auto* login = visibleWindow<account::LoginDialog>();
    if (!login)
        return false;
    for (const auto& [name, value] : {std::pair{"ed_phone", "13912345678"}, std::pair{"ed_psw", "pass"}}) {
        QLineEdit* edit = Control<QLineEdit>(login, name);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(value));
    }
    QTest::mouseClick(Control<QPushButton>(login, "okbtn"), Qt::LeftButton);
    return true;
}

// What a step saw of the main window before closing it.
struct MainWindowSeen
{
    QString title;
    QString accountPanel;
    bool picture = false;
};

// A step: once the main window shows its group picture, which comes after the window, notes
// what it shows and closes it, answering yes to the exit question.
std::function<bool()> closeMainWindow(test::MessageRecorder& boxes, MainWindowSeen& seen)
{
    return [&boxes, &seen] {
        auto* main = visibleWindow<app::MainWindow>();
        if (!main || Control<QLabel>(main, "img2")->pixmap().isNull())
            return false;
        seen.title = main->windowTitle();
        seen.accountPanel = Control<QLabel>(main, "StatusBar1_panel0")->text();
        seen.picture = !Control<QLabel>(main, "img2")->pixmap().isNull();
        boxes.answer = true;
        main->close();
        return true;
    };
}

struct StartupTest : ::testing::Test
{
    StartupTest()
    {
        transport.answer(RequestCode::Login, kLoggedIn);
        transport.picture = test::GroupPictureJpeg();
    }
    // The lock lives in the runtime folder; a fresh one keeps other copies of the program out.
    QTemporaryDir runtime;
    test::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()};
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::FakeClock clock{kNow};
    test::DesktopRecorder desktop;
    test::ExitRecorder exits;
    test::FakeTransport transport;
};

} // namespace

TEST_F(StartupTest, ClosingTheLoginEndsWithoutAMainWindow)
{
    Script user;
    bool sawLogin = false;
    bool lockHeld = false;
    user.then([&] {
        auto* login = visibleWindow<account::LoginDialog>();
        if (!login)
            return false;
        sawLogin = login->isModal();
        // The program took the instance lock: another copy finds it held.
        lockHeld = !platform::InstanceLock().acquire();
        login->close();
        return true;
    });
    user.start();
    EXPECT_EQ(app::RunProgram(&transport), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(sawLogin);
    EXPECT_EQ(visibleWindow<app::MainWindow>(), nullptr);
    EXPECT_TRUE(transport.envelopes.isEmpty());
    EXPECT_EQ(transport.pictureDownloads, 0);
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(lockHeld);
    // The lock is given back when the program ends.
    EXPECT_TRUE(platform::InstanceLock().acquire());
}

TEST_F(StartupTest, RetiredVersionEndsAfterHandingOverTheAddress)
{
    transport.answer(RequestCode::Login, kRetired);
    Script user;
    user.then(logInAsDemo);
    user.start();
    EXPECT_EQ(app::RunProgram(&transport), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(transport.codes(), QList<RequestCode>{RequestCode::Login});
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("https://www.orvandel.net/down/orvandel.exe")});
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("plain"));
    EXPECT_TRUE(boxes.entries[0].text.endsWith(QStringLiteral("https://www.orvandel.net/down/orvandel.exe")));
    EXPECT_EQ(visibleWindow<app::MainWindow>(), nullptr);
    EXPECT_EQ(transport.pictureDownloads, 0);
}

TEST_F(StartupTest, LoginOpensTheMainWindowUntilItIsClosed)
{
    // Another copy holds the lock: this one still logs in and works.
    platform::InstanceLock otherCopy;
    ASSERT_TRUE(otherCopy.acquire());
    Script user;
    MainWindowSeen seen;
    user.then(logInAsDemo);
    user.then(closeMainWindow(boxes, seen));
    user.start();
    EXPECT_EQ(app::RunProgram(&transport), 0);
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(transport.envelopes.size(), 1);
    EXPECT_EQ(transport.envelopes[0].code(), RequestCode::Login);
    EXPECT_EQ(transport.envelopes[0].value(protocol::field::phone), QStringLiteral("13912345678"));
    EXPECT_EQ(transport.envelopes[0].value(protocol::field::version), QStringLiteral("1.8.1"));
    // The main window works with the logged-in account and the program's transport.
    EXPECT_EQ(seen.title, QStringLiteral("Orvandel v1.8.1"));
    EXPECT_EQ(seen.accountPanel, QStringLiteral("账号：13912345678"));
    EXPECT_EQ(transport.pictureDownloads, 1);
    EXPECT_TRUE(seen.picture);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您是否要退出程序？")});
}

TEST_F(StartupTest, AnAccountInUseElsewhereEndsTheProgramThroughItsEventLoop)
{
    transport.answer(RequestCode::TwentyThreeDayChart, R"({"zt":3})");
    Script user;
    user.then(logInAsDemo);
    user.then([] {
        auto* main = visibleWindow<app::MainWindow>();
        if (!main)
            return false;
        Control<QMenu>(main, "N1")->actions().first()->trigger();
        return true;
    });
    user.then([] {
        auto* main = visibleWindow<app::MainWindow>();
        QPushButton* query = main ? main->findChild<QPushButton*>(QStringLiteral("btn_qry")) : nullptr;
        if (!query)
            return false;
        QTest::mouseClick(query, Qt::LeftButton);
        return true;
    });
    user.start();
    // The message is told once, and the program returns from its loop instead of being cut off.
    EXPECT_EQ(app::RunProgram(&transport), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(transport.codes().last(), RequestCode::TwentyThreeDayChart);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("账号已在其它地点登陆,请退出")});
    EXPECT_TRUE(exits.codes.empty());
    EXPECT_EQ(visibleWindow<app::MainWindow>(), nullptr);
}

TEST_F(StartupTest, FailedLoginKeepsTheLoginOpenForAnotherTry)
{
    transport.answer(RequestCode::Login, kWrongPassword);
    Script user;
    MainWindowSeen seen;
    user.then(logInAsDemo);
    user.then([&] {
        // The refusal was told and the dialog waits; the user tries again, now with success.
        if (boxes.entries.isEmpty() || !visibleWindow<account::LoginDialog>())
            return false;
        EXPECT_EQ(visibleWindow<app::MainWindow>(), nullptr);
        transport.answer(RequestCode::Login, kLoggedIn);
        return true;
    });
    user.then(logInAsDemo);
    user.then(closeMainWindow(boxes, seen));
    user.start();
    EXPECT_EQ(app::RunProgram(&transport), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(transport.codes(), (QList<RequestCode>{RequestCode::Login, RequestCode::Login}));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("账号或密码错误,请更改后重试."),
                                          QStringLiteral("您是否要退出程序？")}));
    EXPECT_EQ(seen.accountPanel, QStringLiteral("账号：13912345678"));
}

// Without a transport of its own the program talks HTTP to the service of the environment,
// for the login as for the group picture.
TEST_F(StartupTest, WithoutATransportTheServiceIsReachedOverHttp)
{
    const QByteArray jpeg = test::GroupPictureJpeg();
    ScriptedHttpServer server{[&jpeg](const ScriptedHttpServer::Request& request, auto& out) {
        if (request.method == "POST" && request.path == "/QH")
            out.send(ScriptedHttpServer::reply(200, kLoggedIn));
        else if (request.method == "GET" && request.path == "/down/wx.jpg")
            out.send(ScriptedHttpServer::reply(200, jpeg, "image/jpeg"));
        else
            out.send(ScriptedHttpServer::reply(404, ""));
    }};
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())};
    test::ScopedEnv picture{"ORVANDEL_PICTURE_PORT", QByteArray::number(server.port())};
    Script user;
    MainWindowSeen seen;
    user.then(logInAsDemo);
    user.then(closeMainWindow(boxes, seen));
    user.start();
    EXPECT_EQ(app::RunProgram(), 0);
    EXPECT_TRUE(user.finished());
    const QList<ScriptedHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/QH");
    EXPECT_TRUE(requests[0].body.startsWith("data="));
    EXPECT_TRUE(requests[0].body.contains("13912345678"));
    EXPECT_EQ(requests[1].path, "/down/wx.jpg");
    EXPECT_EQ(seen.accountPanel, QStringLiteral("账号：13912345678"));
    EXPECT_TRUE(seen.picture);
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

// With the main window in the tray, a pop-up that the user closes is the only window shown; the
// program keeps running all the same, the next signal opens a pop-up again, and only the exit
// question ends it.
TEST_F(StartupTest, ClosingAPopUpWhileTheMainWindowIsInTheTrayKeepsTheProgramRunning)
{
    test::ToneRecorder tone;
    test::UdpPeer service;
    const quint16 signalPort = qEnvironmentVariable("ORVANDEL_SIGNAL_PORT").toUShort();
    const QByteArray signal = R"({"pcode":"qh_boli","s":1,"dv":72,"time":"21:05"})";
    int popupsClosed = 0;
    auto closePopUpThenSignalAgain = [&] {
        auto* popup = visibleWindow<alerts::AlertPopup>();
        if (!popup)
            return false;
        // What the window manager's close button sends.
        popup->close();
        ++popupsClosed;
        service.send(signal, signalPort);
        return true;
    };
    Script user;
    MainWindowSeen seen;
    user.then(logInAsDemo);
    user.then([&] {
        auto* main = visibleWindow<app::MainWindow>();
        if (!main)
            return false;
        main->toggleVisibility();
        service.send(signal, signalPort);
        return true;
    });
    user.then(closePopUpThenSignalAgain);
    user.then(closePopUpThenSignalAgain);
    user.then([&] {
        // The second signal after the close opened its pop-up too; back from the tray.
        auto* main = topLevelWindow<app::MainWindow>(false);
        if (!visibleWindow<alerts::AlertPopup>() || !main)
            return false;
        main->toggleVisibility();
        return true;
    });
    user.then(closeMainWindow(boxes, seen));
    user.start();
    EXPECT_EQ(app::RunProgram(&transport), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(popupsClosed, 2);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您是否要退出程序？")});
}
