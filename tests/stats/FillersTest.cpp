/*
 * Checks the functions that turn JSON replies into grid rows. They cover the daily ranking, the
 * per-variety day records, the signal-record grids and the merged long and short lists, along with
 * the change, net-volume and position-advice helpers these fills use. Each fill takes a GridModel
 * of some GridKind and a QJsonValue, and returns whether every record was written. The tests then
 * read the cells back through text, rowTexts and rowCount. A non-empty array sets the row count
 * before any record is written, so a faulty record stops the fill but leaves the row count and the
 * cells already written. Parameterised suites list one case per record shape or per grid kind.
 */
#include "stats/Fillers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace orvandel::stats;

namespace {

// Lets a test write a whole reply as JSON text, including values that are JSON numbers rather than
// strings. A document that is not an array is handed on as its object, so a fill under test can be
// given an object where it expects an array.
QJsonValue Json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    if (document.isArray())
        return document.array();
    return document.object();
}

// Builds one ranking record. The p, z and s values stay strings because the fill splits them into
// comma-separated parts.
QJsonObject Ranking(const char* name, const char* p, const char* z, const char* s)
{
    return {{"pname", QString::fromUtf8(name)}, {"p", p}, {"z", z}, {"s", s}};
}

// The data cells of a grid row (0 the first), columns 0 onward.
QStringList Row(const GridModel& grid, int row)
{
    return grid.rowTexts(row);
}

} // namespace

// One ranking record, column by column.
struct RankingCase
{
    const char* name;
    const char* p;
    const char* z;
    const char* s;
    QStringList expected; // columns 1..6
};

class RankingRow : public ::testing::TestWithParam<RankingCase>
{
};

// Each case writes a single record into a DailyBoard grid, which then has exactly one row. Column
// 0 is the name, 1 and 2 the two prices, 3 and 4 the net volumes of z and s, 5 their difference
// and 6 the change. For 'rising', z gives 10 − 2 − 3 + 1 = 6 and s gives 5 − 1 − 1 + 0 = 3, so the
// difference is 3. The change is (2030 − 2000) × 100 / 2000 = 1.50.
TEST_P(RankingRow, FillsItsColumns)
{
    const RankingCase& c = GetParam();
    GridModel grid(GridKind::DailyBoard);
    EXPECT_TRUE(FillDailyRanking(grid, QJsonArray{Ranking("玻璃", c.p, c.z, c.s)}));
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(Row(grid, 0), QStringList{QStringLiteral("玻璃")} + c.expected);
}

