#pragma once

#include <QDate>
#include <QString>

class QMdiArea;

namespace orvandel::session {
class Session;
}

namespace orvandel::chart {

class ChartWindow;

// How an opener sets the date of a new chart window.
struct ChartDateMode {
    enum class Kind {
        None,       // the variety menus: the picker keeps today and nothing is queried
        GivenDate,  // the daily ranking: this date as it is, then a query
        SignalTime, // pop-ups and signal records: the trading date of a signal, then a query
    };
    Kind kind = Kind::None;
    QDate date;        // GivenDate: the date; SignalTime: the base date
    QString timeOfDay; // SignalTime: "hh:mm"

    static ChartDateMode none() { return {}; }
    static ChartDateMode given(const QDate& d) { return {Kind::GivenDate, d, {}}; }
    static ChartDateMode signal(const QDate& base, const QString& time) { return {Kind::SignalTime, base, time}; }
};

// The first chart window of the frame, topmost first, of the variety `varietyCode`; it is
// brought to the front of the frame. nullptr when there is none.
ChartWindow* FindChartWindow(QMdiArea* frame, const QString& varietyCode);

// Activates the variety's open window untouched, or creates one and sets its date as `mode` says.
ChartWindow* OpenChartWindow(QMdiArea* frame, session::Session& session, const QString& varietyName,
                             const QString& varietyCode, const ChartDateMode& mode = ChartDateMode::none());

} // namespace orvandel::chart
