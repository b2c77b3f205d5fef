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

QString FormatOneDecimal(double value)
{
    const double tenths = Round(value / 0.1);
    if (!(tenths < 1e15 && tenths > -1e15))
        return QString::number(tenths * 0.1, 'f', 1);
    // Whole tenths print as an integer with the point put in: much cheaper than formatting a
    // double, and the same digits.
    const auto count = static_cast<long long>(tenths);
    unsigned long long magnitude =
        count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
    char buffer[32];
    char* p = buffer + sizeof buffer;
    *--p = static_cast<char>('0' + magnitude % 10);
    *--p = '.';
    magnitude /= 10;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (count < 0)
        *--p = '-';
    return QString::fromLatin1(p, buffer + sizeof buffer - p);
}

QString FormatShortest(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

} // namespace orvandel::engine
