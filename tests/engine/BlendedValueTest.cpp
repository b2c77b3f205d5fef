// The blended long/short value, its parts and the value boxes.

#include "ReplyBuilder.h"

#include "engine/BlendedValue.h"
#include "engine/Numeric.h"

#include <gtest/gtest.h>

using namespace orvandel::engine;
using orvandel::engine::test::ReplyBuilder;

TEST(ValueStrip, BandLevels)
{
    // Fifteen-minute: e = max(Round(1500 · 0.008), Round(40 · 0.25)) = 12.
    const BandLevels q = ComputeBandLevels(1500, 1520, 1480, ChartKind::FifteenMinute);
    EXPECT_EQ(q.margin, 12);
    EXPECT_EQ(q.UBx, 1532);
    EXPECT_EQ(q.LBx, 1468);
    EXPECT_EQ(q.UB3, 1507); // 1520 − 13.33
    EXPECT_EQ(q.LB3, 1493);
    // Day chart: e = max(Round(21), Round(24)) = 24.
    const BandLevels d = ComputeBandLevels(1500, 1560, 1440, ChartKind::TwentyThreeDay);
    EXPECT_EQ(d.margin, 24);
    EXPECT_EQ(d.UBx, 1584);
    EXPECT_EQ(d.UB3, 1520);
    EXPECT_EQ(d.LB3, 1480);
}

TEST(ValueStrip, BandPositionScore)
{
    // 50 − 30 · 50 / 32 = 3.125, kept to two decimals.
    EXPECT_DOUBLE_EQ(BandPositionScore(1530, 1500, 1532), RoundTo2(3.125));
    EXPECT_NEAR(BandPositionScore(1530, 1500, 1532), 3.125, 0.0051);
    EXPECT_DOUBLE_EQ(BandPositionScore(1484, 1500, 1532), 75.0); // below the mean scores above 50
    EXPECT_DOUBLE_EQ(BandPositionScore(1400, 1500, 1532), 99.0);
    EXPECT_DOUBLE_EQ(BandPositionScore(1600, 1500, 1532), 1.0);
    EXPECT_DOUBLE_EQ(BandPositionScore(1500, 1500, 1532), 50.0);
    EXPECT_DOUBLE_EQ(BandPositionScore(7, 5, 5), 50.0); // flat band
}

TEST(ValueStrip, ShadowSkew)
{
    struct Case
    {
        int open, close, high, low;
        double skew;
    } cases[] = {
        {1500, 1501, 1530, 1499, 0.9},  // long upper shadow: 28 / 31 = 0.903 -> 0.9
        {1500, 1499, 1501, 1470, -0.9}, // long lower shadow
        {1500, 1500, 1503, 1499, 0.0},  // range 4
        {1500, 1500, 1502, 1498, 0.0},  // under 0.24 % of the close
        {10, 10, 20, 0, 0.0},           // no low
    };
    for (const Case& c : cases) {
        SlotRecord s;
        s.open = c.open;
        s.close = c.close;
        s.high = c.high;
        s.low = c.low;
        EXPECT_DOUBLE_EQ(ShadowSkew(s), c.skew) << c.open << " " << c.close << " " << c.high << " " << c.low;
    }
}

TEST(ValueStrip, BlendWeight)
{
    SlotRecord s;
    s.typicalVolume = 1000;
    s.mainLongOpen = 1500; // V 1500 >= AV
    s.mainNet = 1000;
    s.retailNet = -500;
    s.slotValue = 70.0;
    EXPECT_NEAR(BlendWeight(s), 0.6 + 0.2 * 500.0 / 1500.0, 1e-12);
    s.slotValue = 50.0;
    s.retailNet = 100; // not above 0.2 · 1000
    EXPECT_DOUBLE_EQ(BlendWeight(s), 0.5);
    s.slotValue = 100.0;
    s.retailNet = 100000;
    EXPECT_DOUBLE_EQ(BlendWeight(s), 0.75);
    // Quiet slots lean on the band score: 0.5 − (1000 − 500) / 1500, at least 0.1.
    s.mainLongOpen = 500;
    EXPECT_NEAR(BlendWeight(s), 0.5 - 500.0 / 1500.0, 1e-12);
    s.mainLongOpen = 10;
    EXPECT_DOUBLE_EQ(BlendWeight(s), 0.1);
}

namespace {

// Counts with main net 1000 and retail net −500, volume 2000: D 70 is set by hand.
SlotRecord WorkedSlot()
{
    SlotRecord s;
    s.mainLongOpen = 1000;
    s.mainLongClose = 200;
    s.mainShortOpen = 200;
    s.mainShortClose = 400;
    s.mainNet = 1000;
    s.retailNet = -500;
    s.typicalVolume = 1000;
    s.slotValue = 70.0;
    s.bandMean = 1500;
    s.upperBand = 1520;
    s.lowerBand = 1480;
    s.open = 1500;
    s.high = 1501;
    s.low = 1499; // range 2: no skew
    return s;
}

} // namespace

