#pragma once

#include "engine/drawing/ChartEngine.h"

#include <QDate>
#include <QString>

namespace orvandel::protocol {
class Transport;
}

namespace orvandel::chart {

class ChartSection;

// Who asks for a chart and how its answer is analysed; the same for both requests of a query.
struct ChartQuery {
    protocol::Transport& transport;
    QString account;
    QString varietyCode;
    engine::AnalysisSettings analysis;
    // While the window refreshes itself, missing data and lost connections pass silently.
    bool quiet = false;
};

// The two requests that fill a chart section. Each posts its envelope, reacts to the status
// (messages only when not quiet, except the account being used elsewhere, which always ends
// the program), and on success hands the reply to the chart engine and shows the result in
// the section.

// The last 23 trading days (no date is sent). True once the service answered with status 0,
// even if the reply then turns out to be unreadable.
bool FetchTwentyThreeDayChart(const ChartQuery& query, ChartSection& section);

// The fifteen-minute slots of one trading day. Returns the reply's summary line `s` after
// status 0, empty otherwise.
QString FetchFifteenMinuteChart(const ChartQuery& query, const QDate& date, ChartSection& section);

} // namespace orvandel::chart
