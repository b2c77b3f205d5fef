#pragma once

#include <QLoggingCategory>

namespace orvandel::alerts {

// The pop-ups' and the desktop notifications' log lines ("orvandel.alerts").
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)

} // namespace orvandel::alerts
