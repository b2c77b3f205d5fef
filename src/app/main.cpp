#include "app/Logging.h"
#include "app/Startup.h"
#include "platform/FileSizeLimit.h"
#include "platform/FileVersion.h"
#include "platform/Logging.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    using namespace orvandel;
    app::IdentifyApplication();
    // Under a file-size limit a write past it fails like any other write (settings, log, export)
    // instead of ending the program.
    platform::FailWritesBeyondFileSizeLimit();
    // What fails without a word on screen leaves its trace here and on standard error, which the
    // desktop session's journal keeps.
    const platform::LogSink log(
        {.standardError = true, .filePath = platform::LogFolder() + QStringLiteral("/orvandel.log"), .fileLimits = {}});
    qCInfo(app::lcApp).noquote() << "Orvandel" << platform::FileVersion() << "started, process"
                                 << QApplication::applicationPid();
    const int code = app::RunProgram();
    qCInfo(app::lcApp) << "ended with code" << code;
    return code;
}
