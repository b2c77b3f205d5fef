/*
 * Chooses a QT_QPA_PLATFORM value before the application object exists. PreferredDisplayPlatform
 * only decides from the inputs it is given. ChooseDisplayPlatform gathers those inputs from the
 * environment and the arguments, and writes the variable only when a preference comes back.
 */
#include "platform/DisplayPlatform.h"

#include <QtGlobal>

#include <cstring>

namespace orvandel::platform {

QByteArray PreferredDisplayPlatform(const DisplayEnvironment& environment)
{
    if (!environment.qpaPlatform.isEmpty() || environment.platformArgument)
        return {};
    if (environment.display.isEmpty())
        return {}; // Wayland alone, or no display at all: Qt's choice
    const bool waylandSession = !environment.waylandDisplay.isEmpty() || environment.sessionType == "wayland";
    if (!waylandSession)
        return {}; // plain X11
    // Qt tries the entries in order: xcb first, and wayland if xcb cannot start.
    return QByteArrayLiteral("xcb;wayland");
}

void ChooseDisplayPlatform(int argc, const char* const* argv)
{
    DisplayEnvironment environment;
    environment.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    environment.display = qgetenv("DISPLAY");
    environment.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    environment.sessionType = qgetenv("XDG_SESSION_TYPE");
    // Starts at 1 to skip the program name; both the separate form and the "=" form of the option,
    // with one dash or two, count.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
            std::strncmp(argv[i], "-platform=", 10) == 0 || std::strncmp(argv[i], "--platform=", 11) == 0)
            environment.platformArgument = true;
    }
    const QByteArray preferred = PreferredDisplayPlatform(environment);
    if (!preferred.isEmpty())
        qputenv("QT_QPA_PLATFORM", preferred);
}

} // namespace orvandel::platform