// For 'falling' the change is divided by the first price: −3000 / 2030 = −1.478, shown as -1.48.
// In 'part not a number', parts that are not integers count 0. So p opens at 0 and the change is
// empty, z gives 0 − 2 − 3 + 1 = −4, and the difference is −4 − 3 = −7. In 'large volumes' the
// volumes are summed in 64 bits: 2147483647 + 2147483647 = 4294967294, and 4294967294 −
// (−2147483647) = 6442450941.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankingRow,
    ::testing::Values(
        RankingCase{"rising", "2000,2030", "10,2,3,1", "5,1,1,0", {"2000", "2030", "6", "3", "3", "1.50"}},
        RankingCase{"falling", "2030,2000", "10,2,3,1", "5,1,1,0", {"2030", "2000", "6", "3", "3", "-1.48"}},
        RankingCase{"unchanged", "2000,2000", "0,0,0,0", "0,0,0,0", {"2000", "2000", "0", "0", "0", "0.00"}},
        // Three characters: one-digit prices are not read at all.
        RankingCase{"p too short", "1,2", "10,2,3,1", "5,1,1,0", {"", "", "6", "3", "3", ""}},
        RankingCase{"z too short", "2000,2030", "1,2,3", "5,1,1,0", {"2000", "2030", "", "3", "", "1.50"}},
        RankingCase{"s too short", "2000,2030", "10,2,3,1", "5,1,1", {"2000", "2030", "6", "", "", "1.50"}},
        // The change is not defined; the rest of the row is written as usual.
        RankingCase{"open zero", "0,2030", "10,2,3,1", "5,1,1,0", {"0", "2030", "6", "3", "3", ""}},
        RankingCase{
            "part not a number", "abcd,2000", "x,2,3,1", "5,1,1,0", {"0", "2000", "-4", "3", "-7", ""}},
        // (2000000000 − 1000000000) × 100 wraps around in 32 bits: 1215752192 / 1000000000.
        RankingCase{"32-bit difference",
                    "1000000000,2000000000",
                    "10,2,3,1",
                    "5,1,1,0",
                    {"1000000000", "2000000000", "6", "3", "3", "1.22"}},
        RankingCase{"large volumes",
                    "2000,2030",
                    "2147483647,-2147483647,0,0",
                    "-2147483647,0,0,0",
                    {"2000", "2030", "4294967294", "-2147483647", "6442450941", "1.50"}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so each other character of the
        // case label, such as a space or hyphen, becomes '_'.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Both fills read the same record but put a different key in column 0: the DailyBoard fill writes
// pname and the VarietyDays fill writes date.
TEST(RankingFill, ColumnZeroOfEachGrid)
{
    GridModel daily(GridKind::DailyBoard), days(GridKind::VarietyDays);
    const QJsonObject record{
        {"pname", "纯碱"}, {"date", "2026-12-10"}, {"p", "2000,2030"}, {"z", "10,2,3,1"}, {"s", "5,1,1,0"}};
    EXPECT_TRUE(FillDailyRanking(daily, QJsonArray{record}));
    EXPECT_TRUE(FillVarietyDays(days, QJsonArray{record}));
    EXPECT_EQ(daily.text(0, 0), QStringLiteral("纯碱"));
    EXPECT_EQ(days.text(0, 0), QStringLiteral("2026-12-10"));
}

// The date arrives as a JSON number and is still written as its digits, 20261210.
TEST(RankingFill, NumbersMayComeAsJsonNumbers)
{
    GridModel grid(GridKind::DailyBoard);
    EXPECT_TRUE(
        FillVarietyDays(grid, Json(R"([{"date":20261210,"p":"2000,2030","z":"10,2,3,1","s":"5,1,1,0"}])")));
    EXPECT_EQ(grid.text(0, 0), QStringLiteral("20261210"));
}

// An empty array still counts as a complete fill and returns true, but it does not shrink the
// grid. All 40 rows stay, with every cell empty.
TEST(RankingFill, EmptyArrayKeepsTheRows)
{
    GridModel grid(GridKind::DailyBoard);
    QJsonArray forty;
    for (int i = 0; i < 40; ++i)
        forty.append(Ranking("玻璃", "2000,2030", "10,2,3,1", "5,1,1,0"));
    // ASSERT stops the test here, so the later checks never run on a grid that did not reach 40
    // rows.
    ASSERT_TRUE(FillDailyRanking(grid, forty));
    EXPECT_EQ(grid.rowCount(), 40);
    grid.clear();
    EXPECT_TRUE(FillDailyRanking(grid, QJsonArray{}));
    EXPECT_EQ(grid.rowCount(), 40);
    for (int row = 0; row < 40; ++row)
        EXPECT_EQ(grid.rowTexts(row).join(QString()), QString()) << row;
}

// A faulty record stops the filling; what was written before stays.
struct FaultCase
{
    const char* name;
    const char* reply;
    QStringList secondRow; // what record 2 left behind
};

class RankingFault : public ::testing::TestWithParam<FaultCase>
{
};

// Each reply is three records with the faulty one in the middle. The fill returns false and the
// grid has three rows. The first record is complete (its change is 1.50), the middle row holds
// only the columns written before the fault, and the third row stays empty because filling stops.
TEST_P(RankingFault, StopsAndKeepsWhatWasWritten)
{
    GridModel grid(GridKind::DailyBoard);
    EXPECT_FALSE(FillDailyRanking(grid, Json(GetParam().reply)));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.text(0, 6), QStringLiteral("1.50"));
    EXPECT_EQ(Row(grid, 1), GetParam().secondRow);
    EXPECT_EQ(Row(grid, 2).join(QString()), QString());
}

// GOOD is a complete record, placed before and after each faulty one by string-literal
// concatenation.
#define GOOD R"({"pname":"纯碱","p":"2000,2030","z":"10,2,3,1","s":"5,1,1,0"})"
// The second rows show the order in which columns are written: the name, then both prices together
// with the change in column 6, then z, then s. A missing s keeps z's 6 and the change; a z in
// three parts keeps the prices and the change. Compare the RankingRow cases: there the short
// values '1,2' and '1,2,3' leave their columns empty and the fill still returns true. Here the
// longer '20002030' and '100,20,30' stop the fill.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankingFault,
    ::testing::Values(
        FaultCase{"missing_name",
                  "[" GOOD R"(,{"p":"2000,2030","z":"10,2,3,1","s":"5,1,1,0"},)" GOOD "]",
                  {"", "", "", "", "", "", ""}},
        FaultCase{"missing_s",
                  "[" GOOD R"(,{"pname":"玻璃","p":"2000,2030","z":"10,2,3,1"},)" GOOD "]",
                  {"玻璃", "2000", "2030", "6", "", "", "1.50"}},
        FaultCase{"p_without_comma",
                  "[" GOOD R"(,{"pname":"玻璃","p":"20002030","z":"10,2,3,1","s":"5,1,1,0"},)" GOOD "]",
                  {"玻璃", "", "", "", "", "", ""}},
        FaultCase{"z_with_three_parts",
                  "[" GOOD R"(,{"pname":"玻璃","p":"2000,2030","z":"100,20,30","s":"5,1,1,0"},)" GOOD "]",
                  {"玻璃", "2000", "2030", "", "", "", "1.50"}},
        FaultCase{"not_an_object", "[" GOOD R"(,"玻璃",)" GOOD "]", {"", "", "", "", "", "", ""}},
        FaultCase{"null_member",
                  "[" GOOD R"(,{"pname":"玻璃","p":null,"z":"10,2,3,1","s":"5,1,1,0"},)" GOOD "]",
                  {"玻璃", "", "", "", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply that is an object, or no value at all, returns false and writes nothing. The grid keeps
// the one empty row it starts with.
TEST(RankingFill, DataThatIsNoArrayFillsNothing)
{
    GridModel grid(GridKind::DailyBoard);
    EXPECT_FALSE(FillDailyRanking(grid, Json(R"({"pname":"纯碱"})")));
    EXPECT_FALSE(FillDailyRanking(grid, QJsonValue()));
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(Row(grid, 0).join(QString()), QString());
}

// The advice uses the distance of the score from 50, in either direction. The share is a third of
// it, the take-profit a fifth and the stop-loss a tenth, each rounded half to even. For 80 the
// distance is 30, giving 10, 6 and 3. For 57.5 it is 7.5: 2.5 goes to 2, 1.5 to 2 and 0.75 to 1.
TEST(PositionAdvice, ShareRoundedHalfToEven)
{
    const struct
    {
        double score;
        const char* advice;
    } cases[] = {
        {80, "仓位:10%,止盈:6%,止损:-3%"},  {35, "仓位:5%,止盈:3%,止损:-2%"},
        {65, "仓位:5%,止盈:3%,止损:-2%"},   {50, "仓位:0%,止盈:0%,止损:-0%"},
        {55, "仓位:2%,止盈:1%,止损:-0%"},   // 5/10 = 0.5 goes to 0
        {75, "仓位:8%,止盈:5%,止损:-2%"},   // 25/10 = 2.5 goes to 2
        {85, "仓位:12%,止盈:7%,止损:-4%"},  // 35/10 = 3.5 goes to 4
        {95, "仓位:15%,止盈:9%,止损:-4%"},  // 45/10 = 4.5 goes to 4
        {57.5, "仓位:2%,止盈:2%,止损:-1%"}, // a score between whole numbers keeps its fraction
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionAdvice(c.score), QString::fromUtf8(c.advice)) << c.score;
}

// Scores outside 0 to 100 are not clamped. 120 and −20 are both 70 from 50, giving 70 / 3 = 23.3 →
// 23, then 14 and 7. 100.5 is 50.5 away, giving 16.8 → 17, 10.1 → 10 and 5.05 → 5.
TEST(PositionAdvice, AnyFiniteScoreWhoseSharesFit)
{
    const struct
    {
        double score;
        const char* advice;
    } cases[] = {
        {120, "仓位:23%,止盈:14%,止损:-7%"},
        {-20, "仓位:23%,止盈:14%,止损:-7%"},
        {0, "仓位:17%,止盈:10%,止损:-5%"},
        {100, "仓位:17%,止盈:10%,止损:-5%"},
        {100.5, "仓位:17%,止盈:10%,止损:-5%"},
        // 2.7e19 − 50 is 2.7e19 in a double, and its thirds are exact: the largest shares that still fit.
        {2.7e19, "仓位:9000000000000000000%,止盈:5400000000000000000%,止损:-2700000000000000000%"},
        // A third of the distance beyond 2^63, or no finite number: no advice.
        {2.8e19, ""},
        {-2.8e19, ""},
        {1e300, ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionAdvice(c.score), QString::fromUtf8(c.advice)) << c.score;
}

// The change is (close − open) × 100 computed in 32-bit integers, then divided by open and shown
// with two decimals; an open of 0 gives empty text. For 3 to 4 it is 100 / 3 = 33.33. For 1 to
// 2147483647, the difference 2147483646 × 100 equals 100 × 2^31 − 200, which wraps to −200, so the
// result is -200.00.
TEST(ChangeText, TwoDecimalsOfTheWrappedDifference)
{
    EXPECT_EQ(ChangeText(2000, 2030), QStringLiteral("1.50"));
    EXPECT_EQ(ChangeText(2030, 2000), QStringLiteral("-1.48"));
    EXPECT_EQ(ChangeText(3, 4), QStringLiteral("33.33"));
    EXPECT_EQ(ChangeText(0, 4), QString());
    // (2147483647 − (−2147483648)) wraps to −1; × 100 gives −100.
    EXPECT_EQ(ChangeText(-2147483647 - 1, 2147483647), QStringLiteral("0.00"));
    EXPECT_EQ(ChangeText(1, 2147483647), QStringLiteral("-200.00"));
}

// The first four comma-separated parts are read as integers and combined as first − second − third
// + fourth; fewer than four parts return false. In '10, 2,x,1.5', the part ' 2' with its space
// still reads as 2, while 'x' and '1.5' count 0, so the result is 10 − 2 − 0 + 0 = 8.
TEST(NetVolume, FirstMinusSecondMinusThirdPlusFourth)
{
    qint64 net = 0;
    EXPECT_TRUE(NetVolume(QStringLiteral("10,2,3,1"), &net));
    EXPECT_EQ(net, 6);
    EXPECT_TRUE(NetVolume(QStringLiteral("10,2,3,1,99"), &net)); // a fifth part is not read
    EXPECT_EQ(net, 6);
    EXPECT_TRUE(NetVolume(QStringLiteral("10, 2,x,1.5"), &net)); // parts that are no integers count 0
    EXPECT_EQ(net, 8);
    EXPECT_FALSE(NetVolume(QStringLiteral("10,2,3"), &net));
}

// --- signal records ---

namespace {

// Builds a signal record with its time, variety name and direction key. dk is a QJsonValue so that
// cases can pass it either as a string or as a JSON number.
QJsonObject Record(const char* t, const char* name, QJsonValue dk)
{
    return {{"t", t}, {"pname", QString::fromUtf8(name)}, {"dk", dk}};
}

// Adds the score and type keys, which the LongShort fill needs and the other record fills do
// without.
QJsonObject LongShortRecord(const char* t, const char* name, QJsonValue dk, QJsonValue score, QJsonValue type)
{
    QJsonObject r = Record(t, name, dk);
    r.insert("score", score);
    r.insert("type", type);
    return r;
}

} // namespace

// In a LongShort grid, dk 0 writes the bearish word and 1 the bullish one. Type 1 writes the daily
// label and leaves the advice empty. Type 0 writes the 15-minute label and the PositionAdvice of
// the score. The third record gives every value as a JSON number and is read the same as the
// strings.
TEST(SignalRecordFill, LongShortColumns)
{
    GridModel grid(GridKind::LongShort);
    EXPECT_TRUE(
        FillSignalRecords(grid, QJsonArray{LongShortRecord("2026-12-10 14:45:00", "纯碱", "0", "30", "1"),
                                           LongShortRecord("2026-12-10 21:15:00", "玻璃", "1", "65", "0"),
                                           LongShortRecord("2026-12-10 22:00:00", "铁矿", 1, 80, 0)}));
    EXPECT_EQ(Row(grid, 0), (QStringList{"2026-12-10 14:45:00", "纯碱", "空", "30", "日线", ""}));
    EXPECT_EQ(Row(grid, 1),
              (QStringList{"2026-12-10 21:15:00", "玻璃", "多", "65", "15分钟", "仓位:5%,止盈:3%,止损:-2%"}));
    EXPECT_EQ(Row(grid, 2), (QStringList{"2026-12-10 22:00:00", "铁矿", "多", "80", "15分钟",
                                         "仓位:10%,止盈:6%,止损:-3%"}));
}

// The direction words of each record grid, and their rules for empty arrays.
struct RecordGridCase
{
    const char* name;
    bool (*fill)(GridModel&, const QJsonValue&);
    GridKind kind;
    const char* bullish;
    const char* bearish;
    bool emptyArrayShrinks;
    bool skipsFaultyRecords;
};

class RecordGrid : public ::testing::TestWithParam<RecordGridCase>
{
protected:
    // LongShort records need a score and type to be complete. A score of 40 with type 1 makes them
    // daily records, so no advice is involved.
    QJsonObject record(const char* t, const char* name, QJsonValue dk) const
    {
        return GetParam().kind == GridKind::LongShort ? LongShortRecord(t, name, dk, "40", "1")
                                                      : Record(t, name, dk);
    }
};

// A dk of 2 gets the same word as 1, so among the values tried here only 0 produces the bearish
// word.
TEST_P(RecordGrid, WritesTheDirectionWords)
{
    const RecordGridCase& c = GetParam();
    GridModel grid(c.kind);
    EXPECT_TRUE(c.fill(grid, QJsonArray{record("2026-12-10 09:15:00", "纯碱", "1"),
                                        record("2026-12-10 09:30:00", "玻璃", "0"),
                                        record("2026-12-10 09:45:00", "铁矿", 2)}));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.text(0, 2), QString::fromUtf8(c.bullish));
    EXPECT_EQ(grid.text(1, 2), QString::fromUtf8(c.bearish));
    EXPECT_EQ(grid.text(2, 2), QString::fromUtf8(c.bullish));
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("2026-12-10 09:30:00"));
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("玻璃"));
}

// After five rows, an empty array shrinks only the TurningPoints grid, down to no rows. The other
// grids keep five rows with every cell empty.
TEST_P(RecordGrid, EmptyArray)
{
    const RecordGridCase& c = GetParam();
    GridModel grid(c.kind);
    QJsonArray five;
    for (int i = 0; i < 5; ++i)
        five.append(record("2026-12-10 09:15:00", "纯碱", "1"));
    ASSERT_TRUE(c.fill(grid, five));
    grid.clear();
    EXPECT_TRUE(c.fill(grid, QJsonArray{}));
    EXPECT_EQ(grid.rowCount(), c.emptyArrayShrinks ? 0 : 5);
    for (int row = 0; row < grid.rowCount(); ++row)
        EXPECT_EQ(grid.rowTexts(row).join(QString()), QString());
}

// Removing dk from the middle record makes the fill return false in every grid, with that row's
// name already written and its direction cell empty. TurningPoints then goes on to write the third
// record, while the other grids stop and leave it empty. All grids keep three rows.
TEST_P(RecordGrid, FaultyRecord)
{
    const RecordGridCase& c = GetParam();
    GridModel grid(c.kind);
    QJsonObject faulty = record("2026-12-10 09:30:00", "玻璃", "0");
    faulty.remove("dk");
    const bool complete = c.fill(grid, QJsonArray{record("2026-12-10 09:15:00", "纯碱", "1"), faulty,
                                                  record("2026-12-10 09:45:00", "铁矿", "0")});
    EXPECT_FALSE(complete);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.text(0, 2), QString::fromUtf8(c.bullish));
    // The faulty record's row keeps what was written before the missing key.
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("玻璃"));
    EXPECT_EQ(grid.text(1, 2), QString());
    EXPECT_EQ(grid.text(2, 1), c.skipsFaultyRecords ? QStringLiteral("铁矿") : QString());
    EXPECT_EQ(grid.text(2, 2), c.skipsFaultyRecords ? QString::fromUtf8(c.bearish) : QString());
}

