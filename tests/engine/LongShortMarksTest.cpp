// The four rule sets of the 多/空 marks, each from a slot that fires and from single changes that
// just miss on one condition; then where the drawing puts the marks and the labels they replace.

#include "MarkFixture.h"
#include "testing/CaseNames.h"

#include "engine/drawing/Colours.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace orvandel::engine;
using namespace orvandel::engine::test;

namespace {

struct Scenario
{
    int n = 12;
    SlotSetup prev2, prev, cur;
    AnalysisSettings settings;
};

struct Case
{
    const char* name;
    std::function<void(Scenario&)> change;
    int signal;    // the direction the rules set for the slot
    MarkSet marks; // the 多/空 marks shown on it
};

MarkFixture Build(ChartKind kind, const Scenario& s)
{
    MarkFixture f(kind, s.settings);
    if (s.n > 2)
        f.slot(s.n - 2, s.prev2);
    if (s.n > 1)
        f.slot(s.n - 1, s.prev);
    f.slot(s.n, s.cur);
    return f;
}

void RunCases(ChartKind kind, const Scenario& base, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        Scenario s = base;
        c.change(s);
        const LongShortDecision d = Build(kind, s).longShort(s.n);
        EXPECT_EQ(d.signal, c.signal) << c.name;
        EXPECT_EQ(d.marks, c.marks) << c.name;
    }
}

const auto kSame = [](Scenario&) {};
const MarkSet kLong{Mark::Long};
const MarkSet kShort{Mark::Short};
const MarkSet kNone;

// Fifteen-minute slot 12: main force buying (net 3000), retail selling (−1200), close near the
// lower band after a falling slot.
Scenario DivergingLong()
{
    Scenario s;
    s.prev = SlotSetup{{2000, 1000, 500, 500}, {0, 0, 0, 0}, 1500, 1490, 1502, 1488, 40.0, 50.0};
    s.cur = SlotSetup{{3000, 500, 500, 1000}, {200, 800, 800, 200}, 1490, 1495, 1496, 1470, 70.0, 70.0};
    s.cur.eye = 1;
    return s;
}

Scenario DivergingShort()
{
    Scenario s;
    s.prev = SlotSetup{{500, 1000, 2000, 500}, {0, 0, 0, 0}, 1500, 1510, 1512, 1498, 60.0, 50.0};
    s.cur = SlotSetup{{500, 1000, 3000, 500}, {800, 200, 200, 800}, 1510, 1505, 1530, 1504, 30.0, 30.0};
    s.cur.eye = -1;
    return s;
}

} // namespace

TEST(FifteenMinuteDivergingLongShort, Long)
{
    RunCases(ChartKind::FifteenMinute, DivergingLong(),
             {
                 {"fires", kSame, 1, kLong},
                 {"blended value at the threshold", [](Scenario& s) { s.cur.blended = 65.0; }, 0, kNone},
                 {"lower frequency raises the threshold",
                  [](Scenario& s) { s.settings = AnalysisSettings::ForFrequency(2); }, 0, kNone},
                 {"alerts switched off decide the same",
                  [](Scenario& s) { s.settings.longShortAlertsOn = false; }, 1, kLong},
                 {"slot value 56", [](Scenario& s) { s.cur.value = 56.0; }, 0, kNone},
                 {"no eye", [](Scenario& s) { s.cur.eye = 0; }, 0, kNone},
                 {"middle of the candle on the mean", [](Scenario& s) { s.cur.mean = 1483; }, 0, kNone},
                 {"close on the upper band", [](Scenario& s) { s.cur.upper = 1495; }, 0, kNone},
                 {"pair of values 90", [](Scenario& s) { s.prev.value = 20.0; }, 0, kNone},
                 {"low above the lower band", [](Scenario& s) { s.cur.lower = 1469; }, 0, kNone},
                 {"volume not above 0.88 of the previous nor the typical",
                  [](Scenario& s) {
                      s.prev.main = {2841, 2841, 0, 0}; // 5682: 0.88 · 5682 > 5000
                      s.cur.typicalVolume = 5000;
                  },
                  0, kNone},
                 {"higher previous candle and volume need a pair above 120",
                  [](Scenario& s) {
                      s.prev.open = 1501; // 1501 + 1490 > 2 · 1495
                      s.prev.main = {2501, 2500, 0, 0};
                  },
                  0, kNone},
                 {"... which 121 passes",
                  [](Scenario& s) {
                      s.prev.open = 1501;
                      s.prev.main = {2501, 2500, 0, 0};
                      s.prev.value = 51.0;
                  },
                  1, kLong},
                 {"long on the slot before: sets long, shows nothing", [](Scenario& s) { s.prev.signal = 1; },
                  1, kNone},
                 {"slot 22 is never marked", [](Scenario& s) { s.n = 22; }, 0, kNone},
                 {"gap 801 passes",
                  [](Scenario& s) {
                      s.cur.main = {3000, 500, 2700, 1000}; // net 800, retail net −1
                      s.cur.retail = {0, 1, 0, 0};
                  },
                  1, kLong},
                 {"gap 800 does not",
                  [](Scenario& s) {
                      s.cur.main = {3000, 500, 2701, 1000}; // net 799, retail net −1
                      s.cur.retail = {0, 1, 0, 0};
                  },
                  0, kNone},
             });
}

