#pragma once

#include <QString>

namespace orvandel::features {

// Which way a signal points, for its colour: long is drawn red, short green, and a direction
// the service never sends keeps the text colour.
enum class MarkSide
{
    Long,
    Short,
    Unknown,
};

// The one-character mark a signal is shown with: 多 or 空 by direction, or 拐, 针, 突 by kind.
// An unknown direction shows 多.
struct Mark
{
    QString text;
    MarkSide side = MarkSide::Unknown;
};
Mark MarkOf(int direction, int value);

} // namespace orvandel::features
