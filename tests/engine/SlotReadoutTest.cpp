// The slot readout: each mark in words with the rule that set it, the slot's numbers taken from
// the analysis, and stepping over the slots that have data.
#include "MarkFixture.h"
#include "ReplyBuilder.h"

#include "engine/SlotReadout.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvandel::engine;
using orvandel::engine::test::ReplyBuilder;

namespace {

// The slot is marked analysed and carries exactly one mark, so ExplainMarks gives one line.
// diverging chooses between the 背离 and 同向 wording.
SlotAnalysis SlotWith(Mark mark, bool diverging)
{
    SlotAnalysis slot;
    slot.analysed = true;
    slot.diverging = diverging;
    slot.marks.add(mark);
    return slot;
}

} // namespace

TEST(SlotReadout, EachMarkInWords)
{
    // In this table only 多 and 空 change with the flag and the chart kind: kind selects 15分钟 or 日线.
    // The other marks keep the same words regardless.
    const struct
    {
        Mark mark;
        ChartKind kind;
        bool diverging;
        const char* words;
    } cases[] = {
        {Mark::Long, ChartKind::FifteenMinute, true, "多: 15分钟主力与散户背离"},
        {Mark::Long, ChartKind::FifteenMinute, false, "多: 15分钟主力与散户同向"},
        {Mark::Short, ChartKind::FifteenMinute, true, "空: 15分钟主力与散户背离"},
        {Mark::Long, ChartKind::TwentyThreeDay, false, "多: 日线主力与散户同向"},
        {Mark::Short, ChartKind::TwentyThreeDay, true, "空: 日线主力与散户背离"},
        {Mark::LongEye, ChartKind::FifteenMinute, true, "分歧多: 主力买入、散户卖出"},
        {Mark::ShortEye, ChartKind::FifteenMinute, true, "分歧空: 主力卖出、散户买入"},
        {Mark::HeavyVolume, ChartKind::FifteenMinute, false, "放量: 主力量超过常量"},
        {Mark::NeedleBottom, ChartKind::FifteenMinute, false, "针: 探底针"},
        {Mark::NeedleTop, ChartKind::FifteenMinute, false, "针: 避雷针"},
        {Mark::BreakoutUp, ChartKind::FifteenMinute, false, "突: 放量向上突破"},
        {Mark::BreakoutDown, ChartKind::FifteenMinute, false, "突: 放量向下突破"},
        {Mark::TurningBottom, ChartKind::TwentyThreeDay, false, "拐: 上拐"},
        {Mark::TurningTop, ChartKind::FifteenMinute, false, "拐: 下拐"},
        {Mark::StarLong, ChartKind::FifteenMinute, false, "★: 主力在轨道处转多"},
        {Mark::StarShort, ChartKind::FifteenMinute, false, "★: 主力在轨道处转空"},
        {Mark::Balance, ChartKind::FifteenMinute, false, "≡: 主力四项均衡"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(MarkName(c.mark));
        EXPECT_EQ(ExplainMarks(c.kind, SlotWith(c.mark, c.diverging)),
                  QStringList{QString::fromUtf8(c.words)});
    }
    // Every mark has words: none is left out of the readout.
    for (const Mark mark : kAllMarks) {
        SCOPED_TRACE(MarkName(mark));
        // Each mark on its own must give exactly one line, so a mark added to kAllMarks without
        // words fails here.
        EXPECT_EQ(ExplainMarks(ChartKind::FifteenMinute, SlotWith(mark, false)).size(), 1);
    }
    SlotAnalysis several = SlotWith(Mark::Long, true);
    several.marks.add(Mark::NeedleBottom);
    // Two marks give two lines, in the order shown.
    EXPECT_EQ(ExplainMarks(ChartKind::FifteenMinute, several),
              (QStringList{"多: 15分钟主力与散户背离", "针: 探底针"}));
}

TEST(SlotReadout, TheRuleNamedIsTheOneOfTheSlotsNets)
{
    // A day of the stand-in service: every 多 or 空 names divergence exactly where the slot's
    // main force and retail nets point different ways.
    QFile file(QStringLiteral(ORVANDEL_ENGINE_FIXTURES "/service_15min.json"));
    // The fixture reply is analysed with default settings and a fresh ChartState. Every slot from
    // 1 to kSlotCount must then have a readout.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ChartAnalysis a = AnalyseChart(QJsonDocument::fromJson(file.readAll()).object(),
                                         ChartKind::FifteenMinute, AnalysisSettings{}, ChartState{});
    int longShort = 0;
    for (int n = 1; n <= kSlotCount; ++n) {
        const std::optional<SlotReadout> r = ReadSlot(a, n);
        ASSERT_TRUE(r.has_value()) << n;
        for (const QString& words : r->marks) {
            if (!words.startsWith(QStringLiteral("多")) && !words.startsWith(QStringLiteral("空")))
                continue;
            ++longShort;
            // A net of zero counts as non-negative. So main 0 with retail −3 counts as pointing
            // different ways.
            const bool opposite = (r->mainNet >= 0) != (r->retailNet >= 0);
            EXPECT_EQ(words.endsWith(QStringLiteral("背离")), opposite) << n << " " << words.toStdString();
        }
    }
    // This guards against the loop passing because no 多 or 空 line was found at all.
    EXPECT_GT(longShort, 0) << "the sample day should carry long/short marks";
}