TEST(FifteenMinuteDivergingLongShort, FirstSlotsOfASession)
{
    Scenario s = DivergingLong();
    s.n = 9; // rr = 1200 / 3000 = 0.4 and D 70 > 62
    s.prev.value = 0.0;
    RunCases(ChartKind::FifteenMinute, s,
             {
                 {"slot 9 fires on its own terms", kSame, 1, kLong},
                 {"slot 9 with D 62", [](Scenario& x) { x.cur.value = 62.0; }, 0, kNone},
                 {"slot 10 needs the pair above 100", [](Scenario& x) { x.n = 10; }, 0, kNone},
                 {"slot 10 with the pair 110",
                  [](Scenario& x) {
                      x.n = 10;
                      x.prev.value = 40.0;
                  },
                  1, kLong},
             });
}

TEST(FifteenMinuteDivergingLongShort, Short)
{
    RunCases(ChartKind::FifteenMinute, DivergingShort(),
             {
                 {"fires", kSame, -1, kShort},
                 {"blended value at the threshold", [](Scenario& s) { s.cur.blended = 35.0; }, 0, kNone},
                 {"slot value 44", [](Scenario& s) { s.cur.value = 44.0; }, 0, kNone},
                 {"short open is the lowest count",
                  [](Scenario& s) {
                      s.cur.main = {1500, 2000, 1400, 1500};
                  },
                  0, kNone},
                 {"high under the upper band", [](Scenario& s) { s.cur.upper = 1531; }, 0, kNone},
                 {"eye is not lime", [](Scenario& s) { s.cur.eye = 0; }, 0, kNone},
                 {"short on the slot before: sets short, shows nothing",
                  [](Scenario& s) { s.prev.signal = -1; }, -1, kNone},
             });
}

TEST(FifteenMinuteDivergingLongShort, FirstSlotFromAReply)
{
    // Fifteen-minute slot 1, seed mean 1500; the close 1485 gives σ 10, bands 1480 / 1520. Main
    // force buying 3000 against retail selling: D 95, a yellow eye on the rising body, F about
    // 89.6. The first slot needs retail against main above 0.2 (two decimals): 616 / 3000 rounds
    // to 0.21, 615 / 3000 = 0.205 rounds (to even) to 0.2.
    const QString seed = BandSeedAround1500();
    auto analyse = [&](int retailShortOpen) {
        return Analyse(ReplyBuilder()
                           .seed(seed)
                           .div(QStringLiteral("2000,10"))
                           .counts(1, {3000, 500, 500, 1000}, {200, 508, retailShortOpen, 200})
                           .prices(1, 1480, 1485, 1486, 1478),
                       ChartKind::FifteenMinute);
    };
    const ChartAnalysis fires = analyse(508); // retail net −616
    ASSERT_TRUE(fires.complete()) << fires.fault.toStdString();
    EXPECT_EQ(fires.table[1].upperBand, 1520);
    EXPECT_EQ(fires.slot(1).eye, 1);
    EXPECT_EQ(fires.slot(1).signal, 1);
    EXPECT_TRUE(fires.slot(1).marks.has(Mark::Long));
    const ChartAnalysis misses = analyse(507); // retail net −615
    EXPECT_EQ(misses.slot(1).eye, 1);
    EXPECT_EQ(misses.slot(1).signal, 0);
    EXPECT_FALSE(misses.slot(1).marks.has(Mark::Long));
}

