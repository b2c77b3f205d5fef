#include "alerts/Signal.h"

#include "engine/drawing/Colours.h"
#include "settings/AlertSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace orvandel::alerts {
namespace {

// A JSON number that is a whole number within int's range.
std::optional<int> WholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

bool IsPrintableAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

std::optional<Signal> ParseSignal(const QByteArray& datagram)
{
    if (datagram.size() > kMaxDatagramSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(datagram, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue code = object.value(QLatin1String("pcode"));
    const QJsonValue time = object.value(QLatin1String("time"));
    const std::optional<int> direction = WholeNumber(object.value(QLatin1String("s")));
    const QJsonValue value = object.value(QLatin1String("dv"));
    if (!code.isString() || !time.isString() || !direction)
        return std::nullopt;

    Signal signal;
    signal.code = code.toString();
    signal.time = time.toString();
    signal.direction = QString::number(*direction);
    if (!IsPrintableAscii(signal.code) || signal.code.isEmpty() || !IsPrintableAscii(signal.time))
        return std::nullopt;

    if (value.isString()) {
        signal.valueText = value.toString();
        bool ok = false;
        const int read = signal.valueText.toInt(&ok);
        signal.value = ok ? read : kUnreadableValue;
    } else if (const std::optional<int> number = WholeNumber(value)) {
        signal.valueText = QString::number(*number);
        signal.value = *number;
    } else {
        return std::nullopt;
    }
    return signal;
}

bool ShouldAlert(int value, const settings::AlertSettings& settings)
{
    if (value > 0)
        return settings.longShortAlertsOn() &&
               (value >= settings.upperThreshold() || value <= settings.lowerThreshold());
    switch (value) {
    case kNeedle:
        return settings.longShortAlertsOn();
    case kTurningPoint:
    case kBreakout:
        return settings.turningPointAlertsOn();
    default:
        return false;
    }
}

SignalMark MarkOf(const QString& direction, int value)
{
    const bool isLong = direction == QLatin1String("1");
    if (!isLong && direction != QLatin1String("0"))
        return {QStringLiteral("多"), QColor()};
    QString text = isLong ? QStringLiteral("多") : QStringLiteral("空");
    if (value == kTurningPoint)
        text = QStringLiteral("拐");
    else if (value == kNeedle)
        text = QStringLiteral("针");
    else if (value == kBreakout)
        text = QStringLiteral("突");
    return {text, QColor(isLong ? engine::colour::rising : engine::colour::falling)};
}

} // namespace orvandel::alerts
