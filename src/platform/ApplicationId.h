#pragma once

#include <QLatin1String>

namespace orvandel::platform {

// The program's id on the desktop: the name of its desktop entry and of its icon in the theme,
// by which the desktop matches windows and notifications to the entry.
inline constexpr QLatin1String kApplicationId{"net.orvandel.Orvandel"};

} // namespace orvandel::platform