TEST(FifteenMinuteAgreeingLongShort, WithoutDivergence)
{
    Scenario s;
    s.prev = SlotSetup{{2000, 1000, 500, 500}, {0, 0, 0, 0}, 1500, 1490, 1502, 1488, 40.0, 50.0};
    // Net 3000 and retail net 600 pull the same way; close on the lower band.
    s.cur = SlotSetup{{3000, 500, 500, 1000}, {1000, 200, 200, 0}, 1490, 1480, 1491, 1470, 70.0, 69.0};
    RunCases(ChartKind::FifteenMinute, s,
             {
                 {"fires", kSame, 1, kLong},
                 {"blended value at threshold + 3", [](Scenario& x) { x.cur.blended = 68.0; }, 0, kNone},
                 {"close above the lower band", [](Scenario& x) { x.cur.lower = 1479; }, 0, kNone},
                 {"pair of values 100", [](Scenario& x) { x.prev.value = 30.0; }, 0, kNone},
                 {"short on the slot before", [](Scenario& x) { x.prev.signal = -1; }, 0, kNone},
                 {"eye on the slot before", [](Scenario& x) { x.prev.eye = 1; }, 0, kNone},
                 {"eye two slots before", [](Scenario& x) { x.prev2.eye = -1; }, 0, kNone},
                 {"volume at half of the previous",
                  [](Scenario& x) {
                      x.prev.main = {5000, 5000, 0, 0};
                  },
                  0, kNone},
             });

    Scenario shortSide;
    shortSide.prev = SlotSetup{{500, 1000, 2000, 500}, {0, 0, 0, 0}, 1500, 1510, 1512, 1498, 60.0, 50.0};
    shortSide.cur =
        SlotSetup{{500, 1000, 3000, 500}, {0, 200, 1000, 200}, 1510, 1520, 1530, 1509, 30.0, 31.0};
    RunCases(ChartKind::FifteenMinute, shortSide,
             {
                 {"short fires", kSame, -1, kShort},
                 {"short at threshold − 3", [](Scenario& x) { x.cur.blended = 32.0; }, 0, kNone},
             });
}

TEST(FifteenMinuteAgreeingLongShort, FirstSlotsShowAMarkWithoutSettingADirection)
{
    Scenario s;
    s.n = 1;
    // Volume 5000 > 2 · 2000; the whole candle under the lower band.
    s.cur = SlotSetup{{3000, 500, 500, 1000}, {1000, 200, 200, 0}, 1470, 1475, 1478, 1465, 70.0, 70.0};
    RunCases(ChartKind::FifteenMinute, s,
             {
                 {"shows 多", kSame, 0, kLong},
                 {"high above the lower band", [](Scenario& x) { x.cur.high = 1481; }, 0, kNone},
                 {"volume at twice the typical", [](Scenario& x) { x.cur.typicalVolume = 2500; }, 0, kNone},
             });
}

