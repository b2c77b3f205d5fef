// The series part of a reply: references, scale, band window, the table totals, the faults and
// the geometry of the chart drawing.

#include "ReplyBuilder.h"

#include "engine/drawing/ChartDrawing.h"

#include <gtest/gtest.h>

using namespace orvandel::engine;
using orvandel::engine::test::Find;
using orvandel::engine::test::ReplyBuilder;
using orvandel::engine::test::TextsOfSlot;

TEST(VerticalScale, Cases)
{
    EXPECT_DOUBLE_EQ(ComputeVerticalScale(1500, 1530, 1480), 86.0 / 30.0);
    EXPECT_DOUBLE_EQ(ComputeVerticalScale(1500, 1501, 1499), 86.0 / 15.0 > 3.5 ? 3.5 : 86.0 / 15.0);
    EXPECT_DOUBLE_EQ(ComputeVerticalScale(100000, 100010, 99990), 86.0 / 1000.0); // one percent of the base
    EXPECT_DOUBLE_EQ(ComputeVerticalScale(0, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(ComputeVerticalScale(50, 51, 50), 3.5);
}

TEST(RunChart, ScaleAndTheYOfHighAndLow)
{
    const ChartResult r = ReplyBuilder()
                              .counts(1, {100, 100, 100, 100})
                              .prices(1, 1500, 1520, 1530, 1480)
                              .run(ChartKind::FifteenMinute);
    ASSERT_FALSE(r.stoppedAtFault) << r.fault.toStdString();
    EXPECT_DOUBLE_EQ(r.state.scale, 86.0 / 30.0);
    EXPECT_EQ(r.state.base, 1500);
    EXPECT_DOUBLE_EQ(r.state.change, PercentChange(1500, 1520));
    // The high label sits 14 above the high's y (14), the low label one below the low's y (157).
    bool high = false, low = false;
    for (const Primitive& p : Find(r, Primitive::Kind::Text, 1)) {
        if (p.text == QLatin1String("1530")) {
            high = true;
            EXPECT_EQ(p.y1, 14 - 14);
            EXPECT_EQ(p.x1, 42);
        }
        if (p.text == QLatin1String("1480")) {
            low = true;
            EXPECT_EQ(p.y1, 157 + 1);
        }
    }
    EXPECT_TRUE(high);
    EXPECT_TRUE(low);
    // Price labels: Round(1500 ± 100 / scale).
    const auto labels = Find(r, Primitive::Kind::Text, 0);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, QStringLiteral("1535"));
    EXPECT_EQ(labels[0].x1, 12);
    EXPECT_EQ(labels[0].y1, 1);
    EXPECT_EQ(labels[1].text, QStringLiteral("1465"));
    EXPECT_EQ(labels[1].y1, 185);
    EXPECT_EQ(TextsOfSlot(r, 1), QStringList() << QStringLiteral("400") << QStringLiteral("开 1500")
                                               << QStringLiteral("1530") << QStringLiteral("1480"));
}

TEST(RunChart, FaultsStopTheRunWhereTheyAreMet)
{
    ChartState previous;
    previous.scale = 1.0;
    previous.base = 777;
    previous.change = 4.5;
    struct Case
    {
        const char* name;
        ReplyBuilder reply;
        int pricedSlots; // slots whose prices were stored before the fault
        bool drawn;
    };
    ReplyBuilder base;
    for (int i = 1; i <= kSlotCount; ++i)
        base.counts(i, {10, 10, 10, 10}).prices(i, 1500, 1500, 1500, 1500);
    std::vector<Case> cases = {
        {"k missing", ReplyBuilder(base).withoutK(), 0, false},
        {"short k entry", ReplyBuilder(base).entry(3, QStringLiteral("1500,1500,1500")), 2, false},
        {"bad k item", ReplyBuilder(base).entry(3, QStringLiteral("1500,15x0,1500,1500")), 2, false},
        {"div with one item", ReplyBuilder(base).div(QStringLiteral("5000")), 0, false},
    };
    for (const Case& c : cases) {
        const ChartResult r =
            RunChart(c.reply.build(), ChartKind::FifteenMinute, AnalysisSettings{}, previous);
        EXPECT_TRUE(r.stoppedAtFault) << c.name;
        EXPECT_TRUE(r.displayList.empty()) << c.name;
        EXPECT_EQ(r.state.base, 777) << c.name;
        EXPECT_EQ(r.state.change, 4.5) << c.name;
        for (int i = 1; i <= kSlotCount; ++i)
            EXPECT_EQ(r.table[i].open, i <= c.pricedSlots ? 1500 : 0) << c.name << " slot " << i;
        EXPECT_EQ(r.mainTable.cell(0, kTotalColumn), QStringLiteral("0")) << c.name;
    }
    // A k entry of four characters or fewer is skipped, not a fault.
    const ChartResult skipped =
        ReplyBuilder(base).entry(3, QStringLiteral("0,0")).run(ChartKind::FifteenMinute);
    EXPECT_FALSE(skipped.stoppedAtFault);
    EXPECT_FALSE(skipped.slot(3).analysed);
    EXPECT_FALSE(skipped.boxes[2].touched);
    EXPECT_TRUE(skipped.boxes[3].touched);
}

TEST(RunChart, ReferencesFromDivOrFromTheSlots)
{
    ReplyBuilder reply;
    for (int i = 1; i <= 5; ++i)
        reply.counts(i, {i * 100, 0, 0, 0}, {0, 0, i * 10, 0});
    const ChartResult day = ReplyBuilder(reply).div(QStringLiteral("9999,7")).run(ChartKind::TwentyThreeDay);
    // The day chart ignores div: volumes 100..500, trimmed mean of 200, 300, 400.
    EXPECT_EQ(day.table[1].typicalVolume, 300);
    EXPECT_EQ(day.table[23].typicalVolume, 300);
    const ChartResult quarter =
        ReplyBuilder(reply).div(QStringLiteral("9999,7")).run(ChartKind::FifteenMinute);
    EXPECT_EQ(quarter.table[7].typicalVolume, 9999);
    EXPECT_EQ(quarter.table[7].typicalGap, 560);
    // A typical volume of 0 gives a ratio of 0 and the run goes on.
    const ChartResult zero = ReplyBuilder(reply)
                                 .div(QStringLiteral("x,7"))
                                 .prices(1, 10, 10, 10, 10)
                                 .run(ChartKind::FifteenMinute);
    EXPECT_FALSE(zero.stoppedAtFault);
    EXPECT_EQ(zero.state.volumeRatio, 0.0);
    EXPECT_EQ(zero.table[1].volumeRatio, 0.0);
    EXPECT_DOUBLE_EQ(quarter.state.volumeRatio, 500.0 / 9999.0);
    EXPECT_DOUBLE_EQ(quarter.table[2].volumeRatio, 200.0 / 9999.0);
    // Totals of both tables.
    EXPECT_EQ(quarter.mainTable.cell(0, kTotalColumn), QStringLiteral("1500"));
    EXPECT_EQ(quarter.mainTable.cell(4, kTotalColumn), QStringLiteral("1500"));
    EXPECT_EQ(quarter.retailTable.cell(2, kTotalColumn), QStringLiteral("150"));
    EXPECT_EQ(quarter.retailTable.cell(4, kTotalColumn), QStringLiteral("-150"));
}

TEST(RunChart, BandWindowSeeding)
{
    // Zero prices keep every close out of a seeded window.
    ReplyBuilder reply;
    for (int i = 1; i <= kSlotCount; ++i)
        reply.prices(i, 0, 0, 0, 0);
    auto seeded = [&](int count) {
        QStringList items;
        for (int j = 1; j <= count; ++j)
            items << QString::number(1000 + j);
        return ReplyBuilder(reply)
            .seed(items.join(QLatin1Char(',')))
            .run(ChartKind::TwentyThreeDay)
            .bandWindow;
    };
    const BandWindow ten = seeded(10);
    EXPECT_EQ(ten[13], 0);
    EXPECT_EQ(ten[14], 1001);
    EXPECT_EQ(ten[23], 1010);
    const BandWindow eleven = seeded(11);
    EXPECT_EQ(eleven[1], 1001);
    EXPECT_EQ(eleven[11], 1011);
    EXPECT_EQ(eleven[12], 0);
    const BandWindow many = seeded(30);
    EXPECT_EQ(many[23], 1023);
    const BandWindow junk =
        ReplyBuilder(reply).seed(QStringLiteral("5,x,7")).run(ChartKind::TwentyThreeDay).bandWindow;
    EXPECT_EQ(junk[21], 5);
    EXPECT_EQ(junk[22], 0);
    EXPECT_EQ(junk[23], 7);
}

TEST(RunChart, BandsFromTheSlotsOwnClosesWithoutSeed)
{
    const ChartResult r = ReplyBuilder()
                              .prices(1, 100, 100, 100, 100)
                              .prices(2, 110, 110, 110, 110)
                              .prices(3, 120, 120, 120, 120)
                              .run(ChartKind::TwentyThreeDay);
    EXPECT_EQ(r.table[3].bandMean, 110);
    EXPECT_EQ(r.table[3].upperBand, 126);
    EXPECT_EQ(r.table[3].lowerBand, 94);
    EXPECT_EQ(r.table[1].bandMean, 100);
    EXPECT_EQ(r.table[1].upperBand, 100);
}

TEST(RunChart, SeededWindowTakesTheMeanBeforeTheClose)
{
    // Seed 100 and 120 (right-aligned); slot 1 closes at 140: the mean is taken over the seed
    // (110), the spread after 140 has joined: √((100 + 100 + 900) / 3) = 19.
    const ChartResult r = ReplyBuilder()
                              .seed(QStringLiteral("100,120"))
                              .prices(1, 140, 140, 140, 140)
                              .run(ChartKind::TwentyThreeDay);
    EXPECT_EQ(r.table[1].bandMean, 110);
    EXPECT_EQ(r.table[1].upperBand, 148);
    EXPECT_EQ(r.table[1].lowerBand, 72);
    EXPECT_EQ(r.bandWindow[1], 140);
}

TEST(RunChart, ZeroSlotsAndTheChangeThatCarriesOver)
{
    ChartState previous;
    previous.change = 1.23;
    const ChartResult none = RunChart(ReplyBuilder().prices(1, 0, 0, 0, 0).prices(2, 0, 0, 0, 0).build(),
                                      ChartKind::FifteenMinute, {}, previous);
    EXPECT_EQ(none.state.base, 0);
    EXPECT_EQ(none.state.scale, 1.0);
    EXPECT_EQ(none.state.change, 1.23);
    EXPECT_EQ(none.table[1].averagePrice, 0);
    EXPECT_TRUE(Find(none, Primitive::Kind::Line, 1).size() > 0); // the candle's wicks
    for (const Primitive& p : Find(none, Primitive::Kind::Line, 1))
        EXPECT_NE(p.pen, colour::green) << "a zero slot draws no band segment";

    // A zero slot in the middle does not move the base or the lowest low.
    const ChartResult mixed = ReplyBuilder()
                                  .prices(1, 0, 0, 0, 0)
                                  .prices(2, 1500, 1510, 1515, 1495)
                                  .prices(3, 0, 0, 0, 0)
                                  .run(ChartKind::FifteenMinute);
    EXPECT_EQ(mixed.state.base, 1500);
    EXPECT_EQ(mixed.table[3].averagePrice, 0);
    EXPECT_DOUBLE_EQ(mixed.state.scale, 86.0 / 15.0 > 3.5 ? 3.5 : 86.0 / 15.0);
}

TEST(ChartDrawing, NetLinesStartAtTheZeroLine)
{
    const ChartResult r = ReplyBuilder()
                              .counts(1, {0, 0, 0, 0}, {0, 0, 0, 0})
                              .counts(2, {300, 100, 100, 0}, {0, 0, 0, 50})
                              .prices(2, 1500, 1500, 1500, 1500)
                              .run(ChartKind::FifteenMinute);
    // Zero line first.
    ASSERT_FALSE(r.displayList.empty());
    const Primitive& zero = r.displayList.front();
    EXPECT_EQ(zero.kind, Primitive::Kind::Line);
    EXPECT_EQ(zero.pen, colour::grey);
    EXPECT_EQ(zero.y1, 100);
    EXPECT_EQ(zero.x2, 976);
    // Slot 1 draws no point but moves the remembered point to (42, 100).
    const auto pink = Find(r, Primitive::Kind::Line, 2);
    ASSERT_GE(pink.size(), 2u);
    EXPECT_EQ(pink[0].pen, colour::pink);
    EXPECT_EQ(pink[0].penWidth, 2);
    EXPECT_EQ(pink[0].x1, 42);
    EXPECT_EQ(pink[0].y1, 100);
    EXPECT_EQ(pink[0].x2, 84);
    EXPECT_EQ(pink[0].y2, 0); // net 100 of net range 100
    const auto dots = Find(r, Primitive::Kind::Dot, 2);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].pen, colour::pink);
    EXPECT_EQ(dots[0].brush, colour::pink);
    EXPECT_EQ(dots[0].penWidth, 3);
    EXPECT_EQ(dots[0].box(), QRect(QPoint(83, -1), QPoint(84, 0))); // (x − 1, y − 1) .. (x + 1, y + 1)
    EXPECT_EQ(dots[1].pen, colour::blue);
    EXPECT_EQ(pink[1].pen, colour::blue);
    EXPECT_EQ(pink[1].penWidth, 1);
    EXPECT_EQ(pink[1].y2, 50); // retail net 50
}

