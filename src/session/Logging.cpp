/*
 * Defines the session logging category once for every file that declares it.
 */
#include "session/Logging.h"

namespace orvandel::session {

Q_LOGGING_CATEGORY(lcSession, "orvandel.session")

} // namespace orvandel::session
