#pragma once

#include <QLoggingCategory>

namespace orvandel::features {

// The chart queries and what became of them: "orvandel.chart", beside the chart windows' own lines.
Q_DECLARE_LOGGING_CATEGORY(lcChartFeed)
// The signal channel: "orvandel.alerts", beside the pop-ups' and notifications' own lines.
Q_DECLARE_LOGGING_CATEGORY(lcSignals)
// The login: "orvandel.session", beside the session's own lines.
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
// Sign-up and change of password: "orvandel.account", beside the account dialogs' own lines.
Q_DECLARE_LOGGING_CATEGORY(lcAccountActions)

} // namespace orvandel::features
