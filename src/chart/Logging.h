#pragma once

#include <QLoggingCategory>

namespace orvandel::chart {

// Chart windows opening and closing, and their queries: "orvandel.chart".
Q_DECLARE_LOGGING_CATEGORY(lcChart)

} // namespace orvandel::chart
