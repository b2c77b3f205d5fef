#include "features/Logging.h"

namespace orvandel::features {

Q_LOGGING_CATEGORY(lcChartFeed, "orvandel.chart")

} // namespace orvandel::features
