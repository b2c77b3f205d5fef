#pragma once

#include "features/SignalFeed.h"

#include <QColor>
#include <QString>

namespace orvandel::alerts {

using features::Signal;

// The mark a pop-up shows: 多 or 空 by direction, or 拐, 针, 突 by kind, red for long and green
// for short; an unknown direction keeps 多 in the window's text colour (an invalid colour).
struct SignalMark
{
    QString text;
    QColor colour;
};
SignalMark MarkOf(int direction, int value);

} // namespace orvandel::alerts