TEST(FifteenMinuteAgreeingLongShort, FirstSlotFromAReplyDrawsTheMarkInsteadOfTheLabels)
{
    // Seed mean 1500 (1500 and eleven pairs 1490 / 1510); slot 1's close 1470 replaces the 1500:
    // σ = Round(√((900 + 2200) / 23)) = 12, bands 1476 and 1524. Main force and retail both buy
    // (D = 80, volume 6000 over twice the typical 2000), the close scores S = 91.67 and the
    // blended value is 84.08. The candle's high on the lower band shows 多; one above it does not.
    const QString seed = BandSeedAround1500();
    auto reply = [&](int high) {
        return ReplyBuilder()
            .seed(seed)
            .div(QStringLiteral("2000,10"))
            .counts(1, {4000, 500, 500, 1000}, {500, 100, 100, 0})
            .prices(1, 1474, 1470, high, 1469)
            .run(ChartKind::FifteenMinute);
    };
    const ChartResult fires = reply(1476);
    ASSERT_TRUE(fires.complete()) << fires.fault.toStdString();
    EXPECT_EQ(fires.table[1].lowerBand, 1476);
    EXPECT_DOUBLE_EQ(fires.table[1].slotValue, 80.0);
    EXPECT_NEAR(fires.slot(1).blendedValue, 84.08, 0.005);
    EXPECT_TRUE(fires.slot(1).marks.has(Mark::Long));
    EXPECT_EQ(fires.slot(1).signal, 0);
    // The mark replaces the labels of the chart's highest high and lowest low.
    EXPECT_TRUE(TextsOfSlot(fires, 1).contains(QStringLiteral("多1469")));
    EXPECT_FALSE(TextsOfSlot(fires, 1).contains(QStringLiteral("1476")));
    EXPECT_FALSE(TextsOfSlot(fires, 1).contains(QStringLiteral("1469")));

    const ChartResult misses = reply(1477);
    EXPECT_FALSE(misses.slot(1).marks.has(Mark::Long));
    EXPECT_FALSE(TextsOfSlot(misses, 1).contains(QStringLiteral("多1469")));
    EXPECT_TRUE(TextsOfSlot(misses, 1).contains(QStringLiteral("1477")));
    EXPECT_TRUE(TextsOfSlot(misses, 1).contains(QStringLiteral("1469")));
}

TEST(DayDivergingLongShort, DayChartWithDivergence)
{
    Scenario s;
    s.n = 5;
    // Bands 1440..1560: thirds at 1480 and 1520.
    s.prev = SlotSetup{{1000, 1000, 1000, 1000}, {0, 0, 0, 0}, 1480, 1475, 1482, 1470};
    s.cur =
        SlotSetup{{20000, 3000, 3000, 10000}, {1000, 2000, 2000, 1000}, 1460, 1470, 1472, 1455, 60.0, 68.0};
    for (SlotSetup* setup : {&s.prev, &s.cur}) {
        setup->upper = 1560;
        setup->lower = 1440;
    }
    RunCases(ChartKind::TwentyThreeDay, s,
             {
                 {"fires", kSame, 1, kLong},
                 {"blended just under 68", [](Scenario& x) { x.cur.blended = 67.99; }, 0, kNone},
                 {"close on the lower third", [](Scenario& x) { x.cur.close = 1480; }, 0, kNone},
                 {"previous close on the lower third", [](Scenario& x) { x.prev.close = 1480; }, 0, kNone},
                 {"volume 30000",
                  [](Scenario& x) {
                      x.cur.main = {16000, 2000, 2000, 10000};
                  },
                  0, kNone},
                 {"long before and previous close above the middle", [](Scenario& x) { x.prev.signal = 1; },
                  1, kLong},
                 {"long before and previous close on the middle",
                  [](Scenario& x) {
                      x.prev.signal = 1;
                      x.prev.close = 1463;
                  },
                  1, kNone},
                 {"slot 1 sets but never shows", [](Scenario& x) { x.n = 1; }, 1, kNone},
             });
}

TEST(DayDivergingLongShort, FromAReply)
{
    // Day chart, seed mean 1500. Slot 1 (quiet) closes 1460; slot 2's mean is then
    // Round(34460 / 23) = 1498 and with its close 1465 σ = 14: bands 1470 / 1526, lower third
    // 1489. Slot 2: main force buying 18001 against retail selling 2000 (divergence), D 95,
    // F about 92, both closes under the lower third: 多 under slot 2. A volume of exactly 30000
    // is not enough.
    const QString seed = BandSeedAround1500();
    auto analyse = [&](int longOpen) {
        return Analyse(ReplyBuilder()
                           .seed(seed)
                           .counts(1, {100, 100, 100, 100})
                           .prices(1, 1462, 1460, 1463, 1459)
                           .counts(2, {longOpen, 3000, 3000, 4000}, {0, 1000, 1000, 0})
                           .prices(2, 1470, 1465, 1472, 1463),
                       ChartKind::TwentyThreeDay);
    };
    const ChartAnalysis fires = analyse(20001);
    ASSERT_TRUE(fires.complete()) << fires.fault.toStdString();
    EXPECT_EQ(fires.table[2].bandMean, 1498);
    EXPECT_EQ(fires.table[2].lowerBand, 1470);
    EXPECT_EQ(fires.slot(2).signal, 1);
    EXPECT_TRUE(fires.slot(2).marks.has(Mark::Long));
    const ChartAnalysis misses = analyse(20000);
    EXPECT_EQ(misses.slot(2).signal, 0);
    EXPECT_FALSE(misses.slot(2).marks.has(Mark::Long));
}

