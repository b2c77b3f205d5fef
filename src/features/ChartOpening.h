#pragma once

#include <QDate>
#include <QString>

namespace orvandel::features {

// How a new chart window's date is set by whoever opens it.
struct ChartDateMode
{
    enum class Kind
    {
        None,       // the variety menus: the picker keeps today and nothing is queried
        GivenDate,  // the daily ranking: this date as it is, then a query
        SignalTime, // pop-ups and signal records: the trading date of a signal, then a query
    };
    Kind kind = Kind::None;
    QDate date;        // GivenDate: the date; SignalTime: the base date
    QString timeOfDay; // SignalTime: "hh:mm"

    static ChartDateMode none() { return {}; }
    static ChartDateMode given(const QDate& d) { return {Kind::GivenDate, d, {}}; }
    static ChartDateMode signal(const QDate& base, const QString& time)
    {
        return {Kind::SignalTime, base, time};
    }

    // Whether the new window queries at once.
    bool queries() const { return kind != Kind::None; }
    // The date the new window shows and queries; invalid for None (the window keeps its own).
    QDate chartDate() const;
};

// A wish to see a variety's chart, raised by a window that does not own chart windows and
// fulfilled by the one that does.
struct ChartOpening
{
    QString varietyName;
    QString varietyCode;
    ChartDateMode mode;
};

} // namespace orvandel::features
