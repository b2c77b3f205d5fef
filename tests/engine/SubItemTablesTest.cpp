// The sub-item tables filled from `d` and the long/short value.

#include "engine/SubItemTables.h"
#include "engine/drawing/ChartEngine.h"
#include "testing/CaseNames.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

using namespace orvandel::engine;

// Each row gives total, main net, retail net, mode and the expected value. Mode 2 selects the day
// scale; any other mode selects fifteen-minute. The rows' notes trace the intermediate values.
// EXPECT_DOUBLE_EQ allows only a few ulps, so each clamped or computed value must come out
// essentially exact.
TEST(LongShortValue, WorkedExamples)
{
    struct Case
    {
        std::int32_t total, mainNet, retailNet;
        int mode; // 1 a fifteen-minute slot, 2 a day
        double value;
    } cases[] = {
        {1599, 1000, 0, 1, 50.0},                                // below 1600: f = 0
        {2000, 1000, 0, 1, 80.0},                                // g = 1.0 clamped to 0.8 since |0| < |200|
        {2000, 1000, -500, 1, 95.0},                             // opposite signs, k = 3.3, g = 1.825 -> 0.95
        {500000, 100000, 0, 2, 95.0},                            // v = 70, m = 3.2, 114 -> 95
        {0, 0, 0, 2, 50.0},           {-5000, 1000, 0, 1, 50.0}, // negative totals count as below 1600
        {2000, 100, 100, 1, 46.0},    // same sign, k = 1.8: (100 − 180) / 2000 = −0.04
        {400000, -40000, 0, 2, 20.0}, // g = 0.4, v = 40, m = 3 -> 20
    };
    for (const Case& c : cases) {
        const ChartKind scale = c.mode == 2 ? ChartKind::TwentyThreeDay : ChartKind::FifteenMinute;
        EXPECT_DOUBLE_EQ(LongShortValue(c.total, c.mainNet, c.retailNet, scale), c.value)
            << c.total << " " << c.mainNet << " " << c.retailNet << " mode " << c.mode;
    }
}

namespace {

// Puts the same record under every key from t1 to tkSlotCount.
QJsonObject DWithAllSlots(const QString& record)
{
    QJsonObject d;
    for (int i = 1; i <= kSlotCount; ++i)
        d.insert(QStringLiteral("t%1").arg(i), record);
    return d;
}

// Starts from freshly reset fifteen-minute tables, whose captions are also copied into labels,
// even when run with the day kind. run() turns a thrown ReplyFault into fault = true. This leaves
// the tables and progress exactly as they stood when the fill stopped, so tests can inspect them.
struct Filled
{
    SubItemTable main = SubItemTable::Reset(ChartKind::FifteenMinute);
    SubItemTable retail = SubItemTable::Reset(ChartKind::FifteenMinute);
    std::array<QString, kSlotCount> labels = SubItemTable::Reset(ChartKind::FifteenMinute).captions;
    SlotTable table;
    SubItemProgress progress;
    bool fault = false;

    void run(const QJsonObject& d, ChartKind kind = ChartKind::FifteenMinute)
    {
        try {
            FillSubItemTables(d, main, retail, labels, table, kind, progress);
        } catch (const ReplyFault&) {
            fault = true;
        }
    }
};

} // namespace

TEST(SubItemTables, FillsCountsAndNets)
{
    // Only t1 differs from all-zero records, so progress must still reach all 23 slots.
    QJsonObject d = DWithAllSlots(QStringLiteral("0,0,0,0,0,0,0,0"));
    d.insert(QStringLiteral("t1"), QStringLiteral("10,2,5,1,3,3,4,4"));
    Filled f;
    f.run(d);
    ASSERT_FALSE(f.fault);
    EXPECT_EQ(f.progress.completed, 23);
    EXPECT_EQ(f.progress.mainColumns, 23);
    // The table is indexed by slot number. mainVolume is 10 + 2 + 5 + 1 = 18, and the value is 50
    // because a total of 18 is below 1600.
    const SlotRecord& s = f.table[1];
    EXPECT_EQ(s.mainNet, 4);
    EXPECT_EQ(s.mainVolume, 18);
    EXPECT_EQ(s.retailNet, 0);
    EXPECT_EQ(s.slotValue, 50.0);
    // Table columns are numbered by slot. Rows 0 to 3 hold the four counts and row 4 holds the
    // net.
    const QString mainColumn[] = {"10", "2", "5", "1", "4"};
    const QString retailColumn[] = {"3", "3", "4", "4", "0"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(f.main.cell(row, 1), mainColumn[row]);
        EXPECT_EQ(f.retail.cell(row, 1), retailColumn[row]);
    }
}