TEST(DayAgreeingLongShort, DayChartWithoutDivergence)
{
    Scenario s;
    s.n = 5;
    // Bands 1440..1560, margin max(21, 24) = 24: LBx 1416, (LB + LBx) / 2 = 1428.
    s.cur = SlotSetup{{20000, 3000, 3000, 10000}, {3000, 1000, 1000, 0}, 1450, 1430, 1452, 1420, 60.0, 65.0};
    s.cur.upper = 1560;
    s.cur.lower = 1440;
    RunCases(ChartKind::TwentyThreeDay, s,
             {
                 {"fires", kSame, 1, kLong},
                 {"blended under 65", [](Scenario& x) { x.cur.blended = 64.99; }, 0, kNone},
                 {"close above the lower band: sets long, no mark",
                  [](Scenario& x) {
                      x.cur.open = 1460; // pOC −1.3, middle (1462 + 1416) / 2 = 1439
                      x.cur.close = 1441;
                      x.cur.high = 1462;
                      x.cur.low = 1416;
                  },
                  1, kNone},
                 {"middle on the lower band", [](Scenario& x) { x.cur.lower = 1436; }, 0, kNone},
                 {"gap 2500",
                  [](Scenario& x) {
                      x.cur.main = {2500, 0, 0, 0};
                      x.cur.retail = {0, 0, 0, 0};
                  },
                  0, kNone},
             });
}

TEST(DayAgreeingLongShort, FromAReply)
{
    // Day chart, seed mean 1500. Slot 1 opens 1470 and closes 1455 (−1.02 %): σ 14, bands 1472
    // and 1528, margin 21; the candle's middle 1458 is under the lower band, its range
    // 27 / 1445 = 1.87 %, D 95 and F about 96: a 多 under the candle. Closing at 1456 (−0.95 %)
    // is not a fall of more than 1 % and sets nothing.
    const QString seed = BandSeedAround1500();
    auto analyse = [&](int close) {
        return Analyse(ReplyBuilder()
                           .seed(seed)
                           .counts(1, {30000, 3000, 3000, 10000}, {3000, 1000, 1000, 0})
                           .prices(1, 1470, close, 1472, 1445),
                       ChartKind::TwentyThreeDay);
    };
    const ChartAnalysis fires = analyse(1455);
    ASSERT_TRUE(fires.complete()) << fires.fault.toStdString();
    EXPECT_EQ(fires.table[1].lowerBand, 1472);
    EXPECT_EQ(fires.slot(1).signal, 1);
    EXPECT_TRUE(fires.slot(1).marks.has(Mark::Long));
    const ChartAnalysis misses = analyse(1456);
    EXPECT_EQ(misses.slot(1).signal, 0);
    EXPECT_FALSE(misses.slot(1).marks.has(Mark::Long));
}

namespace {

// Without long/short alerts the glyph is left out, but the price stays where the mark goes.
struct DrawCase
{
    const char* name;
    Mark mark;
    bool alertsOn;
    QString text;
    QRgb colour;
    int price;   // the text's top is this price's height
    int belowIt; // and so many pixels lower
};

std::vector<DrawCase> LongShortTextRows()
{
    return {
        {"long", Mark::Long, true, QStringLiteral("多1480"), colour::red, 1480, 1},
        {"short", Mark::Short, true, QStringLiteral("空1510"), colour::green, 1510, -16},
        {"long, alerts off", Mark::Long, false, QStringLiteral("1480"), colour::red, 1480, 1},
        {"short, alerts off", Mark::Short, false, QStringLiteral("1510"), colour::green, 1510, -16},
    };
}

class LongShortText : public ::testing::TestWithParam<DrawCase>
{
};

} // namespace