TEST(ValueStrip, WorkedBlendOfSixty)
{
    // D 70, main net 1000, retail net −500, V >= AV, K 0 and S 40 in the middle third:
    // w = 0.6 + 0.2 · 500 / 1500 and the value is 60.0, shown red with one decimal.
    // Bands 1470..1530 around 1500 give e = 15 and UBx 1545; the close 1509 scores
    // 50 − 9 · 50 / 45 = 40 and lies inside the middle third (1490..1510).
    SlotRecord s = WorkedSlot();
    s.upperBand = 1530;
    s.lowerBand = 1470;
    s.close = 1509;
    s.high = 1510;
    s.low = 1508;
    EXPECT_DOUBLE_EQ(BandPositionScore(1509, 1500, 1545), 40.0);
    EXPECT_NEAR(BlendWeight(s), 0.6667, 0.0001);
    const double value = BlendedLongShortValue(s, ChartKind::FifteenMinute);
    EXPECT_DOUBLE_EQ(value, 60.0);
    const ValueBox look = ValueBoxFor(value);
    EXPECT_EQ(look.text, QStringLiteral("60.0"));
    EXPECT_EQ(look.colour, colour::red);
    // Any main count of 0 gives 50.
    s.mainShortOpen = 0;
    EXPECT_DOUBLE_EQ(BlendedLongShortValue(s, ChartKind::FifteenMinute), 50.0);
}

TEST(ValueStrip, OuterThirdAdjustsTheScoreMiddleThirdTheWeight)
{
    SlotRecord s = WorkedSlot();
    s.slotValue = 50.0;
    s.retailNet = 0;
    // Close 1493 is exactly on LB3: the outer branch; a long lower shadow pulls a low score up.
    s.close = 1493;
    s.open = 1494;
    s.high = 1495;
    s.low = 1480;                                         // K = (1495 + 1480 − 1493 − 1494) / 15 = −0.8
    const double S = BandPositionScore(1493, 1500, 1532); // 60.94: not below 35, no change
    EXPECT_DOUBLE_EQ(BlendedLongShortValue(s, ChartKind::FifteenMinute), RoundTo2(0.5 * S + 0.5 * 50.0));
    // Close far above: S = 1 and K −0.8 -> 50 − 49 · 0.2 = 40.2.
    s.close = 1560;
    s.open = 1561;
    s.high = 1562;
    s.low = 1547; // K = (1562 + 1547 − 1560 − 1561) / 15 = −0.8
    EXPECT_DOUBLE_EQ(BlendedLongShortValue(s, ChartKind::FifteenMinute),
                     RoundTo2(0.5 * (50.0 - 49.0 * (1 - 0.8)) + 0.5 * 50.0));
    // Middle third with D > 50 and K >= 0.39 adds 0.25 / 3.9 to the weight.
    s = WorkedSlot();
    s.retailNet = 0;
    s.slotValue = 60.0;
    s.close = 1500;
    s.open = 1499;
    s.high = 1510;
    s.low = 1497; // K = (1510 + 1497 − 1500 − 1499) / 13 = 0.615 -> 0.62
    const double w = 0.55 + 0.25 / 3.9;
    EXPECT_DOUBLE_EQ(BlendedLongShortValue(s, ChartKind::FifteenMinute), RoundTo2((1 - w) * 50.0 + w * 60.0));
}

TEST(ValueStrip, BoxesShowOnlyClearValues)
{
    struct Case
    {
        double value;
        const char* text;
        QRgb colour;
    } cases[] = {
        {60.0, "60.0", colour::red},  {55.0, "", colour::grey},       {55.01, "55.0", colour::red},
        {40.0, "", colour::grey},     {39.99, "40.0", colour::green}, {12.25, "12.3", colour::green},
        {50.0, "", colour::grey},     {68.55, "68.6", colour::red},   {39.95, "40.0", colour::green},
        {55.05, "55.1", colour::red},
    };
    for (const Case& c : cases) {
        const ValueBox look = ValueBoxFor(c.value);
        EXPECT_EQ(look.text, QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(look.colour, c.colour) << c.value;
    }
}

TEST(ValueStrip, BoxesOfARun)
{
    // Slot 1 has a main count of 0 (value 50, empty grey box); slot 2 has no k entry.
    const ChartResult r = ReplyBuilder()
                              .counts(1, {100, 0, 10, 10})
                              .prices(1, 1500, 1500, 1500, 1500)
                              .prices(3, 1500, 1500, 1500, 1500)
                              .run(ChartKind::FifteenMinute);
    EXPECT_TRUE(r.boxes[0].touched);
    EXPECT_EQ(r.boxes[0].text, QString());
    EXPECT_EQ(r.boxes[0].colour, colour::grey);
    EXPECT_EQ(r.slot(1).blendedValue, 50.0);
    EXPECT_FALSE(r.boxes[1].touched);
    EXPECT_TRUE(r.boxes[2].touched);
}
