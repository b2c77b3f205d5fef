#pragma once

#include <QString>

namespace orvandel::platform {

// The program's four-part file version, "1.8.1.0", compiled in from the build.
QString FileVersion();

} // namespace orvandel::platform
