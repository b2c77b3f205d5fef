#include "app/Startup.h"

#include "account/Tf_reguser.h"
#include "app/Tf_main.h"
#include "platform/InstanceLock.h"
#include "session/SessionState.h"
#include "session/Tloginfrm.h"

#include <QApplication>

#include <memory>

namespace orvandel::app {

int RunProgram()
{
    // A second copy runs as well; it only stays silent towards the signal channel.
    session::IsFirstInstance = platform::AcquireInstanceLock();

    account::InstallSignUpDialog();
    std::unique_ptr<Tf_main> mainWindow;
    {
        // Destroyed at the end of this block, with the sign-up dialog it may own, whether
        // the login succeeded or not.
        session::Tloginfrm login;
        if (login.exec() == QDialog::Accepted) {
            mainWindow = std::make_unique<Tf_main>();
            mainWindow->show();
        }
    }
    if (!mainWindow)
        return 0;
    return QApplication::exec();
}

} // namespace orvandel::app
