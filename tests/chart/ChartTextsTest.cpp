/*
 * Checks the plain helpers behind the chart window's texts and colours by calling each one with
 * fixed numbers, so every expected string can be traced by hand. Covered are the caption suffix,
 * the hover readout that turns a pointer row into a price and a change from the base, the day
 * summary's value, colours and hint, and the reading of a slot caption back into a calendar day.
 * The parameterised suites name each row through CaseName, so a failing row is reported by its
 * name field.
 */
#include "chart/ChartTexts.h"
#include "testing/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace orvandel::chart;

// The whole text is compared, spaces and brackets included; the opener test in the window tests
// expects a window's title to be the variety's name followed by this same text.
TEST(ChartTexts, CaptionSuffix)
{
    EXPECT_EQ(ChartCaptionSuffix(), "主连 (统计由Orvandel http://www.orvandel.net-提供)");
}

TEST(HoverReadout, ActiveAreaOfTheChartImage)
{
    struct Case
    {
        int x, y;
        bool visible;
    } cases[] = {
        {14, 100, false}, {15, 100, true}, {1007, 100, true}, {1008, 100, false},
        {500, 3, false},  {500, 4, true},  {500, 193, true},  {500, 194, false},
    };
    for (const Case& c : cases) {
        // The arguments are scale 2.0, base 1500, the pointer's x and y, then 1032, 200 and 14.
        // The rows show the readout visible for x from 15 to 1007 and y from 4 to 193, with each
        // bound checked one pixel to either side.
        const HoverReadout r = ComputeHoverReadout(2.0, 1500, c.x, c.y, 1032, 200, 14);
        EXPECT_EQ(r.visible, c.visible) << c.x << "," << c.y;
        if (r.visible) {
            // The line sits one row above the pointer, moved down by the last argument: y 100
            // gives 14 + 99 = 113, the kImageTop + 99 the window test reads off the hover line.
            EXPECT_EQ(r.lineTop, 14 + c.y - 1);
        }
    }
}

namespace {

// One row of the readout taken at x 500, inside the active area: the pointer's row against a scale
// and base, the expected two-line text and its colour.
struct PointerCase
{
    const char* name;
    // Pixels per price step. In these rows the price is base + Round((100 − y) / scale), row 100
    // being the zero line of the 200-row chart: y 97 at scale 2 gives 1.5, rounded to 2, so 1502.
    double scale;
    int base, y;
    const char* text;
    // True for red, above the zero line; false for green, which includes row 100 itself.
    bool red;
};

// With scale 86/30, row 14 is 86 rows up and 86 × 30 / 86 = 30 steps, so 1530 and 30 / 1500 = 2%.
// Row 157 is −57 × 30 / 86 = −19.88, rounded to −20, so 1480 and −1.33%.
std::vector<PointerCase> PriceAndChangeAtThePointerRows()
{
    return {
        {"zero line", 2.0, 1500, 100, "1500\r\n0%", false},       // green
        {"half a step above", 2.0, 1500, 99, "1500\r\n0%", true}, // Round(0.5) is 0 (ties to even)
        {"a step and a half above", 2.0, 1500, 97, "1502\r\n0.13%",
         true}, // Round(1.5) = 2; 2*100/1500 = 0.1333
        {"high of the worked scale", 86.0 / 30, 1500, 14, "1530\r\n2%", true},
        {"low of the worked scale", 86.0 / 30, 1500, 157, "1480\r\n-1.33%", false},
        {"below at scale one", 1.0, 3000, 150, "2950\r\n-1.67%", false},
    };
}

class PriceAndChangeAtThePointer : public ::testing::TestWithParam<PointerCase>
{
};

} // namespace

TEST_P(PriceAndChangeAtThePointer, AreWritten)
{
    const PointerCase& c = GetParam();
    const HoverReadout r = ComputeHoverReadout(c.scale, c.base, 500, c.y, 1032, 200, 14);
    ASSERT_TRUE(r.textChanged) << c.y;
    EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.y;
    // The text is placed 7 pixels above the line in every row.
    EXPECT_EQ(r.textTop, r.lineTop - 7);
    EXPECT_EQ(r.colour, c.red ? QColor(255, 0, 0) : QColor(0, 128, 0)) << c.y;
}

