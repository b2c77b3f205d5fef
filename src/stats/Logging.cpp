/*
 * Defines the statistics log category that Logging.h declares.
 */
#include "stats/Logging.h"

namespace orvandel::stats {

Q_LOGGING_CATEGORY(lcStats, "orvandel.stats")

} // namespace orvandel::stats
