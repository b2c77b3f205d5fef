// The window titles as an X11 desktop shows them: the _NET_WM_NAME that Qt's X11 platform sets
// on each top-level window. Runs on a virtual X display (see CMakeLists.txt).
#include "OnX11.h"
#include "account/ChangePasswordDialog.h"
#include "account/LoginDialog.h"
#include "account/SignUpDialog.h"
#include "alerts/AlertPopup.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "platform/widgets/MessageBoxes.h"
#include "settings/AlertSettingsDialog.h"
#include "testing/FakeClock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace orvandel;

namespace {

// Passing 0 for only_if_exists means the server creates the atom if it does not exist yet. A
// failed request leaves the reply null and returns XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // xcb allocates its replies with malloc, so they are released with std::free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window's _NET_WM_NAME as the X server holds it; empty until the platform has set it.
QString NetWmName(const QWidget* window)
{
    // This interface is null on any platform other than xcb; the title then reads as empty.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t* connection = x11->connection();
    // Asks for the property with the UTF8_STRING type and does not delete it. The length limit of
    // 1024 is counted in 32-bit units, so up to 4096 bytes.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()),
                         Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"), 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return {};
    // For an 8-bit property the value length is in bytes. A property that has not been set yet has
    // length 0, which gives an empty string.
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// The title once the platform has set it.
QString ShownTitle(const QWidget* window)
{
    QString title;
    // Polls for up to 5000 ms while events are processed. The timeout result is ignored, so a
    // title that never appears returns empty and fails the comparison.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            title = NetWmName(window);
            return !title.isEmpty();
        },
        5000));
    return title;
}

struct WindowTitlesTest : test::OnX11
{
    test::FakeClock clock{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
};

} // namespace

TEST_F(WindowTitlesTest, EachWindowsCaptionIsItsWholeTitle)
{
    struct Case
    {
        const char* window;
        std::function<QWidget*()> make;
        QString title;
    };
    // The main window lives on the stack. Its case returns its address, and the loop does not
    // delete it.
    app::MainWindow main(session);
    const Case cases[] = {
        {"login dialog", [&] { return new account::LoginDialog(session); },
         QStringLiteral("Orvandel 官网：http://www.orvandel.net")},
        {"main window", [&]() -> QWidget* { return &main; }, QStringLiteral("Orvandel v1.8.1")},
        {"signal pop-up",
         [] {
             const alerts::Signal signal{QStringLiteral("qh_boli"), 1, QStringLiteral("72"), 72,
                                         QStringLiteral("09:21")};
             return new alerts::AlertPopup(signal, QStringLiteral("玻璃"));
         },
         QStringLiteral("Orvandel信号")},
        {"settings dialog", [&] { return new settings::AlertSettingsDialog(alertSettings, &main); },
         QStringLiteral("设置")},
        {"change of password", [&] { return new account::ChangePasswordDialog(session, &main); },
         QStringLiteral("密码修改")},
        {"sign-up dialog", [&] { return new account::SignUpDialog(transport); }, QStringLiteral("用户注册")},
    };
    for (const Case& c : cases) {
        QWidget* window = c.make();
        window->show();
        EXPECT_EQ(ShownTitle(window).toStdString(), c.title.toStdString()) << c.window;
        window->hide();
        // Every other window is created fresh by its case, hidden and then deleted before the next
        // one is made.
        if (window != &main)
            delete window;
    }
}

TEST_F(WindowTitlesTest, AMessageBoxIsTitledNotice)
{
    QString title;
    // The box runs modally; it is read and closed from inside its own loop.
    QTimer::singleShot(0, [&] {
        // The zero-delay timer fires once the message box's modal loop is running. It waits for
        // the box to become the active modal widget, reads its title and then accepts it.
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = ShownTitle(box);
        box->accept();
    });
    // This call blocks until the timer callback accepts the box, so the title is already read by
    // the next line.
    platform::ShowInfoMessage(nullptr, QStringLiteral("无该日期的数据"));
    EXPECT_EQ(title.toStdString(), "提示");
}
