/*
 * Defines the four logging categories that the features write to, each under its own name.
 */
#include "features/Logging.h"

namespace orvandel::features {

Q_LOGGING_CATEGORY(lcChartFeed, "orvandel.chart")
Q_LOGGING_CATEGORY(lcSignals, "orvandel.alerts")
Q_LOGGING_CATEGORY(lcLogin, "orvandel.session")
Q_LOGGING_CATEGORY(lcAccountActions, "orvandel.account")

} // namespace orvandel::features
