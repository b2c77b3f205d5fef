#include "account/Tf_reguser.h"
#include "app/Tf_main.h"
#include "platform/InstanceLock.h"
#include "session/SessionState.h"
#include "session/Tloginfrm.h"

#include <QApplication>
#include <QIcon>

#include <memory>

using namespace orvandel;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvandel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvandel"));
    QApplication::setDesktopFileName(QStringLiteral("orvandel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvandel/orvandel.png")));

    // A second copy runs as well; it only stays silent towards the signal channel.
    session::IsFirstInstance = platform::AcquireInstanceLock();

    account::InstallSignUpDialog();
    std::unique_ptr<app::Tf_main> mainWindow;
    {
        session::Tloginfrm login;
        if (login.exec() == QDialog::Accepted) {
            mainWindow = std::make_unique<app::Tf_main>();
            mainWindow->show();
        }
    }
    if (!mainWindow)
        return 0;
    return QApplication::exec();
}
