// Needle, breakout, turning point, star and balance marks: each fires and just misses.

#include "MarkFixture.h"

#include <gtest/gtest.h>

#include <functional>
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
    QStringList texts;
};

MarkFixture RunPatterns(const Scenario& s)
{
    MarkFixture f(s.kind);
    if (s.n > 2)
        f.slot(s.n - 2, s.prev2);
    if (s.n > 1)
        f.slot(s.n - 1, s.prev);
    f.slot(s.n, s.cur);
    f.patterns(s.n);
    return f;
}

void RunCases(const Scenario& base, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        Scenario s = base;
        c.change(s);
        EXPECT_EQ(RunPatterns(s).texts(s.n), c.texts) << c.name;
    }
}

const auto kSame = [](Scenario&) {};

} // namespace

TEST(NeedleMark, UpperAndLower)
{
    Scenario upper;
    upper.cur = SlotSetup{{1, 1, 1, 1}, {}, 1500, 1501, 1530, 1499}; // K 0.9, pHL 2.07
    const QStringList needle{QStringLiteral("针")};
    RunCases(upper, {
                        {"upper needle", kSame, needle},
                        {"high on the upper band", [](Scenario& s) { s.cur.upper = 1530; }, {}},
                        {"blended at the threshold", [](Scenario& s) { s.cur.blended = 65.0; }, {}},
                        {"yellow eye", [](Scenario& s) { s.cur.eye = 1; }, {}},
                        {"yellow eye on the slot before", [](Scenario& s) { s.prev.eye = 1; }, {}},
                        {"slot 9 is never tested", [](Scenario& s) { s.n = 9; }, {}},
                        {"slot 1 is never tested", [](Scenario& s) { s.n = 1; }, {}},
                        {"not on the day chart", [](Scenario& s) { s.kind = ChartKind::TwentyThreeDay; }, {}},
                    });
    const MarkFixture f = RunPatterns(upper);
    const auto texts = Find(f.result(), Primitive::Kind::Text, 5);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].pen, colour::green);
    const int yMid = (f.priceY(1499) + f.priceY(1530)) / 2;
    EXPECT_EQ(texts[0].x1, SlotX(5) - 15);
    EXPECT_EQ(texts[0].y1, yMid - 14);

    Scenario lower;
    lower.cur = SlotSetup{{1, 1, 1, 1}, {}, 1500, 1499, 1501, 1470}; // K −0.9
    RunCases(lower, {
                        {"lower needle", kSame, needle},
                        {"low on the lower band", [](Scenario& s) { s.cur.lower = 1470; }, {}},
                        {"lime eye", [](Scenario& s) { s.cur.eye = -1; }, {}},
                    });
    EXPECT_EQ(Find(RunPatterns(lower).result(), Primitive::Kind::Text, 5)[0].pen, colour::red);
}

TEST(NeedleMark, FromAReply)
{
    // Seed mean 1500 (1500 and eleven pairs 1490 / 1510). Slot 5's close 1501 replaces the 1500:
    // σ = Round(√((1 + 22 · 100) / 23)) = 10, so the bands are 1480 and 1520. A high of 1530
    // pokes through the upper band with a long upper shadow; a high of 1520 only reaches it.
    const QString seed = BandSeedAround1500();
    auto reply = [&](int high) {
        return ReplyBuilder()
            .seed(seed)
            .div(QStringLiteral("1000,10"))
            .counts(5, {10, 0, 0, 0})
            .prices(5, 1500, 1501, high, 1499)
            .run(ChartKind::FifteenMinute);
    };
    const ChartResult fires = reply(1530);
    EXPECT_EQ(fires.table[5].upperBand, 1520);
    EXPECT_EQ(fires.table[5].lowerBand, 1480);
    EXPECT_TRUE(TextsOfSlot(fires, 5).contains(QStringLiteral("针")));
    EXPECT_FALSE(TextsOfSlot(reply(1520), 5).contains(QStringLiteral("针")));
}

