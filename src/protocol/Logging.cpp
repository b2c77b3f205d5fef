/*
 * Defines the "orvandel.protocol" category once, for the files that log requests.
 */
#include "protocol/Logging.h"

namespace orvandel::protocol {

Q_LOGGING_CATEGORY(lcProtocol, "orvandel.protocol")

} // namespace orvandel::protocol
