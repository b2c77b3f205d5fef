#include "app/Logging.h"
#include "app/Startup.h"
#include "platform/CoreDumps.h"
#include "platform/DisplayPlatform.h"
#include "platform/FileSizeLimit.h"
#include "platform/FileVersion.h"
#include "platform/Logging.h"
#include "platform/QtTranslation.h"
#include "platform/widgets/Fonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    using namespace orvandel;
#ifndef ORVANDEL_ALLOW_CORE_DUMPS
    // Before anything is typed: a crash must leave no core file holding the password. Test and
    // sanitizer builds stay dumpable, so that a debugger can attach to them.
    const bool coreDumpsForbidden = platform::ForbidCoreDumps();
#endif
    // XWayland rather than native Wayland where both are there, so that the signal pop-ups can
    // be placed; the user's own choice of platform stands.
    platform::ChooseDisplayPlatform(argc, argv);
    QApplication application(argc, argv);
    app::IdentifyApplication();
    const platform::UiLanguage language(platform::ChineseLocale());
    // Before the first window: every font names a Windows face and finds its fallbacks here.
    platform::SubstituteWindowsFaces();
    // Under a file-size limit a write past it fails like any other write (settings, log, export)
    // instead of ending the program.
    platform::FailWritesBeyondFileSizeLimit();
    // What fails without a word on screen leaves its trace here and on standard error, which the
    // desktop session's journal keeps.
    const platform::LogSink log({.standardError = true,
                                 .filePath = platform::LogFolder() + QStringLiteral("/orvandel.log"),
                                 .fileLimits = {}});
    qCInfo(app::lcApp).noquote() << "Orvandel" << platform::FileVersion() << "started, process"
                                 << QApplication::applicationPid() << "on the display platform"
                                 << QApplication::platformName();
    if (!language.qtTextsTranslated())
        qCWarning(app::lcApp)
            << "Qt's Chinese texts are not installed (qt6-translations-l10n): its own buttons "
               "and menus read in English";
#ifndef ORVANDEL_ALLOW_CORE_DUMPS
    if (!coreDumpsForbidden)
        qCWarning(app::lcApp) << "The kernel refused to keep this process out of core dumps";
#endif
    const int code = app::RunProgram();
    qCInfo(app::lcApp) << "ended with code" << code;
    return code;
}
