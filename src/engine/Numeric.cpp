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

std::optional<std::int32_t> ParseInt32(QStringView text)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    if (p == end)
        return std::nullopt;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    if (p == end || end - p > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned>(*p) - u'0';
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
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
