#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace orvandel::engine {

// Nearest integer, ties to even, as std::nearbyint gives it under the default rounding mode.
// Adding and taking away 2^52 leaves the rounding to the floating-point unit itself, and
// stays inline: the engine rounds a few thousand times per chart.
inline double Round(double x)
{
    constexpr double kTwoTo52 = 4503599627370496.0;
    if (!(x < kTwoTo52 && x > -kTwoTo52))
        return x; // already whole, or not a number
    return x >= 0 ? (x + kTwoTo52) - kTwoTo52 : (x - kTwoTo52) + kTwoTo52;
}

// Round(x) as a 32-bit integer; values that do not fit saturate, and NaN reads as 0, so that
// hostile replies can never reach undefined behaviour.
inline std::int32_t RoundToInt(double x)
{
    const double r = Round(x);
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    if (r != r)
        return 0;
    return static_cast<std::int32_t>(r);
}

// Two decimals: Round(x / 0.01) * 0.01 in double precision.
double RoundTo2(double x);

// One decimal: Round(x / 0.1) * 0.1.
double RoundTo1(double x);

// Drops the fraction (toward zero), saturating like RoundToInt.
std::int32_t Trunc(double x);

// The low 32 bits of a 64-bit result, as 32-bit signed arithmetic would leave them.
inline std::int32_t Wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Magnitude of a 64-bit value that came from 32-bit fields (so it cannot be the minimum).
inline std::int64_t Abs64(std::int64_t value)
{
    return value < 0 ? -value : value;
}

// A decimal integer with an optional sign that fits 32 bits; nothing otherwise.
inline std::optional<std::int32_t> ParseInt32(QStringView text)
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
    if (value > std::int64_t{2147483647} || value < -std::int64_t{2147483648})
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A value given in hundredths (two decimals) with exactly one decimal, halves away from zero:
// "60.0", "68.6" for 68.55, "-1.3" for -1.25.
QString FormatOneDecimal(double value);

// The shortest decimal form of a real: up to 15 significant digits, no trailing zeros.
QString FormatShortest(double value);

} // namespace orvandel::engine