// Each case pairs a fill function with its grid kind, the words it writes for a bullish and a
// bearish dk, and the two behaviours that set TurningPoints apart.
INSTANTIATE_TEST_SUITE_P(Grids, RecordGrid,
                         ::testing::Values(RecordGridCase{"LongShort", &FillSignalRecords,
                                                          GridKind::LongShort, "多", "空", false, false},
                                           RecordGridCase{"TurningPoints", &FillTurningPoints,
                                                          GridKind::TurningPoints, "上拐", "下拐", true,
                                                          true},
                                           RecordGridCase{"Needles", &FillNeedles, GridKind::Needles,
                                                          "探底针", "避雷针", false, false},
                                           RecordGridCase{"Breakouts", &FillBreakouts, GridKind::Breakouts,
                                                          "向上突破", "向下突破", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A score that is not a number does not matter to a daily record, so its row is written and the
// fill goes on. At the 15-minute record it stops the fill, leaving that record's advice empty and
// the third row unwritten.
TEST(SignalRecordFill, ScoreThatIsNoNumberStopsAtA15MinuteRecord)
{
    GridModel grid(GridKind::LongShort);
    EXPECT_FALSE(
        FillSignalRecords(grid, QJsonArray{LongShortRecord("2026-12-10 09:15:00", "纯碱", "1", "high", "1"),
                                           LongShortRecord("2026-12-10 09:30:00", "玻璃", "1", "high", "0"),
                                           LongShortRecord("2026-12-10 09:45:00", "铁矿", "1", "70", "0")}));
    EXPECT_EQ(grid.text(0, 4), QStringLiteral("日线")); // a daily record needs no advice
    EXPECT_EQ(grid.text(1, 4), QStringLiteral("15分钟"));
    EXPECT_EQ(grid.text(1, 5), QString());
    EXPECT_EQ(grid.text(2, 0), QString());
}

// A 15-minute record whose score is a number but no sane score: the row is written without
// advice and the records after it still come.
struct InsaneScoreCase
{
    const char* name;
    QJsonValue score;
    const char* shown; // column 3
};

class InsaneScore : public ::testing::TestWithParam<InsaneScoreCase>
{
};

// The score is shown in column 3 as given: text exactly as typed, or a JSON number in its own
// formatting, such as 1e+20. No advice comes from these scores, yet the fill returns true. The
// next record is 15 from 50, so it gets 5, 3 and 2.
TEST_P(InsaneScore, LeavesTheAdviceEmpty)
{
    const InsaneScoreCase& c = GetParam();
    GridModel grid(GridKind::LongShort);
    EXPECT_TRUE(
        FillSignalRecords(grid, QJsonArray{LongShortRecord("2026-12-10 09:15:00", "纯碱", "1", c.score, "0"),
                                           LongShortRecord("2026-12-10 09:30:00", "玻璃", "0", "35", "0")}));
    EXPECT_EQ(Row(grid, 0), (QStringList{"2026-12-10 09:15:00", "纯碱", "多", c.shown, "15分钟", ""}));
    EXPECT_EQ(grid.text(1, 5), QString::fromUtf8("仓位:5%,止盈:3%,止损:-2%"));
}

// A third of 1e20 already exceeds 2^63, the limit that PositionAdvice's own tests show, so none of
// these scores yields advice.
INSTANTIATE_TEST_SUITE_P(
    Scores, InsaneScore,
    ::testing::Values(InsaneScoreCase{"TextOneE20", "1e20", "1e20"},
                      InsaneScoreCase{"TextOneE300", "1e300", "1e300"},
                      InsaneScoreCase{"TextMinusOneE300", "-1e300", "-1e300"},
                      InsaneScoreCase{"NumberOneE20", 1e20, "1e+20"},
                      InsaneScoreCase{"NumberMinusOneE300", -1e300, "-1.0000000000000001e+300"},
                      InsaneScoreCase{"Infinity", "inf", "inf"}, InsaneScoreCase{"NotANumber", "nan", "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

// 100.01 is 50.01 from 50 and −1 is 51 from it; both round to 17, 10 and 5. The JSON number −1 is
// shown as -1.
TEST(SignalRecordsFill, AScoreOutsideZeroToHundredStillGetsItsAdvice)
{
    GridModel grid(GridKind::LongShort);
    EXPECT_TRUE(
        FillSignalRecords(grid, QJsonArray{LongShortRecord("2026-12-10 09:15:00", "纯碱", "1", "100.01", "0"),
                                           LongShortRecord("2026-12-10 09:30:00", "玻璃", "0", -1, "0")}));
    EXPECT_EQ(grid.text(0, 5), QString::fromUtf8("仓位:17%,止盈:10%,止损:-5%"));
    EXPECT_EQ(grid.text(1, 3), QStringLiteral("-1"));
    EXPECT_EQ(grid.text(1, 5), QString::fromUtf8("仓位:17%,止盈:10%,止损:-5%"));
}

// d_duo fills the long grid and d_kong the short grid, each row being time, name and hint text.
// The 12 long records grow the long grid from its single row to 12.
TEST(MergedFill, BothListsSideBySide)
{
    GridModel longs(GridKind::MergedLong), shorts(GridKind::MergedShort);
    QJsonArray twelve, three;
    for (int i = 0; i < 12; ++i)
        twelve.append(QJsonObject{{"t", "2026-12-10 09:15:00"}, {"pname", "纯碱"}, {"hint", "多头信号"}});
    for (int i = 0; i < 3; ++i)
        three.append(QJsonObject{{"t", "2026-12-10 21:15:00"}, {"pname", "玻璃"}, {"hint", "空头信号"}});
    EXPECT_TRUE(FillMergedSignals(longs, shorts, QJsonObject{{"d_duo", twelve}, {"d_kong", three}}));
    EXPECT_EQ(longs.rowCount(), 12);
    EXPECT_EQ(shorts.rowCount(), 3);
    EXPECT_EQ(Row(longs, 11), (QStringList{"2026-12-10 09:15:00", "纯碱", "多头信号"}));
    EXPECT_EQ(Row(shorts, 2), (QStringList{"2026-12-10 21:15:00", "玻璃", "空头信号"}));

    // An empty short list after ten short rows keeps them, emptied.
    GridModel earlier(GridKind::MergedShort);
    earlier.setRows(10);
    EXPECT_TRUE(FillMergedSignals(longs, earlier, QJsonObject{{"d_duo", three}, {"d_kong", QJsonArray{}}}));
    EXPECT_EQ(earlier.rowCount(), 10);
}

// A reply missing either list, or one that is not an object, returns false without writing a cell
// in either grid.
TEST(MergedFill, MissingListOrFaultyLongRecordLeavesTheShortGrid)
{
    const QJsonArray one{QJsonObject{{"t", "2026-12-10 09:15:00"}, {"pname", "纯碱"}, {"hint", "多"}}};
    GridModel longs(GridKind::MergedLong), shorts(GridKind::MergedShort);
    EXPECT_FALSE(FillMergedSignals(longs, shorts, QJsonObject{{"d_duo", one}}));
    EXPECT_FALSE(FillMergedSignals(longs, shorts, QJsonObject{{"d_kong", one}}));
    EXPECT_FALSE(FillMergedSignals(longs, shorts, QJsonArray{one}));
    EXPECT_EQ(longs.text(0, 1), QString());
    EXPECT_EQ(shorts.text(0, 1), QString());

    // The middle long record has no hint. The long grid gets three rows, keeps the time and name
    // of the faulty row and stops there. The valid short list is therefore never written.
    const QJsonArray faulty{one[0], QJsonObject{{"t", "2026-12-10 09:30:00"}, {"pname", "玻璃"}}, one[0]};
    EXPECT_FALSE(FillMergedSignals(longs, shorts, QJsonObject{{"d_duo", faulty}, {"d_kong", one}}));
    EXPECT_EQ(longs.rowCount(), 3);
    EXPECT_EQ(Row(longs, 1), (QStringList{"2026-12-10 09:30:00", "玻璃", ""}));
    EXPECT_EQ(longs.text(2, 1), QString());
    EXPECT_EQ(shorts.text(0, 1), QString());
}
