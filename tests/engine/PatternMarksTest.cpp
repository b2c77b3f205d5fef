// Needle, breakout, turning point, star and balance marks: each fires and just misses; then where
// the drawing puts each glyph and in which colour.

#include "MarkFixture.h"

#include "engine/drawing/Colours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orvandel::engine;
using namespace orvandel::engine::test;

namespace {

struct Scenario
{
    ChartKind kind = ChartKind::FifteenMinute;
    int n = 5;
    SlotSetup prev2, prev, cur;
};

struct Case
{
    const char* name;
    std::function<void(Scenario&)> change;
    MarkSet marks; // the pattern marks decided for the slot
};

MarkFixture Build(const Scenario& s)
{
    MarkFixture f(s.kind);
    if (s.n > 2)
        f.slot(s.n - 2, s.prev2);
    if (s.n > 1)
        f.slot(s.n - 1, s.prev);
    f.slot(s.n, s.cur);
    return f;
}

MarkSet Patterns(const Scenario& s)
{
    return Build(s).patterns(s.n);
}

void RunCases(const Scenario& base, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        Scenario s = base;
        c.change(s);
        EXPECT_EQ(Patterns(s), c.marks) << c.name;
    }
}

const auto kSame = [](Scenario&) {};
const MarkSet kNone;

} // namespace

TEST(NeedleMark, UpperAndLower)
{
    Scenario upper;
    upper.cur = SlotSetup{{1, 1, 1, 1}, {}, 1500, 1501, 1530, 1499}; // K 0.9, pHL 2.07
    const MarkSet top{Mark::NeedleTop};
    RunCases(upper,
             {
                 {"upper needle", kSame, top},
                 {"high on the upper band", [](Scenario& s) { s.cur.upper = 1530; }, kNone},
                 {"blended at the threshold", [](Scenario& s) { s.cur.blended = 65.0; }, kNone},
                 {"yellow eye", [](Scenario& s) { s.cur.eye = 1; }, kNone},
                 {"yellow eye on the slot before", [](Scenario& s) { s.prev.eye = 1; }, kNone},
                 {"slot 9 is never tested", [](Scenario& s) { s.n = 9; }, kNone},
                 {"slot 1 is never tested", [](Scenario& s) { s.n = 1; }, kNone},
                 {"not on the day chart", [](Scenario& s) { s.kind = ChartKind::TwentyThreeDay; }, kNone},
             });

    Scenario lower;
    lower.cur = SlotSetup{{1, 1, 1, 1}, {}, 1500, 1499, 1501, 1470}; // K −0.9
    RunCases(lower, {
                        {"lower needle", kSame, {Mark::NeedleBottom}},
                        {"low on the lower band", [](Scenario& s) { s.cur.lower = 1470; }, kNone},
                        {"lime eye", [](Scenario& s) { s.cur.eye = -1; }, kNone},
                    });
}

TEST(NeedleMark, FromAReply)
{
    // Seed mean 1500 (1500 and eleven pairs 1490 / 1510). Slot 5's close 1501 replaces the 1500:
    // σ = Round(√((1 + 22 · 100) / 23)) = 10, so the bands are 1480 and 1520. A high of 1530
    // pokes through the upper band with a long upper shadow; a high of 1520 only reaches it.
    const QString seed = BandSeedAround1500();
    auto analyse = [&](int high) {
        return Analyse(ReplyBuilder()
                           .seed(seed)
                           .div(QStringLiteral("1000,10"))
                           .counts(5, {10, 0, 0, 0})
                           .prices(5, 1500, 1501, high, 1499),
                       ChartKind::FifteenMinute);
    };
    const ChartAnalysis fires = analyse(1530);
    ASSERT_TRUE(fires.complete()) << fires.fault.toStdString();
    EXPECT_EQ(fires.table[5].upperBand, 1520);
    EXPECT_EQ(fires.table[5].lowerBand, 1480);
    EXPECT_TRUE(fires.slot(5).marks.has(Mark::NeedleTop));
    EXPECT_FALSE(analyse(1520).slot(5).marks.has(Mark::NeedleTop));
}

