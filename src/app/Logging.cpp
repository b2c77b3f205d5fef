/*
 * Defines the "orvandel.app" logging category declared in the header.
 */
#include "app/Logging.h"

namespace orvandel::app {

Q_LOGGING_CATEGORY(lcApp, "orvandel.app")

} // namespace orvandel::app