TEST(BreakoutMark, UpAndDown)
{
    Scenario up;
    // V 5000 = 2.5 · 2000, pOC 0.67, middle 1495 under UB3 1507, K 0.
    up.cur = SlotSetup{{3000, 500, 500, 1000}, {}, 1490, 1500, 1501, 1489, 70.0, 50.0};
    const QStringList breakout{QStringLiteral("突")};
    RunCases(up, {
                     {"upward breakout", kSame, breakout},
                     {"volume under 2.5 times typical", [](Scenario& s) { s.cur.typicalVolume = 2001; }, {}},
                     {"close at 1.002 times the upper band", [](Scenario& s) { s.cur.upper = 1497; }, {}},
                     {"slot value 60", [](Scenario& s) { s.cur.value = 60.0; }, {}},
                     {"short open strictly largest",
                      [](Scenario& s) {
                          s.cur.main = {500, 500, 3000, 1000};
                      },
                      {}},
                     {"lime eye", [](Scenario& s) { s.cur.eye = -1; }, {}},
                 });
    // A close far above the upper band gives no 突.
    Scenario far = up;
    far.cur.close = 1530;
    far.cur.high = 1531;
    EXPECT_TRUE(RunPatterns(far).texts(5).isEmpty());

    Scenario down;
    down.cur = SlotSetup{{500, 1000, 3000, 500}, {}, 1510, 1500, 1511, 1499, 30.0, 50.0};
    RunCases(down, {
                       {"downward breakout", kSame, breakout},
                       {"slot value 40", [](Scenario& s) { s.cur.value = 40.0; }, {}},
                   });
    const auto texts = Find(RunPatterns(down).result(), Primitive::Kind::Text, 5);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].pen, colour::green);
    EXPECT_EQ(texts[0].x1, SlotX(5) + 9);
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
    Scenario top = Top();
    EXPECT_EQ(TurningPointTest(RunPatterns(top).result().table, 5), -1);
    const MarkFixture f = RunPatterns(top);
    const auto shapes = Find(f.result(), Primitive::Kind::HalfEllipse, 5);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].direction, -1);
    EXPECT_EQ(shapes[0].pen, colour::green);
    EXPECT_EQ(shapes[0].brush, colour::lime);
    const int y = f.priceY(1540);
    EXPECT_EQ(shapes[0].x1, SlotX(5) - 9);
    EXPECT_EQ(shapes[0].y1, y - 5);
    EXPECT_EQ(shapes[0].x2, SlotX(5) + 9);
    EXPECT_EQ(shapes[0].y2, y + 5);

    struct Miss
    {
        const char* name;
        std::function<void(Scenario&)> change;
        int result;
    } cases[] = {
        // Net −200 of volume 4000 reaches −0.05 · MV; retail net −1 takes Trunc(−1.5) = −1 off.
        {"x1 − x2 at −0.05 · MV fires",
         [](Scenario& s) {
             s.cur.main = {900, 500, 1600, 1000};
         },
         -1},
        {"x1 − x2 just above",
         [](Scenario& s) {
             s.cur.main = {900, 500, 1600, 1000};
             s.cur.retail = {0, 1, 0, 0};
         },
         0},
        {"previous close on its upper band", [](Scenario& s) { s.prev.close = 1525; }, 0},
        {"slot value 60", [](Scenario& s) { s.cur.value = 60.0; }, 0},
        {"volume at 2.5 times typical", [](Scenario& s) { s.cur.typicalVolume = 1600; }, 0},
        {"two slots before did not rise", [](Scenario& s) { s.prev2.close = 1500; }, 0},
        {"value rising and open under the band", [](Scenario& s) { s.cur.value = 56.0; }, 0},
        {"... open on the band instead",
         [](Scenario& s) {
             s.cur.value = 56.0;
             s.cur.upper = 1530;
             s.cur.open = 1530;
         },
         -1},
        {"slot 2 never turns", [](Scenario& s) { s.n = 2; }, 0},
    };
    for (const Miss& c : cases) {
        Scenario s = Top();
        c.change(s);
        EXPECT_EQ(TurningPointTest(RunPatterns(s).result().table, s.n), c.result) << c.name;
    }
    // The day chart is tested the same way.
    Scenario day = Top();
    day.kind = ChartKind::TwentyThreeDay;
    EXPECT_EQ(Find(RunPatterns(day).result(), Primitive::Kind::HalfEllipse, 5).size(), 1u);

    // Mirror image: a bottom under the lower bands with the main force turning to buy.
    Scenario bottom;
    bottom.prev2 = SlotSetup{{1500, 0, 1500, 0}, {}, 1500, 1480, 1501, 1479, 50.0, 50.0, 1500, 1520, 1480};
    bottom.prev = SlotSetup{{1500, 0, 1500, 0}, {}, 1480, 1470, 1481, 1469, 45.0, 50.0, 1495, 1515, 1475};
    bottom.cur = SlotSetup{{2000, 1000, 500, 500}, {}, 1470, 1465, 1472, 1460, 50.0, 50.0, 1490, 1510, 1470};
    EXPECT_EQ(TurningPointTest(RunPatterns(bottom).result().table, 5), 1);
    const auto bowl = Find(RunPatterns(bottom).result(), Primitive::Kind::HalfEllipse, 5);
    ASSERT_EQ(bowl.size(), 1u);
    EXPECT_EQ(bowl[0].direction, 1);
    EXPECT_EQ(bowl[0].brush, colour::yellow);
    EXPECT_EQ(bowl[0].pen, colour::red);
}