TEST(BreakoutMark, UpAndDown)
{
    Scenario up;
    // V 5000 = 2.5 · 2000, pOC 0.67, middle 1495 under UB3 1507, K 0.
    up.cur = SlotSetup{{3000, 500, 500, 1000}, {}, 1490, 1500, 1501, 1489, 70.0, 50.0};
    RunCases(up,
             {
                 {"upward breakout", kSame, {Mark::BreakoutUp}},
                 {"volume under 2.5 times typical", [](Scenario& s) { s.cur.typicalVolume = 2001; }, kNone},
                 {"close at 1.002 times the upper band", [](Scenario& s) { s.cur.upper = 1497; }, kNone},
                 {"slot value 60", [](Scenario& s) { s.cur.value = 60.0; }, kNone},
                 {"short open strictly largest",
                  [](Scenario& s) {
                      s.cur.main = {500, 500, 3000, 1000};
                  },
                  kNone},
                 {"lime eye", [](Scenario& s) { s.cur.eye = -1; }, kNone},
                 {"close far above the upper band",
                  [](Scenario& s) {
                      s.cur.close = 1530;
                      s.cur.high = 1531;
                  },
                  kNone},
             });

    Scenario down;
    down.cur = SlotSetup{{500, 1000, 3000, 500}, {}, 1510, 1500, 1511, 1499, 30.0, 50.0};
    RunCases(down, {
                       {"downward breakout", kSame, {Mark::BreakoutDown}},
                       {"slot value 40", [](Scenario& s) { s.cur.value = 40.0; }, kNone},
                   });
}

namespace {

// Three rising slots closing at or above their upper bands, the last one with the main force
// turning to sell (net −1000, volume 4000, against net 0 before).
Scenario Top()
{
    Scenario s;
    s.prev2 = SlotSetup{{1500, 0, 1500, 0}, {}, 1500, 1520, 1521, 1499, 50.0, 50.0, 1500, 1520, 1480};
    s.prev = SlotSetup{{1500, 0, 1500, 0}, {}, 1520, 1530, 1531, 1519, 55.0, 50.0, 1505, 1525, 1485};
    s.cur = SlotSetup{{500, 500, 2000, 1000}, {}, 1530, 1535, 1540, 1528, 50.0, 50.0, 1510, 1532, 1490};
    return s;
}

} // namespace

TEST(TurningPointMark, TopAndBottom)
{
    const MarkSet top{Mark::TurningTop};
    RunCases(Top(),
             {
                 {"top", kSame, top},
                 // Net −200 of volume 4000 reaches −0.05 · MV; retail net −1 takes Trunc(−1.5) = −1 off.
                 {"x1 − x2 at −0.05 · MV fires",
                  [](Scenario& s) {
                      s.cur.main = {900, 500, 1600, 1000};
                  },
                  top},
                 {"x1 − x2 just above",
                  [](Scenario& s) {
                      s.cur.main = {900, 500, 1600, 1000};
                      s.cur.retail = {0, 1, 0, 0};
                  },
                  kNone},
                 {"previous close on its upper band", [](Scenario& s) { s.prev.close = 1525; }, kNone},
                 {"slot value 60", [](Scenario& s) { s.cur.value = 60.0; }, kNone},
                 {"volume at 2.5 times typical", [](Scenario& s) { s.cur.typicalVolume = 1600; }, kNone},
                 {"two slots before did not rise", [](Scenario& s) { s.prev2.close = 1500; }, kNone},
                 {"value rising and open under the band", [](Scenario& s) { s.cur.value = 56.0; }, kNone},
                 {"... open on the band instead",
                  [](Scenario& s) {
                      s.cur.value = 56.0;
                      s.cur.upper = 1530;
                      s.cur.open = 1530;
                  },
                  top},
                 {"slot 2 never turns", [](Scenario& s) { s.n = 2; }, kNone},
                 // The day chart shows turning points too (and only those of the pattern marks).
                 {"on the day chart", [](Scenario& s) { s.kind = ChartKind::TwentyThreeDay; }, top},
             });
    EXPECT_EQ(TurningPointTest(Build(Top()).analysis().table, 5), -1);

    // Mirror image: a bottom under the lower bands with the main force turning to buy.
    Scenario bottom;
    bottom.prev2 = SlotSetup{{1500, 0, 1500, 0}, {}, 1500, 1480, 1501, 1479, 50.0, 50.0, 1500, 1520, 1480};
    bottom.prev = SlotSetup{{1500, 0, 1500, 0}, {}, 1480, 1470, 1481, 1469, 45.0, 50.0, 1495, 1515, 1475};
    bottom.cur = SlotSetup{{2000, 1000, 500, 500}, {}, 1470, 1465, 1472, 1460, 50.0, 50.0, 1490, 1510, 1470};
    EXPECT_EQ(TurningPointTest(Build(bottom).analysis().table, 5), 1);
    EXPECT_EQ(Patterns(bottom), MarkSet{Mark::TurningBottom});
}

