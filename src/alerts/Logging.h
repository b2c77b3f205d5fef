#pragma once

#include <QLoggingCategory>

namespace orvandel::alerts {

// The signal channel's log lines ("orvandel.alerts").
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)

} // namespace orvandel::alerts
