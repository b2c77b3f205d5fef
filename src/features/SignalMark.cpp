/*
 * Chooses the mark and colour side for a signal from its direction and its value.
 */
#include "features/SignalMark.h"

#include "protocol/SignalWire.h"

namespace orvandel::features {

using protocol::SignalKind;

Mark MarkOf(int direction, int value)
{
    const bool isLong = direction == 1;
    // Directions other than 1 and 0 show 多 in the text colour.
    if (!isLong && direction != 0)
        return {QStringLiteral("多"), MarkSide::Unknown};
    QString text = isLong ? QStringLiteral("多") : QStringLiteral("空");
    // An unknown kind keeps the direction's mark, and the other kinds change only the text, so a
    // short needle shows 针 on the short side.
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
    return {text, isLong ? MarkSide::Long : MarkSide::Short};
}

} // namespace orvandel::features
