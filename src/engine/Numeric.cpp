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

QString FormatShortest(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

} // namespace orvandel::engine
