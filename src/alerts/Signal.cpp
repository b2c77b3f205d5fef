#include "alerts/Signal.h"

#include "settings/AlertSettings.h"

namespace orvandel::alerts {

using protocol::SignalKind;

bool ShouldAlert(int value, const settings::AlertSettings& settings)
{
    const std::optional<SignalKind> kind = protocol::KindOfValue(value);
    if (!kind)
        return false;
    switch (*kind) {
    case SignalKind::LongShort:
        return settings.longShortAlertsOn() &&
               (value >= settings.upperThreshold() || value <= settings.lowerThreshold());
    case SignalKind::Needle:
        return settings.longShortAlertsOn();
    case SignalKind::TurningPoint:
    case SignalKind::Breakout:
        return settings.turningPointAlertsOn();
    }
    return false;
}

SignalMark MarkOf(int direction, int value)
{
    const bool isLong = direction == 1;
    if (!isLong && direction != 0)
        return {QString::fromUtf8("多"), QColor()};
    QString text = QString::fromUtf8(isLong ? "多" : "空");
    switch (protocol::KindOfValue(value).value_or(SignalKind::LongShort)) {
    case SignalKind::LongShort:
        break;
    case SignalKind::TurningPoint:
        text = QString::fromUtf8("拐");
        break;
    case SignalKind::Needle:
        text = QString::fromUtf8("针");
        break;
    case SignalKind::Breakout:
        text = QString::fromUtf8("突");
        break;
    }
    return {text, isLong ? QColor(255, 0, 0) : QColor(0, 128, 0)};
}

} // namespace orvandel::alerts
