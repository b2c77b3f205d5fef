// Rounding, comma-text splitting and the slot table's derived measures.

#include "engine/CommaText.h"
#include "engine/Numeric.h"
#include "engine/SlotTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvandel::engine;

// Round settles an exact half on the even neighbour, for both signs alike, so 2.5 and -2.5 go to 2
// and -2 while 1.5 goes up to 2.
TEST(Numeric, RoundIsTiesToEven)
{
    EXPECT_EQ(Round(0.5), 0.0);
    EXPECT_EQ(Round(1.5), 2.0);
    EXPECT_EQ(Round(2.5), 2.0);
    EXPECT_EQ(Round(-2.5), -2.0);
    // Only an exact half ties; 2.5000001 lies past it and rounds up to 3.
    EXPECT_EQ(Round(2.5000001), 3.0);
    EXPECT_EQ(RoundToInt(1502.5), 1502);
    // RoundToInt gives 0 for NaN and stops at the int32 maximum for values beyond its range, as
    // 1e300 shows.
    EXPECT_EQ(RoundToInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToInt(1e300), std::numeric_limits<std::int32_t>::max());
    // Trunc cuts toward zero, so -2.9 gives -2, not -3.
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(2.9), 2);
}

// std::nearbyint rounds in the current floating-point mode, which by default is to nearest with
// ties to even, so it serves as the reference for Round.
TEST(Numeric, RoundAgreesWithNearbyint)
{
    for (int k = -4000; k <= 4000; ++k) {
        // Quarter steps from -1000 to 1000 hit every half and every quarter. The division by 0.01
        // checks the scaling RoundTo2 uses, where the quotient is often not exactly a half.
        const double x = k / 4.0;
        EXPECT_EQ(Round(x), std::nearbyint(x)) << x;
        EXPECT_EQ(Round(x / 0.01), std::nearbyint(x / 0.01)) << x;
    }
    // 4503599627370496 is 2^52, from which every double is whole. These values sit on both sides
    // of it and past 2^53, where neighbouring doubles are two apart, so Round is checked where the
    // spacing between doubles reaches one and more.
    const double big[] = {4503599627370495.5, 4503599627370496.0, 9007199254740993.0, -4503599627370495.5,
                          1e300};
    for (const double x : big)
        EXPECT_EQ(Round(x), std::nearbyint(x)) << x;
}

// Two-decimal rounding divides by 0.01, rounds the hundredths with Round and multiplies back. Its
// ties therefore follow Round's ties to even, not what the decimal text suggests.
TEST(Numeric, TwoDecimalRoundingGoesThroughHundredths)
{
    EXPECT_DOUBLE_EQ(RoundTo2(60.0), 60.0);
    // 1.005 is not held exactly as a double, so the expected value is built the same way instead
    // of being written out.
    EXPECT_DOUBLE_EQ(RoundTo2(1.005), Round(1.005 / 0.01) * 0.01);
    EXPECT_DOUBLE_EQ(RoundTo2(0.125), 0.12); // 12.5 hundredths, tie to even
    EXPECT_DOUBLE_EQ(RoundTo2(0.135), Round(0.135 / 0.01) * 0.01);
    // 22.5 tenths is an exact half and goes to the even 22, giving 2.2.
    EXPECT_DOUBLE_EQ(RoundTo1(2.25), 2.2);
}

