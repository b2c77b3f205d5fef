#include "app/Startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvandel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvandel"));
    QApplication::setDesktopFileName(QStringLiteral("net.orvandel.Orvandel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvandel/orvandel.png")));
    return orvandel::app::RunProgram();
}
