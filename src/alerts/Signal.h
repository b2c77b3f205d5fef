#pragma once

#include "features/SignalFeed.h"
#include "features/SignalMark.h"

#include <QColor>
#include <QString>

namespace orvandel::alerts {

using features::Signal;

// Red for long, green for short; invalid for an unknown direction, which keeps the window's
// text colour.
QColor MarkColour(features::MarkSide side);

// The mark a pop-up shows, in its colour.
struct SignalMark
{
    QString text;
    QColor colour;
};
SignalMark MarkOf(int direction, int value);

} // namespace orvandel::alerts