INSTANTIATE_TEST_SUITE_P(HoverReadout, PriceAndChangeAtThePointer,
                         ::testing::ValuesIn(PriceAndChangeAtThePointerRows()), orvandel::test::CaseName());

namespace {

struct HeldPriceCase
{
    const char* name;
    double scale;
    int base, y;
    const char* text;
};

// The first row stays under the int32 limit: 86 rows at scale 0.01 add 8600 to the base. The
// second adds 86 to kMax − 86 and lands on the limit exactly, and the third would land one above
// it and is held there.
std::vector<HeldPriceCase> PriceHeldToA32BitPriceRows()
{
    // In the held-change row the change is (2147483647 − 1073741824) / 1073741824, just under 1,
    // written 100%. In the last row, 93 rows below the zero line at scale 1e-9, the expected price
    // is -1, and (−1 − 2147483647) / 2147483647 rounds to −100%.
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    return {
        {"near two thousand million", 0.01, 1999999999, 14, "2000008599\r\n0%"},
        {"reaches the top exactly", 1.0, kMax - 86, 14, "2147483647\r\n0%"},
        {"one past the top", 1.0, kMax - 85, 14, "2147483647\r\n0%"},
        {"tiny scale near the top", 0.001, 2147483000, 14, "2147483647\r\n0%"},
        {"tiny scale at the top", 1e-9, kMax, 4, "2147483647\r\n0%"},
        // Unheld, the price would be twice the base.
        {"the change is that of the held price", 1e-9, 1073741824, 14, "2147483647\r\n100%"},
        {"far below a base at the top", 1e-9, kMax, 193, "-1\r\n-100%"},
    };
}

class PriceHeldToA32BitPrice : public ::testing::TestWithParam<HeldPriceCase>
{
};

} // namespace

