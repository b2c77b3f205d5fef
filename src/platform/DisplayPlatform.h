#pragma once

#include <QByteArray>

namespace orvandel::platform {

// What decides the display platform before the application object exists.
struct DisplayEnvironment
{
    QByteArray qpaPlatform;        // QT_QPA_PLATFORM: the user's own choice
    bool platformArgument = false; // -platform on the command line: the same
    QByteArray display;            // DISPLAY: an X server (XWayland in a Wayland session)
    QByteArray waylandDisplay;     // WAYLAND_DISPLAY
    QByteArray sessionType;        // XDG_SESSION_TYPE
};

// The platform the program asks Qt for, as a QT_QPA_PLATFORM value, or empty to leave Qt's own
// choice. In a Wayland session that also offers XWayland, the program prefers XWayland: there it
// may place its signal pop-ups at the lower right and keep them on top, which a Wayland client
// cannot; native Wayland stays the fallback if the X server does not answer. A choice the user
// made (QT_QPA_PLATFORM=wayland, -platform) always stands.
QByteArray PreferredDisplayPlatform(const DisplayEnvironment& environment);

// Reads the environment and the arguments, and sets QT_QPA_PLATFORM when the program has a
// preference. Call before the application object is made.
void ChooseDisplayPlatform(int argc, const char* const* argv);

} // namespace orvandel::platform
