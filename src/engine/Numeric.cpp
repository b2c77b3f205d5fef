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
    // The binary approximation of a two-decimal value can lie either side of a half (68.55 is
    // stored as 68.5499…), so the hundredths, a whole number, are rounded instead of the value.
    const double hundredths = std::nearbyint(value * 100.0);
    if (!(hundredths < 1e15 && hundredths > -1e15))
        return QString::number(value, 'f', 1);
    const auto whole = static_cast<long long>(hundredths);
    const long long tenths = (whole + (whole < 0 ? -5 : 5)) / 10; // division truncates toward zero
    // Whole tenths print as an integer with the point put in: much cheaper than formatting a
    // double, and the same digits.
    unsigned long long magnitude =
        tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths) : static_cast<unsigned long long>(tenths);
    char buffer[32];
    char* p = buffer + sizeof buffer;
    *--p = static_cast<char>('0' + magnitude % 10);
    *--p = '.';
    magnitude /= 10;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (tenths < 0)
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
