/*
 * Defines the log category the alert pop-ups and notifications write to.
 */
#include "alerts/Logging.h"

namespace orvandel::alerts {

Q_LOGGING_CATEGORY(lcAlerts, "orvandel.alerts")

} // namespace orvandel::alerts
