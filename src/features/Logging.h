#pragma once

#include <QLoggingCategory>

namespace orvandel::features {

// The chart queries and what became of them: "orvandel.chart", beside the chart windows' own lines.
Q_DECLARE_LOGGING_CATEGORY(lcChartFeed)
// The signal channel: "orvandel.alerts", beside the pop-ups' and notifications' own lines.
Q_DECLARE_LOGGING_CATEGORY(lcSignals)

} // namespace orvandel::features
