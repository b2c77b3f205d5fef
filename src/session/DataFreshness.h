#pragma once

#include <QDateTime>
#include <QString>

namespace orvandel::session {

// When the data a window shows were fetched, and whether the last attempt to fetch them failed:
// the little flag a trader reads to tell live data from data that stopped coming. A window tells
// it each outcome and asks it how the flag reads.
class DataFreshness
{
public:
    // A request brought the data now on show.
    void fetched(const QDateTime& at);
    // A request for them failed; what is on show is older.
    void failed(const QDateTime& at);
    // What was on show was taken off: no time of fetching describes the window any more, and
    // until the next outcome the flag is empty.
    void cleared();

    struct Flag
    {
        QString text; // "数据 14:31:05", or "获取失败 14:31:14" with nothing on show; empty before an outcome
        bool stale = false; // red: the last attempt failed, or the data are too old
        QString toolTip;
    };
    // The flag at `now`. While the window refreshes itself, `refreshSeconds` is its period, and
    // data older than two periods are stale; 0 when it does not (nothing is expected to come).
    Flag flag(const QDateTime& now, int refreshSeconds = 0) const;

private:
    QDateTime fetchedAt_;
    QDateTime failedAt_;
};

} // namespace orvandel::session
