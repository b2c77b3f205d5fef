#pragma once

#include <QDate>
#include <QString>

namespace orvandel::chart {

class ChartSection;

// The two requests that fill a chart section. Each posts its envelope, reacts to the status
// (messages only when `quiet` is false, except the account being used elsewhere, which
// always ends the program), and on success hands the reply to the chart engine and shows the
// result in the section.

// The last 23 trading days (no date is sent). Returns "ok" once the service answered with
// status 0, even if the reply then turns out to be unreadable; empty otherwise.
QString Fetch23DayChart(ChartSection& section, const QString& varietyCode, bool quiet);

// The fifteen-minute slots of one trading day. Returns the reply's `s` after status 0.
QString Fetch15MinuteChart(ChartSection& section, const QString& varietyCode, const QDate& date, bool quiet);

} // namespace orvandel::chart
