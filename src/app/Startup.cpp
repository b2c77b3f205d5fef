#include "app/Startup.h"

#include "account/LoginDialog.h"
#include "app/Logging.h"
#include "app/MainWindow.h"
#include "platform/ApplicationId.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/http/HttpTransport.h"
#include "session/RememberedLogin.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"

#include <QApplication>
#include <QIcon>

#include <memory>

namespace orvandel::app {
namespace {

// How long the end of the program waits for the keyring's answers to its last writes.
constexpr std::chrono::seconds kKeyringWritesAtTheEnd{5};

} // namespace

void IdentifyApplication()
{
    QApplication::setApplicationName(QStringLiteral("Orvandel"));
    QApplication::setDesktopFileName(platform::kApplicationId);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvandel/orvandel.png")));
}

int RunProgram(protocol::Transport* transport)
{
    // The main window hides in the tray while pop-ups, message boxes and other windows come and
    // go; closing the last of them that is visible must not end the program behind the user's
    // back. It ends by its own exit paths only.
    QApplication::setQuitOnLastWindowClosed(false);
    // Held until the program ends. A second copy runs as well; it only stays silent towards the
    // signal channel.
    platform::InstanceLock instanceLock;
    const bool firstInstance = instanceLock.acquire();
    protocol::HttpTransport http;
    settings::AlertSettings alerts;
    session::Session session(transport ? *transport : http, alerts, firstInstance);
    // The one way the service ends the program: told once, from the event loop (not from inside
    // the reply that said so), and then the loop ends, so that everything closes as on any exit.
    std::unique_ptr<MainWindow> mainWindow;
    QObject::connect(
        &session, &session::Session::accountRevoked, qApp,
        [&mainWindow](const QString& text) {
            qCInfo(lcApp) << "ending: the account was revoked";
            platform::ShowInfoMessage(mainWindow.get(), text);
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);

    {
        // Destroyed at the end of this block, with the sign-up dialog it may own, whether
        // the login succeeded or not.
        account::LoginDialog login(session);
        if (login.exec() == QDialog::Accepted) {
            mainWindow = std::make_unique<MainWindow>(session);
            // Queued: the loop ends once the window's close has finished.
            QObject::connect(mainWindow.get(), &MainWindow::closedForGood, qApp, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            mainWindow->show();
        }
    }
    const int code = mainWindow ? QApplication::exec() : 0;
    // A login remembered just before the end still reaches the keyring.
    session.rememberedLogin().finishWrites(kKeyringWritesAtTheEnd);
    return code;
}

} // namespace orvandel::app