TEST(StarMark, LongAndShort)
{
    Scenario s;
    s.prev = SlotSetup{{1000, 0, 0, 0}};
    // Close on the lower band, main net 3000 against retail −100, long open the largest.
    s.cur = SlotSetup{{3000, 500, 500, 1000}, {0, 100, 0, 0}, 1485, 1480, 1486, 1478, 60.0, 50.0};
    RunCases(s, {
                    {"long star", kSame, {Mark::StarLong}},
                    {"slot value 54", [](Scenario& x) { x.cur.value = 54.0; }, kNone},
                    {"retail with the main force",
                     [](Scenario& x) {
                         x.cur.retail = {100, 0, 0, 0};
                     },
                     kNone},
                    {"main net not above the previous",
                     [](Scenario& x) {
                         x.prev.main = {3000, 0, 0, 0};
                     },
                     kNone},
                    {"close above the lower band", [](Scenario& x) { x.cur.lower = 1479; }, kNone},
                    {"slot 1 has no star", [](Scenario& x) { x.n = 1; }, kNone},
                });

    Scenario shortStar;
    shortStar.prev = SlotSetup{{0, 0, 1000, 0}};
    shortStar.cur = SlotSetup{{500, 1000, 3000, 500}, {100, 0, 0, 0}, 1515, 1520, 1522, 1514, 40.0, 50.0};
    RunCases(shortStar, {
                            {"short star", kSame, {Mark::StarShort}},
                            {"slot value 46", [](Scenario& x) { x.cur.value = 46.0; }, kNone},
                        });
}

TEST(BalanceMark, NearlyEqualCounts)
{
    MarkFixture table(ChartKind::FifteenMinute);
    table.slot(3, SlotSetup{{300, 310, 305, 295}});
    EXPECT_TRUE(BalanceTest(table.analysis().table, 3)); // m 302, net −20, sd 5
    table.slot(3, SlotSetup{{300, 330, 305, 295}});
    EXPECT_FALSE(BalanceTest(table.analysis().table, 3)); // net −40 is 0.13 of m
    table.slot(3, SlotSetup{{200, 200, 200, 200}});
    EXPECT_FALSE(BalanceTest(table.analysis().table, 3)); // m 200 is not above 200
    table.slot(3, SlotSetup{{400, 360, 400, 360}});
    EXPECT_TRUE(BalanceTest(table.analysis().table, 3)); // sd 20 of 380
    table.slot(3, SlotSetup{{440, 320, 440, 320}});
    EXPECT_FALSE(BalanceTest(table.analysis().table, 3)); // sd 60 of 380

    // The same counts on a slot with a candle: the balance mark alone.
    Scenario s;
    s.cur = SlotSetup{{300, 310, 305, 295}, {}, 1500, 1505, 1506, 1499};
    EXPECT_EQ(Patterns(s), MarkSet{Mark::Balance});
}

TEST(BalanceMark, BesideANeedleAndAStar)
{
    // Upper needle: K = (1550 + 1519 − 1521 − 1520) / 31 = 0.9. Short star: close on the upper
    // band, short open the largest count, net −30 below the previous 0, retail +10. Balance:
    // m 307, net −30, sd 8.
    Scenario s;
    s.cur = SlotSetup{{300, 310, 320, 300}, {10, 0, 0, 0}, 1520, 1521, 1550, 1519, 40.0, 50.0};
    EXPECT_EQ(Patterns(s), (MarkSet{Mark::NeedleTop, Mark::StarShort, Mark::Balance}));
}

TEST(BalanceMark, FromAReply)
{
    // The same counts through a whole reply: the fifteen-minute chart marks the balance, the day
    // chart never does.
    ReplyBuilder reply;
    reply.counts(4, {300, 310, 305, 295}).prices(4, 1500, 1505, 1506, 1499);
    reply.counts(5, {300, 330, 305, 295}).prices(5, 1505, 1505, 1506, 1504);
    const ChartAnalysis quarter = Analyse(reply, ChartKind::FifteenMinute);
    ASSERT_TRUE(quarter.complete()) << quarter.fault.toStdString();
    EXPECT_TRUE(quarter.slot(4).marks.has(Mark::Balance));
    EXPECT_FALSE(quarter.slot(5).marks.has(Mark::Balance));
    const ChartAnalysis day = Analyse(reply, ChartKind::TwentyThreeDay);
    ASSERT_TRUE(day.complete()) << day.fault.toStdString();
    EXPECT_FALSE(day.slot(4).marks.has(Mark::Balance));
}

namespace {

// One candle (open 1500, close 1505, high 1530, low 1490) carrying one mark at a time.
const SlotSetup kCandle{{1, 1, 1, 1}, {}, 1500, 1505, 1530, 1490};

// Each case is named after its mark.
struct ByMark
{
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return MarkName(info.param.mark);
    }
};

// The glyphs sit beside the middle of the candle's range, the balance glyph just over the body.
enum class Anchor
{
    Middle,
    BodyTop
};

struct GlyphCase
{
    Mark mark;
    QString text;
    QRgb colour;
    int dx;
    Anchor anchor;
    int dy;
};

