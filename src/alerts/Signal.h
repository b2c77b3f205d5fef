#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

namespace orvandel::settings {
class AlertSettings;
}

namespace orvandel::alerts {

// The largest datagram the channel takes; larger ones are dropped unread.
inline constexpr int kMaxDatagramSize = 20480;

// What `dv` means when it is not a long/short value.
inline constexpr int kTurningPoint = 0;
inline constexpr int kNeedle = -1;
inline constexpr int kBreakout = -2;
// The reading of a `dv` that is not an integer: never alerts.
inline constexpr int kUnreadableValue = -99;

// One pushed signal, as the service sent it.
struct Signal {
    QString code;      // `pcode`, a variety code of the catalogue
    QString direction; // `s` as decimal text: "1" long, "0" short
    QString valueText; // `dv` as received (a number is kept in its decimal form)
    int value = kUnreadableValue; // `dv` read as an integer
    QString time;      // `time`, "hh:mm"
};

// Reads a datagram: a JSON object with the text `pcode` (ASCII), the integer `s`, `dv` as an
// integer or its decimal text, and the text `time`; other members are ignored. Anything else
// (not JSON, a member missing or of the wrong type, a number out of range) gives nothing.
std::optional<Signal> ParseSignal(const QByteArray& datagram);

// Whether the user's settings let the signal through: long/short values at or beyond the
// thresholds and needles with the long/short switch, turning points and breakouts with the
// turning-point switch, nothing else.
bool ShouldAlert(int value, const settings::AlertSettings& settings);

// The mark a pop-up shows: 多 or 空 by direction, or 拐, 针, 突 by kind, red for long and green
// for short; an unknown direction keeps 多 in the window's text colour (an invalid colour).
struct SignalMark {
    QString text;
    QColor colour;
};
SignalMark MarkOf(const QString& direction, int value);

} // namespace orvandel::alerts
