/*
 * Turns a signal's direction and value into its mark: text and side from `features::MarkOf`,
 * colour from the engine's rising and falling colours.
 */
#include "alerts/Signal.h"

#include "engine/drawing/Colours.h"

namespace orvandel::alerts {

QColor MarkColour(features::MarkSide side)
{
    switch (side) {
    case features::MarkSide::Long:
        return QColor(engine::colour::rising);
    case features::MarkSide::Short:
        return QColor(engine::colour::falling);
    case features::MarkSide::Unknown:
        break;
    }
    // An invalid colour, which `AlertPopup` does not apply.
    return {};
}

SignalMark MarkOf(int direction, int value)
{
    const features::Mark mark = features::MarkOf(direction, value);
    return {mark.text, MarkColour(mark.side)};
}

} // namespace orvandel::alerts