std::vector<GlyphCase> GlyphRows()
{
    return {
        {Mark::NeedleTop, QStringLiteral("针"), colour::green, -15, Anchor::Middle, -14},
        {Mark::NeedleBottom, QStringLiteral("针"), colour::red, -15, Anchor::Middle, 14},
        {Mark::BreakoutUp, QStringLiteral("突"), colour::red, 9, Anchor::Middle, 0},
        {Mark::BreakoutDown, QStringLiteral("突"), colour::green, 9, Anchor::Middle, -3},
        {Mark::StarLong, QStringLiteral("★"), colour::red, 8, Anchor::Middle, -3},
        {Mark::StarShort, QStringLiteral("★"), colour::green, -17, Anchor::Middle, -3},
        {Mark::Balance, QStringLiteral("≡"), colour::black, 7, Anchor::BodyTop, -2},
    };
}

class Glyph : public ::testing::TestWithParam<GlyphCase>
{
};

// Turning points: a dome over the high, a bowl under the low.
struct TurnCase
{
    Mark mark;
    std::int32_t price;
    int direction;
    QRgb pen;
    QRgb brush;
};

std::vector<TurnCase> TurnRows()
{
    return {
        {Mark::TurningTop, 1530, -1, colour::green, colour::lime},
        {Mark::TurningBottom, 1490, 1, colour::red, colour::yellow},
    };
}

class TurningPoint : public ::testing::TestWithParam<TurnCase>
{
};

} // namespace

TEST_P(Glyph, GoesBesideTheCandle)
{
    const GlyphCase& c = GetParam();
    const int X = ChartGeometry::slotX(5);
    MarkFixture f(ChartKind::FifteenMinute);
    f.slot(5, kCandle).marks(5, {c.mark});
    const int yMid = (f.priceY(1490) + f.priceY(1530)) / 2;
    const int y = c.anchor == Anchor::Middle ? yMid : f.priceY(1505);
    const auto found = FindText(f.draw(), 5, c.text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].pen, c.colour);
    EXPECT_EQ(found[0].x1, X + c.dx);
    EXPECT_EQ(found[0].y1, y + c.dy);
}

INSTANTIATE_TEST_SUITE_P(PatternDrawing, Glyph, ::testing::ValuesIn(GlyphRows()), ByMark());

TEST_P(TurningPoint, GoesOverTheHighOrUnderTheLow)
{
    const TurnCase& c = GetParam();
    const int X = ChartGeometry::slotX(5);
    MarkFixture f(ChartKind::FifteenMinute);
    f.slot(5, kCandle).marks(5, {c.mark});
    const auto shapes = Find(f.draw(), Primitive::Kind::HalfEllipse, 5);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].direction, c.direction);
    EXPECT_EQ(shapes[0].pen, c.pen);
    EXPECT_EQ(shapes[0].brush, c.brush);
    EXPECT_EQ(shapes[0].role, ShapeRole::TurningPoint);
    const int y = f.priceY(c.price);
    EXPECT_EQ(shapes[0].x1, X - 9);
    EXPECT_EQ(shapes[0].y1, y - 5);
    EXPECT_EQ(shapes[0].x2, X + 9);
    EXPECT_EQ(shapes[0].y2, y + 5);
}

INSTANTIATE_TEST_SUITE_P(PatternDrawing, TurningPoint, ::testing::ValuesIn(TurnRows()), ByMark());

TEST(PatternDrawing, BalanceTakesTheColourOfTheSlotsLastText)
{
    // The needle, star and balance marks the rules decide for one slot (see BesideANeedleAndAStar):
    // ≡ comes last and takes the star's green.
    Scenario s;
    s.cur = SlotSetup{{300, 310, 320, 300}, {10, 0, 0, 0}, 1520, 1521, 1550, 1519, 40.0, 50.0};
    MarkFixture f = Build(s);
    f.marks(5, f.patterns(5));
    const DisplayList list = f.draw();
    const auto needle = FindText(list, 5, QStringLiteral("针"));
    const auto star = FindText(list, 5, QStringLiteral("★"));
    const auto balance = FindText(list, 5, QStringLiteral("≡"));
    ASSERT_EQ(needle.size(), 1u);
    ASSERT_EQ(star.size(), 1u);
    ASSERT_EQ(balance.size(), 1u);
    const QStringList texts = TextsOfSlot(list, 5);
    EXPECT_LT(texts.indexOf(QStringLiteral("针")), texts.indexOf(QStringLiteral("★")));
    EXPECT_EQ(texts.last(), QStringLiteral("≡"));
    EXPECT_EQ(star[0].pen, colour::green);
    EXPECT_EQ(balance[0].pen, colour::green);

    // A red glyph before it makes it red.
    MarkFixture red(ChartKind::FifteenMinute);
    red.slot(5, s.cur).marks(5, {Mark::StarLong, Mark::Balance});
    const auto redBalance = FindText(red.draw(), 5, QStringLiteral("≡"));
    ASSERT_EQ(redBalance.size(), 1u);
    EXPECT_EQ(redBalance[0].pen, colour::red);
}
