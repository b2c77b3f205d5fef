#pragma once

#include "protocol/SignalWire.h"

#include <QColor>
#include <QString>

namespace orvandel::settings {
class AlertSettings;
}

namespace orvandel::alerts {

// One pushed signal, as the service sent it.
using Signal = protocol::PushedSignal;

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
SignalMark MarkOf(int direction, int value);

} // namespace orvandel::alerts