namespace {

// The usual records are read by a quicker way than records with blanks or quotes; both must
// come out the same.
struct RecordCase
{
    const char* name;
    const char* plain;
    const char* general;
};

// The general form of each row adds spaces or quotes an item, while the plain form does not. Both
// forms must fill the tables identically.
std::vector<RecordCase> PlainRecordRows()
{
    return {
        {"signs and a caption", "5,-3,+2,0,7,8,9,10,12-05", " 5, -3, +2, 0, 7, 8, 9, 10, 12-05"},
        {"no caption", "1,2,3,4,5,6,7,8", "1, 2,3,4,5,6,7,8"},
        {"empty caption", "1,2,3,4,5,6,7,8,", "1,2,3,4,5,6,7,8, "},
        {"more items than a caption", "1,2,3,4,5,6,7,8,9,10", "1,2,3,4,5,6,7,8,\"9\",10"},
        {"the 32-bit limits", "2147483647,-2147483648,0,0,0,0,0,0", "2147483647, -2147483648,0,0,0,0,0,0"},
    };
}

class PlainRecord : public ::testing::TestWithParam<RecordCase>
{
};

} // namespace

TEST_P(PlainRecord, ReadsLikeAnyOther)
{
    const RecordCase& c = GetParam();
    Filled plain;
    // Both forms are read in day mode, with the same record in every slot.
    plain.run(DWithAllSlots(QString::fromLatin1(c.plain)), ChartKind::TwentyThreeDay);
    Filled general;
    general.run(DWithAllSlots(QString::fromLatin1(c.general)), ChartKind::TwentyThreeDay);
    ASSERT_FALSE(plain.fault);
    ASSERT_FALSE(general.fault);
    EXPECT_EQ(plain.main.values, general.main.values);
    EXPECT_EQ(plain.retail.values, general.retail.values);
    EXPECT_EQ(plain.main.captions, general.main.captions);
    EXPECT_EQ(plain.labels, general.labels);
    EXPECT_EQ(plain.table[1].slotValue, general.table[1].slotValue);
}

INSTANTIATE_TEST_SUITE_P(SubItemTables, PlainRecord, ::testing::ValuesIn(PlainRecordRows()),
                         orvandel::test::CaseName());

TEST(SubItemTables, CountsPastWhatARecordHoldsAreAFaultEitherWay)
{
    // A count past 32 bits, or ten digits of an eleven-digit count, is a fault either way.
    for (const char* record : {"2147483648,0,0,0,0,0,0,0", "12345678901,0,0,0,0,0,0,0", "1,2,3,4,5,6,7"}) {
        Filled f;
        f.run(DWithAllSlots(QString::fromLatin1(record)));
        EXPECT_TRUE(f.fault) << record;
        EXPECT_EQ(f.progress.completed, 0) << record;
    }
}

TEST(SubItemTables, CaptionOnlyFromRecordsThatCarryOne)
{
    QJsonObject d = DWithAllSlots(QStringLiteral("1,1,1,1,1,1,1,1"));
    d.insert(QStringLiteral("t4"), QStringLiteral("1,1,1,1,1,1,1,1,11-05"));
    Filled f;
    f.run(d, ChartKind::TwentyThreeDay);
    EXPECT_EQ(f.main.captions[3], QStringLiteral("11-05"));
    EXPECT_EQ(f.retail.captions[3], QStringLiteral("11-05"));
    EXPECT_EQ(f.labels[3], QStringLiteral("11-05"));
    // The next record has no caption and leaves its column as it was.
    EXPECT_EQ(f.main.captions[4], QStringLiteral("22:15"));
    EXPECT_EQ(f.labels[4], QStringLiteral("22:15"));
}

