#include "app/Startup.h"

#include "account/SignUpDialog.h"
#include "app/MainWindow.h"
#include "platform/InstanceLock.h"
#include "session/SessionState.h"
#include "session/LoginDialog.h"

#include <QApplication>

#include <memory>

namespace orvandel::app {

int RunProgram()
{
    // A second copy runs as well; it only stays silent towards the signal channel.
    session::IsFirstInstance = platform::AcquireInstanceLock();

    account::InstallSignUpDialog();
    std::unique_ptr<MainWindow> mainWindow;
    {
        // Destroyed at the end of this block, with the sign-up dialog it may own, whether
        // the login succeeded or not.
        session::LoginDialog login;
        if (login.exec() == QDialog::Accepted) {
            mainWindow = std::make_unique<MainWindow>();
            mainWindow->show();
        }
    }
    if (!mainWindow)
        return 0;
    return QApplication::exec();
}

} // namespace orvandel::app