TEST(SlotReadout, NumbersComeFromTheSlot)
{
    const ChartAnalysis a = ReplyBuilder()
                                .seed(QStringLiteral("1490,1495,1500"))
                                .div(QStringLiteral("20,3"))
                                .counts(10, {10, 2, 5, 1}, {3, 3, 4, 8})
                                .prices(10, 1500, 1510, 1512, 1498)
                                .run(ChartKind::FifteenMinute);
    const std::optional<SlotReadout> r = ReadSlot(a, 10);
    ASSERT_TRUE(r.has_value());
    // Slot 10 of a fifteen-minute chart carries the caption 09:30.
    EXPECT_EQ(r->caption, "09:30");
    EXPECT_EQ(r->open, 1500);
    EXPECT_EQ(r->close, 1510);
    EXPECT_EQ(r->high, 1512);
    EXPECT_EQ(r->low, 1498);
    // A net is the first count minus the second and third, plus the fourth. Main: 10 − 2 − 5 + 1 =
    // 4. Retail: 3 − 3 − 4 + 8 = 4.
    EXPECT_EQ(r->mainNet, 10 - 2 - 5 + 1);
    EXPECT_EQ(r->retailNet, 3 - 3 - 4 + 8);
    EXPECT_EQ(r->value, a.slot(10).blendedValue);
    // Slot 9 keeps the builder's zero counts and has no k entry. Slots 0 and 24 lie outside 1 to
    // kSlotCount.
    EXPECT_FALSE(ReadSlot(a, 9).has_value()) << "a slot without prices has no readout";
    EXPECT_FALSE(ReadSlot(a, 0).has_value());
    EXPECT_FALSE(ReadSlot(a, 24).has_value());
}

TEST(SlotReadout, OneLine)
{
    SlotReadout r;
    r.caption = QStringLiteral("21:30");
    r.open = 1268;
    r.high = 1270;
    r.low = 1262;
    r.close = 1265;
    r.mainNet = -890;
    r.retailNet = 441;
    r.value = 55.149;
    // The value is printed to one decimal (55.149 gives 55.1), and the groups are separated by two
    // spaces.
    EXPECT_EQ(ReadoutLine(r), "21:30  开1268 高1270 低1262 收1265  主力净量-890 散户净量441  多空值55.1");
    r.marks = QStringList{QStringLiteral("多: 15分钟主力与散户背离"), QStringLiteral("针: 探底针")};
    // Marks follow the value after two more spaces, joined by a full-width semicolon.
    EXPECT_EQ(ReadoutLine(r), "21:30  开1268 高1270 低1262 收1265  主力净量-890 散户净量441  多空值55.1  "
                              "多: 15分钟主力与散户背离；针: 探底针");
}

TEST(SlotReadout, SteppingSkipsSlotsWithoutData)
{
    // A variety without night trading: slots 9 to 23 only.
    ReplyBuilder day;
    day.seed(QStringLiteral("1490,1495,1500")).div(QStringLiteral("20,3"));
    for (int n = 9; n <= kSlotCount; ++n)
        day.counts(n, {10, 2, 5, 1}, {3, 3, 4, 4}).prices(n, 1500 + n, 1502 + n, 1506 + n, 1497 + n);
    const ChartAnalysis a = day.run(ChartKind::FifteenMinute);
    // Nearest clamps to the closest analysed slot: 1 gives 9, 30 gives 23, and 12 stays 12. A step
    // past either end (9 or 23) returns the slot it started from.
    EXPECT_EQ(NearestAnalysedSlot(a, 1), 9);
    EXPECT_EQ(NearestAnalysedSlot(a, 12), 12);
    EXPECT_EQ(NearestAnalysedSlot(a, 30), 23);
    EXPECT_EQ(StepAnalysedSlot(a, 9, -1), 9);
    EXPECT_EQ(StepAnalysedSlot(a, 9, 1), 10);
    EXPECT_EQ(StepAnalysedSlot(a, 23, 1), 23);
    EXPECT_EQ(StepAnalysedSlot(a, 15, -1), 14);

    const ChartAnalysis empty;
    // With nothing analysed, Nearest gives 0 and a step returns the starting slot unchanged.
    EXPECT_EQ(NearestAnalysedSlot(empty, 5), 0);
    EXPECT_EQ(StepAnalysedSlot(empty, 5, 1), 5);
}
