#include "features/TodaysSignals.h"
#include "testing/FakeClock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::features;

namespace {

PassedSignal Passed(const QString& time, int direction = 1, int value = 72, const QString& name = "玻璃")
{
    return {{QStringLiteral("qh_boli"), direction, QString::number(value), value, time}, name};
}

// Signals told apart by their times, all of the morning (a time is compared with 21:00 as text).
QList<PassedSignal> Batch(int count, const QString& prefix)
{
    QList<PassedSignal> batch;
    for (int i = 0; i < count; ++i)
        batch.append(Passed(prefix + QString::number(i)));
    return batch;
}

QStringList Column(const TodaysSignals& list, int column)
{
    QStringList out;
    for (int row = 0; row < list.rowCount(); ++row)
        out << list.data(list.index(row, column)).toString();
    return out;
}

struct TodaysSignalsTest : ::testing::Test
{
    test::FakeClock clock{QDateTime(QDate(2026, 12, 9), QTime(9, 30))};
    TodaysSignals list;
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(TodaysSignalsTest, NewestFirstWithTheirMarks)
{
    list.add({Passed("09:21", 1, 72), Passed("09:36", 0, 72, "纯碱")});
    list.add({Passed("10:05", 1, 0)}); // a turning point
    EXPECT_EQ(Column(list, TodaysSignals::TimeColumn), QStringList({"10:05", "09:36", "09:21"}));
    EXPECT_EQ(Column(list, TodaysSignals::VarietyColumn), QStringList({"玻璃", "纯碱", "玻璃"}));
    EXPECT_EQ(Column(list, TodaysSignals::MarkColumn), QStringList({"拐", "空", "多"}));
    EXPECT_EQ(list.data(list.index(1, TodaysSignals::MarkColumn), TodaysSignals::SideRole).toInt(),
              static_cast<int>(MarkSide::Short));
    EXPECT_EQ(list.signalAt(1).name, "纯碱");
    EXPECT_EQ(list.tradingDay(), QDate(2026, 12, 9));
    EXPECT_EQ(list.headerData(TodaysSignals::MarkColumn, Qt::Horizontal).toString(), "信号");
}

TEST_F(TodaysSignalsTest, TheNextTradingDayStartsEmpty)
{
    list.add({Passed("14:55")});
    // An evening signal belongs to the next trading day: the list starts over.
    list.add({Passed("21:05")});
    EXPECT_EQ(Column(list, TodaysSignals::TimeColumn), QStringList({"21:05"}));
    EXPECT_EQ(list.tradingDay(), QDate(2026, 12, 10));
    // And after midnight the night session is still that day.
    clock.set(QDateTime(QDate(2026, 12, 10), QTime(0, 40)));
    list.add({Passed("00:35")});
    EXPECT_EQ(Column(list, TodaysSignals::TimeColumn), QStringList({"00:35", "21:05"}));
}

TEST_F(TodaysSignalsTest, AFloodKeepsTheNewestAndCountsTheRest)
{
    QSignalSpy dropped(&list, &TodaysSignals::droppedChanged);
    list.add(Batch(TodaysSignals::kMostKept - 10, QStringLiteral("0a")));
    EXPECT_TRUE(dropped.isEmpty());
    list.add(Batch(25, QStringLiteral("0b")));
    ASSERT_EQ(list.rowCount(), TodaysSignals::kMostKept);
    EXPECT_EQ(list.dropped(), 15);
    EXPECT_EQ(list.signalAt(0).signal.time, "0b24");
    EXPECT_EQ(list.signalAt(TodaysSignals::kMostKept - 1).signal.time, "0a15") << "the oldest went first";

    // A single batch larger than the list keeps only its own newest.
    list.add(Batch(TodaysSignals::kMostKept + 500, QStringLiteral("0c")));
    ASSERT_EQ(list.rowCount(), TodaysSignals::kMostKept);
    EXPECT_EQ(list.dropped(), 15 + TodaysSignals::kMostKept + 500);
    EXPECT_EQ(list.signalAt(0).signal.time, QStringLiteral("0c%1").arg(TodaysSignals::kMostKept + 499));
    EXPECT_EQ(list.signalAt(TodaysSignals::kMostKept - 1).signal.time, "0c500");
    EXPECT_EQ(dropped.last().at(0).toInt(), list.dropped());

    // The count is of the day: the next one starts at zero.
    list.add({Passed("21:00")});
    EXPECT_EQ(list.dropped(), 0);
    EXPECT_EQ(list.rowCount(), 1);
}