// ParseInt32 takes an optional sign and decimal digits within the int32 range. An empty text, a
// bare sign, a fraction, trailing letters or a value past the range all give nullopt; 2147483648
// is one over the maximum.
TEST(Numeric, ParseInt32)
{
    struct Case
    {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"-15", -15},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseInt32(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Unlike Round, the one-decimal text sends half a tenth away from zero: 12.25 becomes 12.3 and
// -1.25 becomes -1.3. A result that rounds to zero prints as 0.0 with no minus, and 99.99 carries
// to 100.0.
TEST(Numeric, OneDecimalOfAValueInHundredths)
{
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {
        {60.0, "60.0"},  {12.25, "12.3"}, {68.55, "68.6"}, {39.95, "40.0"}, {55.05, "55.1"},
        {-1.25, "-1.3"}, {-1.24, "-1.2"}, {0.04, "0.0"},   {-0.04, "0.0"},  {99.99, "100.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatOneDecimal(c.value), QString::fromLatin1(c.text)) << c.value;
    // Every two-decimal value from 0 to 100, against whole-number arithmetic on its hundredths.
    for (int k = 0; k <= 10000; ++k) {
        // (k + 5) / 10 turns k hundredths into tenths with halves going up, so k = 1225 gives 123.
        const int tenths = (k + 5) / 10;
        // The whole part and the tenths digit come from tenths / 10 and tenths % 10, so 123 reads
        // 12.3 and 1000 reads 100.0.
        const QString expected = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
        // The input goes through RoundTo2 first, so the formatter is checked on the doubles the
        // engine produces rather than on raw k / 100.
        EXPECT_EQ(FormatOneDecimal(RoundTo2(k / 100.0)), expected) << k;
    }
}

TEST(Numeric, ShortestForm)
{
    // RoundTo1(2.34) is only near 2.3 as a double, yet must print as the short 2.3. Whole values
    // lose the decimal point, and 0.0 prints as 0.
    EXPECT_EQ(FormatShortest(RoundTo1(2.34)), QStringLiteral("2.3"));
    EXPECT_EQ(FormatShortest(3.0), QStringLiteral("3"));
    EXPECT_EQ(FormatShortest(-0.5), QStringLiteral("-0.5"));
    EXPECT_EQ(FormatShortest(0.0), QStringLiteral("0"));
}

// Commas end items, and spaces or tabs also separate them, but blanks next to a comma add nothing.
// Two commas or a trailing comma give an empty item, and an empty text gives no items. Quotes keep
// commas and blanks inside one item, a doubled quote stands for one quote, and an unclosed quote
// runs to the end.
TEST(CommaText, Splitting)
{
    struct Case
    {
        const char* text;
        QStringList items;
    } cases[] = {
        {"1,2,3", {"1", "2", "3"}},
        {"1 2\t3", {"1", "2", "3"}},
        {"  1 , 2 ", {"1", "2"}},
        {"1,,2", {"1", "", "2"}},
        {"1,2,", {"1", "2", ""}},
        {"", {}},
        {"\"a,b c\",2", {"a,b c", "2"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"open", {"open"}},
        {"10,2,5,1,3,3,4,4,11-05", {"10", "2", "5", "1", "3", "3", "4", "4", "11-05"}},
        {",", {"", ""}},
        {",1", {"", "1"}},
        {"-5,+3", {"-5", "+3"}},
        {"-5, +3", {"-5", "+3"}},
        {"1x,2", {"1x", "2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
    // A NUL ends the text: what follows it is not read, and a comma just before it still ends
    // an empty item.
    const QString nul(QChar(0));
    EXPECT_EQ(SplitCommaText(QStringLiteral("1,2") + nul + QStringLiteral(",3")), QStringList({"1", "2"}));
    EXPECT_EQ(SplitCommaText(QStringLiteral("1,") + nul + QStringLiteral("9")), QStringList({"1", ""}));
    // The NUL also ends a quoted item before its closing quote, so only "a" is read and ",2" never
    // is.
    EXPECT_EQ(SplitCommaText(QStringLiteral("\"a") + nul + QStringLiteral("b\",2")), QStringList({"a"}));
}

// ReadPlainIntegers is the quick reading: it must either agree with CommaItems plus ParseInt32 on
// the first four items or refuse the text.
TEST(CommaText, PlainIntegersReadAsTheGeneralReadingDoes)
{
    // The quick reading of the usual texts must give exactly what the items give, and leave every
    // other text to the general reading.
    const QString nul(QChar(0));
    // In these cases the quick reading needs four comma-joined items, each an optional sign and at
    // most ten digits within int32, with no blanks, quotes or NUL. After the fourth item, digits,
    // commas and a hyphen pass, while letters or a NUL do not.
    struct Case
    {
        QString text;
        bool plain; // read by the quick reading
    } cases[] = {
        {QStringLiteral("1,2,3,4"), true},
        {QStringLiteral("1,2,3,4,5"), true},
        {QStringLiteral("1,2,3,4,11-05,7"), true},
        {QStringLiteral("1,2,3,4,"), true},
        {QStringLiteral("-2147483648,2147483647,+7,-0"), true},
        {QStringLiteral("0000000001,1,1,1"), true},   // ten digits
        {QStringLiteral("00000000001,1,1,1"), false}, // eleven
        {QStringLiteral("12345678901,1,1,1"), false},
        {QStringLiteral("2147483648,1,1,1"), false},
        {QStringLiteral("1,1,1,-2147483649"), false},
        {QStringLiteral("1,2,3"), false},
        {QStringLiteral(""), false},
        {QStringLiteral("1,,3,4"), false},
        {QStringLiteral("+,1,2,3"), false},
        {QStringLiteral("1-2,3,4,5"), false},
        {QStringLiteral("1, 2,3,4"), false},
        {QStringLiteral("1,2,3,4,5x"), false},
        {QStringLiteral("1,2,3,4,5,a"), false},
        {QStringLiteral("\"1\",2,3,4"), false},
        {QStringLiteral("1,2,3,4") + nul, false},
        {QStringLiteral("1,2") + nul + QStringLiteral(",3,4"), false},
        {QStringLiteral("1,2,3,4,5") + nul, false},
        // A string over characters it does not own, with more digits right after its end.
        {QString::fromRawData(reinterpret_cast<const QChar*>(u"1,2,3,49"), 7), true},
    };
    for (const Case& c : cases) {
        // Four values are read into values, and next receives what remains after the fourth item's
        // comma.
        std::int32_t values[4] = {};
        QStringView next;
        const bool plain = ReadPlainIntegers(c.text, values, 4, &next);
        // ASSERT ends the whole test on a mismatch, so a wrong verdict is not followed by
        // comparing values that were never read.
        ASSERT_EQ(plain, c.plain) << qPrintable(c.text);
        if (!plain)
            continue;
        const CommaItems items(c.text);
        // Stopping here keeps items[i] below from reading past the general split's items.
        ASSERT_GE(items.size(), 4) << qPrintable(c.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(values[i], ParseInt32(items[i])) << qPrintable(c.text) << " item " << i;
        // The rest of the text must match the general reading's fifth item, or be empty when there
        // are only four items.
        EXPECT_EQ(next, items.size() > 4 ? items[4] : QStringView()) << qPrintable(c.text);
    }
}

namespace {

// Values lays the given numbers into the first entries of a slot-sized array and leaves the rest
// 0.
std::array<std::int64_t, kSlotCount> Values(std::initializer_list<std::int64_t> nonZero)
{
    std::array<std::int64_t, kSlotCount> values{};
    std::size_t i = 0;
    for (const std::int64_t v : nonZero)
        values[i++] = v;
    return values;
}

} // namespace

TEST(SlotTableMeasures, TrimmedMean)
{
    // Zero entries do not count. Of 100, 200, 200, 300 and 50, the lowest 50 and highest 300 go,
    // and (100 + 200 + 200) / 3 = 166 with the fraction cut.
    EXPECT_EQ(TrimmedMean(Values({100, 200, 200, 300, 50})), 166);
    // When nothing is left between the lowest and highest value, as here and in the next case, the
    // result is 0.
    EXPECT_EQ(TrimmedMean(Values({100, 100, 100})), 0);      // all equal
    EXPECT_EQ(TrimmedMean(Values({100, 300, 100, 300})), 0); // two distinct values
    EXPECT_EQ(TrimmedMean(Values({})), 0);
    EXPECT_EQ(TrimmedMean(Values({-50, -10, -20, 5})), 0); // a sum that is not positive
}

TEST(SlotTableMeasures, TypicalVolumeAndGapOfTheDayChart)
{
    SlotTable table;
    const std::int32_t volumes[] = {100, 200, 200, 300, 50};
    for (int i = 0; i < 5; ++i)
        table[i + 1].mainVolume = volumes[i];
    EXPECT_EQ(table.TypicalVolume(), 166);
    // Gaps by magnitude: 10, 40, 40, 70, 5 -> 5 and 70 dropped, (10 + 40 + 40) / 3.
    const std::int32_t nets[][2] = {{10, 0}, {-20, 20}, {30, -10}, {-70, 0}, {0, 5}};
    for (int i = 0; i < 5; ++i) {
        table[i + 1].mainNet = nets[i][0];
        table[i + 1].retailNet = nets[i][1];
    }
    EXPECT_EQ(table.TypicalGap(), 30);
}

TEST(SlotTableMeasures, WeightedAveragePrice)
{
    SlotTable table;
    // With no volume in the range there is nothing to weigh, and the price is 0.
    EXPECT_EQ(table.WeightedAveragePrice(3, ChartKind::FifteenMinute), 0); // no volume at all
    // Each row is open, close and main volume. A slot's price is the mid of open and close,
    // weighted by its volume, so slot 3's zero volume leaves it out.
    const std::int32_t prices[][3] = {{1000, 1001, 10}, {1100, 1100, 30}, {1200, 1200, 0}, {1300, 1300, 10},
                                      {1400, 1400, 10}, {1500, 1500, 10}, {1600, 1600, 10}};
    for (int i = 0; i < 7; ++i) {
        table[i + 1].open = prices[i][0];
        table[i + 1].close = prices[i][1];
        table[i + 1].mainVolume = prices[i][2];
    }
    // Day so far: (1000 * 10 + 1100 * 30) / 40; mid of 1000 and 1001 halves to 1000.
    EXPECT_EQ(table.WeightedAveragePrice(2, ChartKind::FifteenMinute), 1075);
    // Last five days from slot 7: slots 3..7 -> (1300 + 1400 + 1500 + 1600) * 10 / 40.
    EXPECT_EQ(table.WeightedAveragePrice(7, ChartKind::TwentyThreeDay), 1450);
    // On the twenty-three-day chart the window from slot 2 holds only slots 1 and 2, so it matches
    // the fifteen-minute result.
    EXPECT_EQ(table.WeightedAveragePrice(2, ChartKind::TwentyThreeDay), 1075);
}

TEST(SlotTableMeasures, TheDaySoFarKeptSlotBySlotIsTheWeightedAveragePrice)
{
    // The analysis keeps the fifteen-minute chart's average up as it reads the slots; it must be
    // the average taken over the day so far, hostile counts and slots without prices included.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The rows are open, close and volume, mixing int32 extremes, negative and zero volumes and
    // zero prices. Any overflow or sign handling in the running mean must therefore come out as in
    // the full recomputation.
    const std::int32_t records[][3] = {
        {0, 0, 500},         {1500, 1501, 40},  {1502, 1490, 0}, {kMax, kMax, kMax},
        {kMin, kMin, kMax},  {1510, 1520, -70}, {0, 0, 0},       {-9, 7, 13},
        {kMax, kMin, -kMax}, {1490, 1480, 1},   {1, 2, kMin},    {1500, 1500, 25},
    };
    SlotTable table;
    WeightedMidPrice daySoFar;
    for (int n = 1; n <= static_cast<int>(std::size(records)); ++n) {
        table[n].open = records[n - 1][0];
        table[n].close = records[n - 1][1];
        table[n].mainVolume = records[n - 1][2];
        // Each slot is added right after it is written, so the running mean and the recomputation
        // over slots 1 to n read the same records.
        daySoFar.add(table[n]);
        EXPECT_EQ(daySoFar.mean(), table.WeightedAveragePrice(n, ChartKind::FifteenMinute)) << "slot " << n;
    }
}

TEST(SlotTableMeasures, BandStatistics)
{
    BandWindow window;
    window[5] = 100;
    window[6] = 110;
    window[7] = 120;
    // Empty entries are skipped, so the mean is (100 + 110 + 120) / 3 = 110. The first argument
    // picks the mean, the upper band or the lower band.
    const std::int32_t mean = window.BandStatistics(1);
    EXPECT_EQ(mean, 110);
    // The upper band is the mean plus two σ: 110 + 2 × 8 = 126.
    EXPECT_EQ(window.BandStatistics(2, mean), 126); // σ = Round(√(200 / 3)) = 8
    // The lower band is the mean less two σ: 110 − 16 = 94.
    EXPECT_EQ(window.BandStatistics(3, mean), 94);

    BandWindow empty;
    EXPECT_EQ(empty.BandStatistics(1), 0);
    // An empty window has no spread, so both bands fall back to the mean passed in.
    EXPECT_EQ(empty.BandStatistics(2, 1500), 1500);
    EXPECT_EQ(empty.BandStatistics(3, 1500), 1500);
    // A mean of 0 leaves the spread out.
    EXPECT_EQ(window.BandStatistics(2, 0), 0);
}

TEST(SlotTableMeasures, PercentChange)
{
    // A zero on either side gives 0.
    EXPECT_EQ(PercentChange(0, 1500), 0.0);
    EXPECT_EQ(PercentChange(1500, 0), 0.0);
    // The change is taken against the first price and rounded to hundredths: 30 / 1500 × 100 =
    // 2.0.
    EXPECT_DOUBLE_EQ(PercentChange(1500, 1530), 2.0);
    EXPECT_DOUBLE_EQ(PercentChange(3, 4), RoundTo2(100.0 / 3.0));
    EXPECT_DOUBLE_EQ(PercentChange(1500, 1498), RoundTo2(-200.0 / 1500.0));
}

TEST(SlotTableMeasures, ExtremeGapKeepsTheFirstAndExtremeVolumeTheLast)
{
    SlotTable table;
    // An empty table has no extreme gap and reports 0.
    EXPECT_EQ(table.extremeGap(), 0);
    table[3].mainNet = 50; // gap +50
    table[5].mainNet = -30;
    table[5].retailNet = 20; // gap −50, same magnitude, later
    // Gaps of +50 and −50 tie on magnitude, and the first one, in slot 3, is kept, so only +50
    // matches.
    EXPECT_TRUE(table.isExtremeGap(50));
    EXPECT_FALSE(table.isExtremeGap(-50));
    table[3].mainVolume = 400;
    table[5].mainVolume = -400;
    // Volumes of 400 and −400 tie too, but here the later slot 5 is kept, so only −400 matches.
    EXPECT_TRUE(table.isExtremeVolume(-400));
    EXPECT_FALSE(table.isExtremeVolume(400));
}

TEST(SlotTableMeasures, CountPredicates)
{
    SlotRecord s;
    s.mainLongOpen = 10;
    s.mainLongClose = 5;
    s.mainShortOpen = 5;
    s.mainShortClose = 5;
    // This is the largest of the four main counts, here the long open of 10.
    EXPECT_EQ(s.largestMainCount(), 10);
    EXPECT_TRUE(s.longOpenStrictlyLargest());
    EXPECT_FALSE(s.shortOpenStrictlyLargest());
    EXPECT_FALSE(s.shortOpenNotLowest()); // 5 is not above 10, 5 or 5
    s.mainShortOpen = 6;
    // 6 is above the two 5s, though not above 10, and that is enough to count as not lowest.
    EXPECT_TRUE(s.shortOpenNotLowest());
    s.mainShortOpen = 10;
    EXPECT_FALSE(s.longOpenStrictlyLargest()); // a tie is not strictly largest
}