TEST_P(LongShortText, LongUnderTheLowInRedShortOverTheHighInGreen)
{
    const DrawCase& c = GetParam();
    const MarkFixture geometry(ChartKind::FifteenMinute);
    AnalysisSettings settings;
    settings.longShortAlertsOn = c.alertsOn;
    MarkFixture f(ChartKind::FifteenMinute, settings);
    f.slot(5, SlotSetup{{1, 1, 1, 1}, {}, 1500, 1490, 1510, 1480}).marks(5, {c.mark}).extremes(1510, 1480);
    const DisplayList list = f.draw();
    // The mark stands in for the high and low labels.
    EXPECT_EQ(TextsOfSlot(list, 5), QStringList() << QStringLiteral("开 1500") << c.text);
    const auto found = FindText(list, 5, c.text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pen, c.colour);
    EXPECT_EQ(found[0].x1, ChartGeometry::slotX(5) - 5);
    EXPECT_EQ(found[0].y1, geometry.priceY(c.price) + c.belowIt);
}

INSTANTIATE_TEST_SUITE_P(LongShortDrawing, LongShortText, ::testing::ValuesIn(LongShortTextRows()),
                         orvandel::test::CaseName());

TEST(LongShortDrawing, AMarkDecidedWithTheAlertsOffShowsItsPriceOnly)
{
    // From the rules to the drawing.
    Scenario s = DivergingLong();
    s.settings.longShortAlertsOn = false;
    MarkFixture f = Build(ChartKind::FifteenMinute, s);
    const LongShortDecision d = f.longShort(s.n);
    EXPECT_EQ(d.signal, 1);
    f.marks(s.n, d.marks);
    const QStringList texts = TextsOfSlot(f.draw(), s.n);
    EXPECT_TRUE(texts.contains(QStringLiteral("1470")));
    EXPECT_FALSE(texts.contains(QStringLiteral("多1470")));
}

TEST(SlotLabels, HighestHighLowestLowAndTheCloseArrow)
{
    const SlotSetup candle{{1, 1, 1, 1}, {}, 1500, 1490, 1510, 1480};
    const QString base = QStringLiteral("开 1500");

    // The slot holds the chart's highest high and lowest low: both are labelled in black.
    MarkFixture plain(ChartKind::FifteenMinute);
    plain.slot(5, candle).extremes(1510, 1480);
    const DisplayList plainList = plain.draw();
    EXPECT_EQ(TextsOfSlot(plainList, 5), QStringList()
                                             << base << QStringLiteral("1510") << QStringLiteral("1480"));
    for (const QString& label : {QStringLiteral("1510"), QStringLiteral("1480")}) {
        const auto found = FindText(plainList, 5, label);
        ASSERT_EQ(found.size(), 1u) << label.toStdString();
        EXPECT_EQ(found[0].pen, colour::black) << label.toStdString();
    }

    // A 多 on the slot takes the place of both labels.
    MarkFixture marked(ChartKind::FifteenMinute);
    marked.slot(5, candle).extremes(1510, 1480).marks(5, {Mark::Long});
    EXPECT_EQ(TextsOfSlot(marked.draw(), 5), QStringList() << base << QStringLiteral("多1480"));

    // Neither the highest high nor the lowest low, and the next slot has no volume: the close arrow.
    MarkFixture arrow(ChartKind::FifteenMinute);
    arrow.slot(5, candle).extremes(1600, 1400);
    const DisplayList arrowList = arrow.draw();
    ASSERT_EQ(TextsOfSlot(arrowList, 5), QStringList() << base << QStringLiteral("←1490"));
    const auto found = FindText(arrowList, 5, QStringLiteral("←1490"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].x1, ChartGeometry::slotX(5) + 7);
    EXPECT_EQ(found[0].y1, arrow.priceY(1490) - 8);
}
