#include "app/Startup.h"
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "testing/FakeClock.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "platform/widgets/Desktop.h"
#include "testing/DesktopRecorder.h"
#include "session/SessionState.h"
#include "session/LoginDialog.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace orvandel;
using orvandel::test::ScriptedHttpServer;

namespace {

const QDateTime kNow(QDate(2026, 12, 11), QTime(10, 0, 0));

template <typename W>
W* visibleWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Plays the user: every few milliseconds, acts once on the first window of the wanted kind.
class Script : public QObject {
public:
    void then(std::function<bool()> step) { steps_.push_back(std::move(step)); }
    void start()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (next_ < steps_.size() && steps_[next_]())
                ++next_;
        });
        timer_.start();
    }
    bool finished() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
    size_t next_ = 0;
    QTimer timer_;
};

struct StartupTest : ::testing::Test {
    void SetUp() override { session::ResetSessionState(); }
    void TearDown() override
    {
        platform::ReleaseInstanceLock();
        session::ResetSessionState();
    }

    void answer(const QByteArray& body)
    {
        std::lock_guard lock(mutex);
        replyBody = body;
    }

    QTemporaryDir runtime;
    test::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()};
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::FakeClock clock{kNow};
    test::DesktopRecorder desktop;
    std::mutex mutex;
    QByteArray replyBody = R"({"zt":0,"currtime":"2026-12-11 10:00:00"})";
    ScriptedHttpServer server{[this](const ScriptedHttpServer::Request& request, auto& out) {
        std::lock_guard lock(mutex);
        out.send(request.path == "/QH" ? ScriptedHttpServer::reply(200, replyBody)
                                       : ScriptedHttpServer::reply(404, ""));
    }};
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())};
    test::ScopedEnv picture{"ORVANDEL_PICTURE_PORT", QByteArray::number(server.port())};
};

} // namespace

TEST_F(StartupTest, ClosingTheLoginEndsWithoutAMainWindow)
{
    Script user;
    bool sawLogin = false;
    user.then([&] {
        auto* login = visibleWindow<session::LoginDialog>();
        if (!login)
            return false;
        sawLogin = login->isModal();
        login->close();
        return true;
    });
    user.start();
    EXPECT_EQ(app::RunProgram(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(sawLogin);
    EXPECT_TRUE(session::IsFirstInstance);
    EXPECT_EQ(visibleWindow<app::MainWindow>(), nullptr);
    EXPECT_TRUE(server.requests().isEmpty());
}

namespace {

// The user's first step: types the account and password into the login dialog and presses OK.
bool logInAsDemo()
{
    auto* login = visibleWindow<session::LoginDialog>();
    if (!login)
        return false;
    login->ed_phone->setText(QStringLiteral("13912345678"));
    login->ed_psw->setText(QStringLiteral("pass"));
    login->okbtn->click();
    return true;
}

} // namespace

TEST_F(StartupTest, RetiredVersionEndsAfterHandingOverTheAddress)
{
    answer(R"({"zt":2,"newver":"https://www.orvandel.net/down/orvandel.exe"})");
    Script user;
    user.then(logInAsDemo);
    user.start();
    EXPECT_EQ(app::RunProgram(), 0);
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("https://www.orvandel.net/down/orvandel.exe")});
    EXPECT_EQ(visibleWindow<app::MainWindow>(), nullptr);
}

TEST_F(StartupTest, LoginOpensTheMainWindowUntilItIsClosed)
{
    // Another copy holds the lock: this one still logs in and works, only noted as second.
    ASSERT_TRUE(platform::AcquireInstanceLock());
    Script user;
    QString title;
    user.then(logInAsDemo);
    user.then([&] {
        auto* main = visibleWindow<app::MainWindow>();
        if (!main)
            return false;
        title = main->windowTitle();
        boxes.answer = true;
        main->close();
        return true;
    });
    user.start();
    EXPECT_EQ(app::RunProgram(), 0);
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(session::IsFirstInstance);
    EXPECT_EQ(title, QStringLiteral("Orvandel v1.8.1"));
    EXPECT_EQ(session::SessionState.account, QStringLiteral("13912345678"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您是否要退出程序？")});
}
