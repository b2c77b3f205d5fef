/*
 * Places and raises top-level windows, and tells whether the desktop lets the program place them
 * at all.
 */
#include "platform/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace orvandel::platform {

void CentreWindow(QWidget* window, const QWidget* owner)
{
    const QScreen* screen = window->screen();
    // With neither an owner nor a screen, the fallback is a 1024×768 area at the origin, so the
    // window's centre lands on (512, 384).
    const QRect area =
        owner ? owner->window()->geometry() : (screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void BringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

bool CanPlaceOwnWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace orvandel::platform
