#pragma once

class QWidget;

namespace orvandel::platform {

// Moves `window` to the middle of the window that owns it, or of the screen's work area when it
// has no owner.
void CentreWindow(QWidget* window, const QWidget* owner = nullptr);

// Shows `window` in front of the others with the keyboard focus, restored if it was minimised.
void BringToFront(QWidget* window);

// False where only the desktop places windows (a native Wayland session): there a program can
// neither move its own top-level windows nor keep them above the others.
bool CanPlaceOwnWindows();

} // namespace orvandel::platform