TEST(ChartDrawing, FirstPinkSegmentFromTheOrigin)
{
    const ChartResult r = ReplyBuilder().counts(1, {0, 0, 0, 20}).run(ChartKind::FifteenMinute);
    const auto lines = Find(r, Primitive::Kind::Line, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].x1, 0);
    EXPECT_EQ(lines[0].y1, 100);
    EXPECT_EQ(lines[0].x2, 42);
    EXPECT_EQ(lines[0].y2, 0);
}

TEST(ChartDrawing, VolumeBarsAndTheirLabels)
{
    ReplyBuilder reply;
    reply.div(QStringLiteral("1000,10"));
    reply.counts(1, {500, 500, 500, 500}, {0, 0, 0, 0}).prices(1, 1500, 1510, 1510, 1500); // 2000, 2.0x
    reply.counts(2, {1000, 1000, 300, 0}, {0, 0, 0, 0}).prices(2, 1510, 1500, 1510, 1500); // 2300, 2.3x
    reply.counts(3, {100, 0, 0, 0}, {0, 0, 5, 0}).prices(3, 1500, 1500, 1500, 1500);       // divergent
    const ChartResult r = reply.run(ChartKind::FifteenMinute);
    const auto bars1 = Find(r, Primitive::Kind::Rectangle, 1, Canvas::Volume);
    ASSERT_EQ(bars1.size(), 1u);
    EXPECT_EQ(bars1[0].pen, colour::red);
    // Volume range 2500 (2.5 x 1000): top = 30 − Round(2000 / 2500 · 30) = 6.
    EXPECT_EQ(bars1[0].y1, 6);
    EXPECT_EQ(bars1[0].x1, 42 - 4);
    EXPECT_EQ(bars1[0].x2, 42 + 4);
    EXPECT_EQ(bars1[0].y2, 30);
    // The ratio label, the base label, the high and low labels, and the balance mark (four equal counts).
    EXPECT_EQ(TextsOfSlot(r, 1), QStringList() << QStringLiteral("2") << QStringLiteral("开 1500")
                                               << QStringLiteral("1510") << QStringLiteral("1500")
                                               << QStringLiteral("≡"));
    // Slot 2 carries the largest volume and a ratio: both labels on one bar.
    QStringList volumeTexts;
    for (const Primitive& p : Find(r, Primitive::Kind::Text, 2, Canvas::Volume))
        volumeTexts << QStringLiteral("%1@%2,%3").arg(p.text).arg(p.x1).arg(p.y1);
    const int top2 = 30 - 28; // Round(2300 / 2500 · 30) = 28
    EXPECT_EQ(volumeTexts, QStringList()
                               << QStringLiteral("2300@90,%1").arg(top2 - 2) << QStringLiteral("2.3@90,18"));
    EXPECT_EQ(Find(r, Primitive::Kind::Rectangle, 2, Canvas::Volume)[0].pen, colour::green);
    // A divergent slot's bar is filled.
    EXPECT_EQ(Find(r, Primitive::Kind::Fill, 3, Canvas::Volume).size(), 1u);
    EXPECT_TRUE(Find(r, Primitive::Kind::Fill, 1, Canvas::Volume).empty());
}

