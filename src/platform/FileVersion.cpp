/*
 * Returns the version text that the build defines as ORVANDEL_FILE_VERSION.
 */
#include "platform/FileVersion.h"

namespace orvandel::platform {

QString FileVersion()
{
    return QStringLiteral(ORVANDEL_FILE_VERSION);
}

} // namespace orvandel::platform
