#pragma once

#include "engine/drawing/ChartEngine.h"

#include <QDate>
#include <QString>

#include <functional>

class QObject;

namespace orvandel::protocol {
class Transport;
}

namespace orvandel::chart {

class ChartSection;

// Who asks for a chart and how its answer is analysed; the same for both requests of a query.
struct ChartQuery {
    protocol::Transport& transport;
    // What the replies go to: once it is gone, they are dropped.
    QObject* receiver;
    QString account;
    QString varietyCode;
    engine::AnalysisSettings analysis;
    // While the window refreshes itself, missing data and lost connections pass silently.
    bool quiet = false;
    // The sections show the charts this query renews: each is reset only when its new chart is
    // in, so the wait shows the last chart and a failed refresh leaves it on show.
    bool keepUntilAnswered = false;
};

// The two requests that fill a chart section. Each posts its envelope and returns at once; when
// the reply is in it reacts to the status (messages only when not quiet, except the account being
// used elsewhere, which always ends the program), on success hands the reply to the chart engine
// and shows the result in the section, and then calls `done`. Once the query's receiver is gone,
// its replies are dropped: the section never hears of them and `done` is not called.

// The last 23 trading days (no date is sent). `done` gets true once the service answered with
// status 0, even if the reply then turns out to be unreadable.
void FetchTwentyThreeDayChart(const ChartQuery& query, ChartSection& section, std::function<void(bool answered)> done);

// The fifteen-minute slots of one trading day. `done` gets true once the service answered with
// status 0, as above.
void FetchFifteenMinuteChart(const ChartQuery& query, const QDate& date, ChartSection& section,
                             std::function<void(bool answered)> done);

} // namespace orvandel::chart
