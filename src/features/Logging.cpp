#include "features/Logging.h"

namespace orvandel::features {

Q_LOGGING_CATEGORY(lcChartFeed, "orvandel.chart")
Q_LOGGING_CATEGORY(lcSignals, "orvandel.alerts")

} // namespace orvandel::features