TEST(SubItemTables, FaultsStopAtTheSlotAndKeepEarlierSlots)
{
    struct Case
    {
        const char* name;
        int slot;
        QString record; // empty: the key is left out
        int filled;
        // mainColumns counts slot 5 as well when its four main counts were read before the
        // failure. Example: "seven items" writes main column 5 (cell(0, 5) is "1") and then fails
        // on the retail part. "three items" fails before writing anything.
        bool mainWritten; // the slot's main-force column was written before the fault
    } cases[] = {
        {"missing key", 5, QString(), 4, false},
        {"seven items", 5, QStringLiteral("1,2,3,4,5,6,7"), 4, true},
        {"three items", 5, QStringLiteral("1,2,3"), 4, false},
        {"bad main count", 5, QStringLiteral("1,x,3,4,5,6,7,8"), 4, false},
        {"bad retail count", 5, QStringLiteral("1,2,3,4,5,6,7,1.5"), 4, true},
        {"bad retail count with a caption", 5, QStringLiteral("1,2,3,4,1,x,1,1,12-05"), 4, true},
        {"not text", 5, QString(), 4, false},
    };
    for (const Case& c : cases) {
        QJsonObject d = DWithAllSlots(QStringLiteral("9,9,9,9,9,9,9,9"));
        // "missing key" and "not text" both have an empty record, so the name tells them apart.
        // "not text" stores the number 12 under t5, while "missing key" removes t5.
        if (c.record.isEmpty() && QString::fromLatin1(c.name) == QLatin1String("not text"))
            d.insert(QStringLiteral("t5"), 12);
        else if (c.record.isEmpty())
            d.remove(QStringLiteral("t5"));
        else
            d.insert(QStringLiteral("t5"), c.record);
        Filled f;
        f.run(d);
        EXPECT_TRUE(f.fault) << c.name;
        EXPECT_EQ(f.progress.completed, c.filled) << c.name;
        EXPECT_EQ(f.progress.mainColumns, c.mainWritten ? c.filled + 1 : c.filled) << c.name;
        // Slot 4 keeps its 9s from before the fault. Slot 5's retail column and slot 6 are never
        // written, so they stay 0.
        EXPECT_EQ(f.main.cell(0, 4), QStringLiteral("9")) << c.name;
        EXPECT_EQ(f.main.cell(0, 5), c.mainWritten ? QStringLiteral("1") : QStringLiteral("0")) << c.name;
        // A caption read before the fault is kept in slot 5's column.
        if (c.record.endsWith(QLatin1String("12-05"))) {
            EXPECT_EQ(f.main.captions[4], QStringLiteral("12-05")) << c.name;
        }
        EXPECT_EQ(f.retail.cell(0, 5), QStringLiteral("0")) << c.name;
        EXPECT_EQ(f.main.cell(0, 6), QStringLiteral("0")) << c.name;
    }
}

TEST(SubItemTables, BadTableStopsTheWholeChart)
{
    QJsonObject reply;
    QJsonObject d = DWithAllSlots(QStringLiteral("9,9,9,9,9,9,9,9"));
    // t3 holds only three items, so filling stops at slot 3.
    d.insert(QStringLiteral("t3"), QStringLiteral("9,9,9"));
    reply.insert(QStringLiteral("d"), d);
    QJsonObject k;
    for (int i = 1; i <= kSlotCount; ++i)
        k.insert(QStringLiteral("t%1").arg(i), QStringLiteral("1500,1500,1500,1500"));
    reply.insert(QStringLiteral("k"), k);
    const ChartResult result = RunChart(reply, ChartKind::FifteenMinute, AnalysisSettings{});
    EXPECT_TRUE(result.stoppedAtFault);
    EXPECT_FALSE(result.seriesAnalysed);
    EXPECT_TRUE(result.displayList.empty());
    // 9 × 4 = 36: the slots before the faulty one stay filled.
    EXPECT_EQ(result.table[1].mainVolume, 36);
    EXPECT_EQ(result.table[1].open, 0); // the series part never ran
    // The total column is left at its reset "0".
    EXPECT_EQ(result.mainTable.cell(0, kTotalColumn), QStringLiteral("0"));
}