TEST(ChartDrawing, CandleBodiesWicksAndDoji)
{
    ReplyBuilder reply;
    reply.prices(1, 1500, 1500, 1510, 1490); // doji
    reply.prices(2, 1510, 1490, 1515, 1485); // falling
    const ChartResult r = reply.run(ChartKind::FifteenMinute);
    // Doji: wick, a horizontal body line and a zero-height body, wick.
    const auto lines = Find(r, Primitive::Kind::Line, 1);
    bool bodyLine = false;
    for (const Primitive& p : lines)
        if (p.y1 == p.y2 && p.x1 == 42 - 6 && p.x2 == 42 + 5 && p.pen == colour::black)
            bodyLine = true;
    EXPECT_TRUE(bodyLine);
    const auto bodies = Find(r, Primitive::Kind::Rectangle, 2);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].pen, colour::green);
    EXPECT_EQ(bodies[0].x1, 84 - 6);
    EXPECT_EQ(bodies[0].x2, 84 + 6);
    EXPECT_LT(bodies[0].y1, bodies[0].y2); // top is the open of a falling candle
    EXPECT_EQ(bodies[0].brush, colour::white);
}

TEST(ChartDrawing, DivergentBodiesAndTheEye)
{
    // A rising divergent slot with main net above retail net: solid red body, and an eye when
    // the gap and the volume are large against the references.
    ReplyBuilder reply;
    reply.div(QStringLiteral("1000,10")); // typical gap 800
    reply.counts(1, {2000, 100, 100, 500}, {0, 200, 200, 0}).prices(1, 1500, 1510, 1512, 1498);
    const ChartResult r = reply.run(ChartKind::FifteenMinute);
    EXPECT_EQ(r.slot(1).eye, 1);
    const auto fills = Find(r, Primitive::Kind::Fill, 1);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].brush, colour::red);
    const auto ellipses = Find(r, Primitive::Kind::Ellipse, 1);
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(ellipses[0].role, ShapeRole::LongShortEye);
    EXPECT_EQ(ellipses[0].brush, colour::yellow);
    EXPECT_EQ(ellipses[0].x2 - ellipses[0].x1, 2 * 9 + 8); // the extreme gap of the chart
    EXPECT_EQ(ellipses[0].y2 - ellipses[0].y1, 2 * 9 - 6);
    EXPECT_EQ(ellipses[1].role, ShapeRole::VolumeDot);
    EXPECT_EQ(ellipses[1].brush, colour::black);
    EXPECT_EQ(ellipses[1].pen, colour::white);
    EXPECT_EQ(ellipses[1].x2 - ellipses[1].x1, 10); // the extreme volume

    // Gap 2700 against 0.6 times the typical gap: 56 · 80 = 4480 still gives an eye, 57 · 80 = 4560 not.
    EXPECT_EQ(ReplyBuilder(reply).div(QStringLiteral("1000,56")).run(ChartKind::FifteenMinute).slot(1).eye,
              1);
    EXPECT_EQ(ReplyBuilder(reply).div(QStringLiteral("1000,57")).run(ChartKind::FifteenMinute).slot(1).eye,
              0);
    // Without divergence the body stays hollow and no eye is drawn.
    const ChartResult plain = ReplyBuilder()
                                  .div(QStringLiteral("1000,10"))
                                  .counts(1, {2000, 100, 100, 500})
                                  .prices(1, 1500, 1510, 1512, 1498)
                                  .run(ChartKind::FifteenMinute);
    EXPECT_TRUE(Find(plain, Primitive::Kind::Fill, 1).empty());
    EXPECT_EQ(plain.slot(1).eye, 0);
}
