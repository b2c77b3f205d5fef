/*
 * Defines the chart logging category lcChart, named "orvandel.chart".
 */
#include "chart/Logging.h"

namespace orvandel::chart {

Q_LOGGING_CATEGORY(lcChart, "orvandel.chart")

} // namespace orvandel::chart
