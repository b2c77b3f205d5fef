#pragma once

#include <QLoggingCategory>

namespace orvandel::stats {

// The statistics window's and the export's log lines ("orvandel.stats").
Q_DECLARE_LOGGING_CATEGORY(lcStats)

} // namespace orvandel::stats
