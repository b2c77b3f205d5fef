#pragma once

#include "stats/GridModel.h"

#include <QJsonValue>
#include <QString>

namespace orvandel::stats {

// The fillers of the statistics grids. Each takes the array (or object) that a status-0 reply
// carries and writes it into a grid's rows from the first on. A reply that is not shaped as
// expected, or a faulty record, ends the filling silently; what was written stays. Each returns
// whether it came to the end of its records.

// The daily board: one row per variety, column 0 its `pname`.
bool FillDailyRanking(GridModel& grid, const QJsonValue& data);
// The single-variety tab: one row per trading day, column 0 its `date`.
bool FillVarietyDays(GridModel& grid, const QJsonValue& data);

// The long/short records, with score, level and, for 15-minute records, the position advice. A
// 15-minute record whose score is no number is faulty; one outside 0 to 100 only has no advice.
bool FillSignalRecords(GridModel& grid, const QJsonValue& data);
// Turning points: an empty array leaves no row, and a faulty record only loses
// the rest of its own row.
bool FillTurningPoints(GridModel& grid, const QJsonValue& data);
bool FillNeedles(GridModel& grid, const QJsonValue& data);
bool FillBreakouts(GridModel& grid, const QJsonValue& data);

// The merged lists: `data` holds `d_duo` and `d_kong`; without either, neither grid is filled,
// and a fault among the long records leaves the short grid alone.
bool FillMergedSignals(GridModel& longGrid, GridModel& shortGrid, const QJsonValue& data);

// Net volume of a list "a,b,c,d": a − b − c + d. A part that is no 32-bit integer counts as 0;
// false when there are fewer than four parts.
bool NetVolume(const QString& counts, qint64* out);
// The column of the ranking grids with the change in per cent: red or green on screen, two
// decimals in the spreadsheet.
inline constexpr int kChangeColumn = 6;
// Column 6: (close − open) × 100 / open with two decimals, the difference times 100 taken in
// 32-bit arithmetic as the service's own figures are. Empty when the opening price is 0.
QString ChangeText(qint32 open, qint32 close);
// Column 5 of a 15-minute long/short record: "仓位:P%,止盈:T%,止损:-S%" from the score's
// distance to 50, each share rounded half to even; a score outside 0 to 100 gets its advice too
// (120 reads 仓位:23%,止盈:14%,止损:-7%). Empty only for a score that is no finite number or so
// far from 50 that a share would not fit a 64-bit whole number.
QString PositionAdvice(double score);

} // namespace orvandel::stats
