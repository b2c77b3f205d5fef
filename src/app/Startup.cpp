#include "app/Startup.h"

#include "account/SignUpDialog.h"
#include "app/MainWindow.h"
#include "platform/InstanceLock.h"
#include "protocol/http/HttpTransport.h"
#include "session/LoginDialog.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"

#include <QApplication>

#include <memory>

namespace orvandel::app {

int RunProgram(protocol::Transport* transport)
{
    // Held until the program ends. A second copy runs as well; it only stays silent towards the
    // signal channel.
    platform::InstanceLock instanceLock;
    const bool firstInstance = instanceLock.acquire();
    protocol::HttpTransport http;
    settings::AlertSettings alerts;
    session::Session session(transport ? *transport : http, alerts, firstInstance);

    std::unique_ptr<MainWindow> mainWindow;
    {
        // Destroyed at the end of this block, with the sign-up dialog it may own, whether
        // the login succeeded or not.
        session::LoginDialog login(session);
        login.setSignUpFactory(
            [&session](QWidget* owner) { return new account::SignUpDialog(session.transport(), owner); });
        if (login.exec() == QDialog::Accepted) {
            mainWindow = std::make_unique<MainWindow>(session);
            mainWindow->show();
        }
    }
    if (!mainWindow)
        return 0;
    return QApplication::exec();
}

} // namespace orvandel::app
