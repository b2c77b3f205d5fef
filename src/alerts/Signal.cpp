#include "alerts/Signal.h"

#include "engine/drawing/Colours.h"

namespace orvandel::alerts {

using protocol::SignalKind;

SignalMark MarkOf(int direction, int value)
{
    const bool isLong = direction == 1;
    if (!isLong && direction != 0)
        return {QStringLiteral("多"), QColor()};
    QString text = isLong ? QStringLiteral("多") : QStringLiteral("空");
    switch (protocol::KindOfValue(value).value_or(SignalKind::LongShort)) {
    case SignalKind::LongShort:
        break;
    case SignalKind::TurningPoint:
        text = QStringLiteral("拐");
        break;
    case SignalKind::Needle:
        text = QStringLiteral("针");
        break;
    case SignalKind::Breakout:
        text = QStringLiteral("突");
        break;
    }
    return {text, QColor(isLong ? engine::colour::rising : engine::colour::falling)};
}

} // namespace orvandel::alerts