TEST_P(PriceHeldToA32BitPrice, IsWritten)
{
    const HeldPriceCase& c = GetParam();
    const HoverReadout r = ComputeHoverReadout(c.scale, c.base, 500, c.y, 1032, 200, 14);
    ASSERT_TRUE(r.textChanged);
    EXPECT_EQ(r.text.toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(HoverReadout, PriceHeldToA32BitPrice,
                         ::testing::ValuesIn(PriceHeldToA32BitPriceRows()), orvandel::test::CaseName());

// A base of 0 means no chart has been drawn yet. The text is then left as it was whatever the
// scale, while the line still shows; the window test sees the same before its first query.
TEST(HoverReadout, BeforeTheFirstChartTheTextStays)
{
    EXPECT_FALSE(ComputeHoverReadout(0.0, 0, 500, 100, 1032, 200, 14).textChanged);
    EXPECT_FALSE(ComputeHoverReadout(1.0, 0, 500, 100, 1032, 200, 14).textChanged);
    EXPECT_TRUE(ComputeHoverReadout(1.0, 0, 500, 100, 1032, 200, 14).visible);
}

TEST(DaySummary, ValueChangeAndColours)
{
    struct Case
    {
        const char* name;
        // Four action totals, then two nets.
        SubItemTotals totals;
        double change;
        const char* valueText;
        QColor valueColour, changeColour;
    } cases[] = {
        {"all totals 0, as after a failed fifteen-minute request",
         {},
         0.0,
         "当日多空值：50",
         QColor(0, 0, 0),
         QColor(0, 0, 0)},
        {"a fall with zero totals", {}, -0.5, "当日多空值：50", QColor(0, 0, 0), QColor(0, 128, 0)},
        // (500000, 100000, 0, 2) is 95 after the mode-2 stretch.
        {"bullish day",
         {{300000, 100000, 50000, 50000}, 100000, 0},
         1.25,
         "当日多空值：95",
         QColor(255, 0, 0),
         QColor(255, 0, 0)},
        {"bearish day",
         {{100000, 300000, 50000, 50000}, -200000, 0},
         -2.0,
         "当日多空值：5",
         QColor(0, 128, 0),
         QColor(0, 128, 0)},
        // A total no 32-bit count can hold reads as 0: (200000, 100000, 0, 2) is 95 again, where the
        // wrapped sum would have been negative and given 50.
        {"an action total beyond 32 bits",
         {{3000000000, 100000, 50000, 50000}, 100000, 0},
         0.0,
         "当日多空值：95",
         QColor(255, 0, 0),
         QColor(0, 0, 0)},
        {"a net beyond 32 bits",
         {{300000, 100000, 50000, 50000}, 5000000000, 0},
         0.0,
         "当日多空值：50",
         QColor(0, 0, 0),
         QColor(0, 0, 0)},
    };
    // In the bullish row the four actions sum to 500000 and the net is 100000, the (500000,
    // 100000, 0, 2) of the comment in the rows. The bearish row has the same sum with a net of
    // −200000 and comes out at 5.
    for (const Case& c : cases) {
        // The volume ratio is the same 1.26 in every row, so only the texts and colours that
        // follow from the totals and the change differ.
        const DaySummary s = ComputeDaySummary(1.26, c.change, c.totals);
        EXPECT_EQ(s.valueText, QString::fromUtf8(c.valueText)) << c.name;
        EXPECT_EQ(s.valueColour, c.valueColour) << c.name;
        EXPECT_EQ(s.changeColour, c.changeColour) << c.name;
    }
    // The ratio 1.25 is written as 1.2. The hint joins that ratio line and the change text with a
    // newline, and the change −0.5 is written as given with a percent sign.
    const DaySummary s = ComputeDaySummary(1.25, -0.5, SubItemTotals{});
    EXPECT_EQ(s.changeText, "相对开盘涨跌幅：-0.5%");
    EXPECT_EQ(s.volumeHint, "15分钟最大量是昨日均量的1.2倍\n相对开盘涨跌幅：-0.5%");
}

TEST(DaySummary, ColourBoundaries)
{
    // The value label is red only above 58 and green only below 42; the change label by its sign.
    EXPECT_EQ(DayValueColour(58.01), QColor(255, 0, 0));
    // 58 and 42 themselves stay black, so each bound is checked a hundredth to either side.
    EXPECT_EQ(DayValueColour(58.0), QColor(0, 0, 0));
    EXPECT_EQ(DayValueColour(42.0), QColor(0, 0, 0));
    EXPECT_EQ(DayValueColour(41.99), QColor(0, 128, 0));
    EXPECT_EQ(ChangeColour(0.01), QColor(255, 0, 0));
    // A change of exactly 0 is black, as in the zero-total rows above.
    EXPECT_EQ(ChangeColour(0.0), QColor(0, 0, 0));
    EXPECT_EQ(ChangeColour(-0.01), QColor(0, 128, 0));
}

TEST(ChartTexts, DayOfACaptionOfTheDayChart)
{
    // Each caption is month-dash-day. The day takes lastDay's year unless that would fall after
    // lastDay, and then the year before. A caption that is not two numbers joined by a dash, that
    // names no real day in the year it falls in, or that comes with a null lastDay gives a null
    // QDate; "----" is the caption of an empty slot in the window tests.
    const struct
    {
        const char* caption;
        QDate lastDay;
        QDate day;
    } cases[] = {
        {"12-08", QDate(2026, 12, 10), QDate(2026, 12, 8)},
        {"12-10", QDate(2026, 12, 10), QDate(2026, 12, 10)},
        {"12-23", QDate(2026, 12, 10), QDate(2025, 12, 23)}, // later in the year: the year before
        {"12-30", QDate(2027, 1, 5), QDate(2026, 12, 30)},
        {"01-04", QDate(2027, 1, 5), QDate(2027, 1, 4)},
        {"02-29", QDate(2024, 3, 1), QDate(2024, 2, 29)},
        {"02-29", QDate(2026, 3, 2), QDate()}, // no such day this year or the last
        {"----", QDate(2026, 12, 10), QDate()},
        {"1208", QDate(2026, 12, 10), QDate()},
        {"13-01", QDate(2026, 12, 10), QDate()},
        {"12-08", QDate(), QDate()},
    };
    for (const auto& c : cases) {
        // The trace names the caption and lastDay, since several rows share a caption.
        SCOPED_TRACE(std::string(c.caption) + " before " + c.lastDay.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DayOfCaption(QString::fromUtf8(c.caption), c.lastDay), c.day);
    }
}
