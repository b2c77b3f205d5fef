#include "engine/Numeric.h"

#include <cmath>
#include <limits>

namespace orvandel::engine {

namespace {

std::int32_t SaturateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

} // namespace

double Round(double x)
{
    return std::nearbyint(x);
}

std::int32_t RoundToInt(double x)
{
    return SaturateToInt(Round(x));
}

double RoundTo2(double x)
{
    return Round(x / 0.01) * 0.01;
}

double RoundTo1(double x)
{
    return Round(x / 0.1) * 0.1;
}

std::int32_t Trunc(double x)
{
    return SaturateToInt(std::trunc(x));
}

std::optional<std::int32_t> ParseInt32(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::int64_t{1} << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

QString FormatShortest(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

} // namespace orvandel::engine