TEST(StarMark, LongAndShort)
{
    Scenario s;
    s.prev = SlotSetup{{1000, 0, 0, 0}};
    // Close on the lower band, main net 3000 against retail −100, long open the largest.
    s.cur = SlotSetup{{3000, 500, 500, 1000}, {0, 100, 0, 0}, 1485, 1480, 1486, 1478, 60.0, 50.0};
    const QStringList star{QStringLiteral("★")};
    RunCases(s, {
                    {"long star", kSame, star},
                    {"slot value 54", [](Scenario& x) { x.cur.value = 54.0; }, {}},
                    {"retail with the main force",
                     [](Scenario& x) {
                         x.cur.retail = {100, 0, 0, 0};
                     },
                     {}},
                    {"main net not above the previous",
                     [](Scenario& x) {
                         x.prev.main = {3000, 0, 0, 0};
                     },
                     {}},
                    {"close above the lower band", [](Scenario& x) { x.cur.lower = 1479; }, {}},
                    {"slot 1 has no star", [](Scenario& x) { x.n = 1; }, {}},
                });
    const auto texts = Find(RunPatterns(s).result(), Primitive::Kind::Text, 5);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].pen, colour::red);
    EXPECT_EQ(texts[0].x1, SlotX(5) + 8);

    Scenario shortStar;
    shortStar.prev = SlotSetup{{0, 0, 1000, 0}};
    shortStar.cur = SlotSetup{{500, 1000, 3000, 500}, {100, 0, 0, 0}, 1515, 1520, 1522, 1514, 40.0, 50.0};
    RunCases(shortStar,
             {{"short star", kSame, star}, {"slot value 46", [](Scenario& x) { x.cur.value = 46.0; }, {}}});
    EXPECT_EQ(Find(RunPatterns(shortStar).result(), Primitive::Kind::Text, 5)[0].x1, SlotX(5) - 17);
}

TEST(BalanceMark, NearlyEqualCounts)
{
    MarkFixture table(ChartKind::FifteenMinute);
    table.slot(3, SlotSetup{{300, 310, 305, 295}});
    EXPECT_TRUE(BalanceTest(table.result().table, 3)); // m 302, net −20, sd 5
    table.slot(3, SlotSetup{{300, 330, 305, 295}});
    EXPECT_FALSE(BalanceTest(table.result().table, 3)); // net −40 is 0.13 of m
    table.slot(3, SlotSetup{{200, 200, 200, 200}});
    EXPECT_FALSE(BalanceTest(table.result().table, 3)); // m 200 is not above 200
    table.slot(3, SlotSetup{{400, 360, 400, 360}});
    EXPECT_TRUE(BalanceTest(table.result().table, 3)); // sd 20 of 380
    table.slot(3, SlotSetup{{440, 320, 440, 320}});
    EXPECT_FALSE(BalanceTest(table.result().table, 3)); // sd 60 of 380

    Scenario s;
    s.cur = SlotSetup{{300, 310, 305, 295}, {}, 1500, 1505, 1506, 1499};
    const MarkFixture f = RunPatterns(s);
    const auto texts = Find(f.result(), Primitive::Kind::Text, 5);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("≡"));
    EXPECT_EQ(texts[0].pen, colour::black);
    EXPECT_EQ(texts[0].x1, SlotX(5) + 7);
    EXPECT_EQ(texts[0].y1, f.priceY(1505) - 2);
}

TEST(BalanceMark, TakesTheColourOfTheLastGlyph)
{
    // A needle, a star and the balance mark on one slot: ≡ takes the star's colour.
    // Upper needle: K = (1550 + 1519 − 1521 − 1520) / 31 = 0.9. Short star: close on the upper
    // band, short open the largest count, net −30 below the previous 0, retail +10. Balance:
    // m 307, net −30, sd 8.
    Scenario s;
    s.cur = SlotSetup{{300, 310, 320, 300}, {10, 0, 0, 0}, 1520, 1521, 1550, 1519, 40.0, 50.0};
    const MarkFixture f = RunPatterns(s);
    EXPECT_EQ(f.texts(5), QStringList()
                              << QStringLiteral("针") << QStringLiteral("★") << QStringLiteral("≡"));
    const auto texts = Find(f.result(), Primitive::Kind::Text, 5);
    EXPECT_EQ(texts[1].pen, colour::green);
    EXPECT_EQ(texts[2].pen, colour::green);
}

TEST(BalanceMark, FromAReply)
{
    // The same counts through a whole reply: the 15-minute chart draws ≡, the day chart does not.
    ReplyBuilder reply;
    reply.counts(4, {300, 310, 305, 295}).prices(4, 1500, 1505, 1506, 1499);
    reply.counts(5, {300, 330, 305, 295}).prices(5, 1505, 1505, 1506, 1504);
    const ChartResult quarter = reply.run(ChartKind::FifteenMinute);
    EXPECT_TRUE(TextsOfSlot(quarter, 4).contains(QStringLiteral("≡")));
    EXPECT_FALSE(TextsOfSlot(quarter, 5).contains(QStringLiteral("≡")));
    EXPECT_FALSE(TextsOfSlot(reply.run(ChartKind::TwentyThreeDay), 4).contains(QStringLiteral("≡")));
}
