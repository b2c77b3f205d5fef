/*
 * Pins down the trading calendar's free functions using fixed weekdays of one week. It covers
 * weekend detection and skipping, the trading-hour windows to the second, and the cutover that
 * moves an evening signal to the next trading date. It also covers the numbered fifteen-minute
 * slots with their captions, start and end times and calendar days, and the neighbouring trading
 * dates. One test swaps in a fake clock to show that the argument-free IsOutsideTradingHours reads
 * the injected clock. Each table-driven loop streams the case's input into the failure message, so
 * a failing row names itself.
 */
#include "protocol/TradingCalendar.h"
#include "platform/Clock.h"
#include "testing/FakeClock.h"

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::protocol;

namespace {
// 2026-12-07 is a Monday.
const QDate kMonday(2026, 12, 7);
const QDate kThursday(2026, 12, 10);
const QDate kFriday(2026, 12, 11);
const QDate kSaturday(2026, 12, 12);
const QDate kSunday(2026, 12, 13);
const QDate kNextMonday(2026, 12, 14);
} // namespace

TEST(TradingCalendar, Weekends)
{
    EXPECT_FALSE(IsWeekend(kMonday));
    EXPECT_FALSE(IsWeekend(kFriday));
    EXPECT_TRUE(IsWeekend(kSaturday));
    EXPECT_TRUE(IsWeekend(kSunday));
    // SkipWeekend moves a Saturday or a Sunday forward to the following Monday and returns a
    // weekday unchanged, as the Wednesday row below shows.
    EXPECT_EQ(SkipWeekend(kSunday), kNextMonday);
    EXPECT_EQ(SkipWeekend(kSaturday), kNextMonday);
    EXPECT_EQ(SkipWeekend(QDate(2026, 12, 9)), QDate(2026, 12, 9));
}

TEST(TradingCalendar, TradingHoursBoundaries)
{
    // Each row sits one second either side of a session edge. A session's opening second is
    // outside and its closing second plus twenty is the last one inside: 10:15:20 trades, 10:15:21
    // does not.
    struct Case
    {
        const char* time;
        bool outside;
    } cases[] = {
        {"00:30:00", true}, {"09:00:00", true}, {"09:00:01", false}, {"10:15:20", false},
        {"10:15:21", true}, {"10:30:00", true}, {"10:30:01", false}, {"11:30:20", false},
        {"11:30:21", true}, {"13:30:00", true}, {"13:30:01", false}, {"15:00:20", false},
        {"15:00:21", true}, {"21:00:00", true}, {"21:00:01", false}, {"23:00:20", false},
        {"23:00:21", true}, {"23:59:59", true},
    };
    for (const Case& c : cases) {
        const QDateTime t(kThursday, QTime::fromString(c.time, "HH:mm:ss"));
        EXPECT_EQ(IsOutsideTradingHours(t), c.outside) << c.time;
    }
    // Friday evening trades, while Saturday 10:00 and Sunday 21:30 are outside even though the
    // same clock times would fall inside a weekday session.
    EXPECT_FALSE(IsOutsideTradingHours(QDateTime(kFriday, QTime(21, 30))));
    EXPECT_TRUE(IsOutsideTradingHours(QDateTime(kSaturday, QTime(10, 0))));
    EXPECT_TRUE(IsOutsideTradingHours(QDateTime(kSunday, QTime(21, 30))));
}

TEST(TradingCalendar, ReadsTheInjectedClock)
{
    // The fake clock is read for its lifetime. 10:00 lies in the first morning session and noon in
    // the midday break, so the result flips only because the clock was moved.
    test::FakeClock fake(QDateTime(kThursday, QTime(10, 0)));
    EXPECT_FALSE(IsOutsideTradingHours());
    fake.set(QDateTime(kThursday, QTime(12, 0)));
    EXPECT_TRUE(IsOutsideTradingHours());
}

TEST(TradingCalendar, SignalTradingDate)
{
    // From 21:00 the evening belongs to the next trading date, so a Friday evening or a Saturday
    // rolls on to Monday, while early Monday morning stays on Monday.
    EXPECT_EQ(SignalTradingDate(kThursday, "20:59"), kThursday);
    EXPECT_EQ(SignalTradingDate(kThursday, "21:00"), kFriday);
    EXPECT_EQ(SignalTradingDate(kFriday, "21:00"), kNextMonday);
    EXPECT_EQ(SignalTradingDate(kFriday, "21:30"), kNextMonday);
    EXPECT_EQ(SignalTradingDate(kSaturday, "09:30"), kNextMonday);
    EXPECT_EQ(SignalTradingDate(kMonday, "00:15"), kMonday);
    // The chart window's automatic refresh cuts over at 20:30.
    EXPECT_EQ(SignalTradingDate(kThursday, "20:29", "20:30"), kThursday);
    // At exactly the cutover passed as the third argument the signal already moves forward, just
    // as 21:00 does in the two-argument form.
    EXPECT_EQ(SignalTradingDate(kThursday, "20:30", "20:30"), kFriday);
}

TEST(TradingCalendar, SignalTradingDateComparesTheTimeAsText)
{
    // Records carry seconds, and the service's text is not always a time: from "21:00" on, in the
    // order of texts, a time belongs to the next trading day, which from a Friday is the Monday.
    const struct
    {
        const char* time;
        QDate tradingDate;
    } cases[] = {
        {"21:00", kNextMonday}, {"20:59", kFriday},     {"21:30:00", kNextMonday},
        {"20:59:59", kFriday},  {"24:00", kNextMonday}, {"bad", kNextMonday},
        {"", kFriday},
    };
    // Worked through the text order: "bad" sorts after "21:00" because 'b' follows '2', so it
    // rolls to Monday. "24:00" and "21:30:00" also sort at or after "21:00", while the empty text
    // sorts before every time and stays on Friday.
    for (const auto& c : cases)
        EXPECT_EQ(SignalTradingDate(kFriday, QString::fromLatin1(c.time)), c.tradingDate)
            << '"' << c.time << '"';
}

TEST(TradingCalendar, SlotEndTimes)
{
    const struct
    {
        int slot;
        const char* caption;
    } cases[] = {
        {1, "21:15"},  {8, "23:00"},  {9, "09:15"},  {13, "10:15"}, {14, "10:45"},
        {17, "11:30"}, {18, "13:45"}, {23, "15:00"}, {0, "21:15"},  {24, "15:00"}, // clamped
    };
    // Slots 1 to 8 end 21:15 to 23:00 in the evening, 9 to 13 cover the early morning, 14 to 17
    // the late morning and 18 to 23 the afternoon. Slot 0 reads as slot 1 and slot 24 as slot 23.
    for (const auto& c : cases) {
        EXPECT_EQ(SlotCaption(c.slot), QString::fromLatin1(c.caption)) << "slot " << c.slot;
        EXPECT_EQ(SlotEndTime(c.slot), QTime::fromString(c.caption, "HH:mm")) << "slot " << c.slot;
    }
}

TEST(TradingCalendar, EverySlotCaptionIsItsEndTimeAsTheTablesShowIt)
{
    // The captions are spelt out beside the end times rather than formatted on each call.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const QString caption = SlotCaption(slot);
        // The spelt-out caption must equal the end time formatted as HH:mm, and must be exactly
        // five characters long.
        EXPECT_EQ(caption, SlotEndTime(slot).toString(QStringLiteral("HH:mm"))) << "slot " << slot;
        EXPECT_EQ(caption.size(), 5) << "slot " << slot;
        // A caption is an ordinary string: changing a copy leaves the next caption as it was.
        QString edited = caption;
        // Writing through the copy must leave the next caption untouched, whether or not the
        // returned string shared storage with the table.
        edited[0] = QLatin1Char('x');
        EXPECT_EQ(SlotCaption(slot), caption) << "slot " << slot;
    }
}

TEST(TradingCalendar, SlotsFollowEachOtherByFifteenMinutesWithinASession)
{
    // Slots 9, 14 and 18 open the day, the late morning and the afternoon after a break.
    for (int slot = 2; slot <= kSlotCount; ++slot) {
        // These three each follow a break: slot 9 the overnight gap, slot 14 the 10:15 to 10:30
        // pause, and slot 18 the midday break.
        if (slot == 9 || slot == 14 || slot == 18)
            continue;
        EXPECT_EQ(SlotEndTime(slot - 1).secsTo(SlotEndTime(slot)), 15 * 60) << "slot " << slot;
    }
}

TEST(TradingCalendar, TheSlotThatHoldsATimeOfDay)
{
    // A slot holds the times after the slot before it ended (or its session opened) up to its own end.
    const struct
    {
        QTime time;
        int slot;
    } cases[] = {
        {QTime(21, 0, 0), 0},    {QTime(21, 0, 1), 1},   {QTime(21, 15, 0), 1}, {QTime(21, 15, 1), 2},
        {QTime(23, 0, 0), 8},    {QTime(23, 0, 1), 0},   {QTime(9, 0, 0), 0},   {QTime(9, 0, 1), 9},
        {QTime(9, 21, 0), 10},   {QTime(10, 15, 0), 13}, {QTime(10, 20, 0), 0}, {QTime(10, 30, 0), 0},
        {QTime(10, 30, 1), 14},  {QTime(11, 30, 0), 17}, {QTime(12, 0, 0), 0},  {QTime(13, 30, 1), 18},
        {QTime(14, 59, 59), 23}, {QTime(15, 0, 0), 23},  {QTime(15, 0, 1), 0},  {QTime(20, 59, 59), 0},
        {QTime(0, 30, 0), 0},    {QTime(), 0},
    };
    // A session's opening second belongs to no slot and gives 0, and a slot's end second is still
    // in it: 21:15:00 is slot 1, 21:15:01 is slot 2. Times in breaks, outside sessions, or an
    // invalid QTime also give 0.
    for (const auto& c : cases)
        EXPECT_EQ(SlotHolding(c.time), c.slot) << c.time.toString("HH:mm:ss").toStdString();
    // A slot starts where the one before it ended, or at its session's opening, so slot 14 starts
    // at 10:30 rather than 10:15.
    EXPECT_EQ(SlotStartTime(1), QTime(21, 0));
    EXPECT_EQ(SlotStartTime(14), QTime(10, 30));
    EXPECT_EQ(SlotStartTime(18), QTime(13, 30));
    EXPECT_EQ(SlotStartTime(23), QTime(14, 45));
}

TEST(TradingCalendar, SlotEndsOnTheirDay)
{
    const struct
    {
        QDate tradingDate;
        int slot;
        QDateTime end;
    } cases[] = {
        {kNextMonday, 1, QDateTime(kFriday, QTime(21, 15))}, // the evening before is Friday's
        {kNextMonday, 8, QDateTime(kFriday, QTime(23, 0))},
        {kNextMonday, 9, QDateTime(kNextMonday, QTime(9, 15))},
        {kThursday, 1, QDateTime(kThursday.addDays(-1), QTime(21, 15))},
        {kThursday, 23, QDateTime(kThursday, QTime(15, 0))},
    };
    for (const auto& c : cases) {
        // Evening slots end on the previous trading date, so Monday's slot 1 ends on Friday and
        // Thursday's on the day before. SlotDay is the date part of SlotEnd.
        EXPECT_EQ(SlotEnd(c.tradingDate, c.slot), c.end)
            << c.tradingDate.toString().toStdString() << " slot " << c.slot;
        EXPECT_EQ(SlotDay(c.tradingDate, c.slot), c.end.date())
            << c.tradingDate.toString().toStdString() << " slot " << c.slot;
    }
}

TEST(TradingCalendar, NeighbouringTradingDates)
{
    // Both directions skip weekends: from a weekend day the previous trading date is Friday and
    // the next is Monday.
    EXPECT_EQ(PreviousTradingDate(kNextMonday), kFriday);
    EXPECT_EQ(PreviousTradingDate(kSunday), kFriday);
    EXPECT_EQ(PreviousTradingDate(kFriday), kThursday);
    EXPECT_EQ(NextTradingDate(kFriday), kNextMonday);
    EXPECT_EQ(NextTradingDate(kSaturday), kNextMonday);
    EXPECT_EQ(NextTradingDate(kThursday), kFriday);
}

TEST(TradingCalendar, TradingDateOfATimeOfDay)
{
    // TradingDateOf is the QTime form of SignalTradingDate. Before the evening opening the date
    // stays, and from it the next trading date applies. A Sunday morning rolls to Monday, and the
    // optional third argument again replaces the cutover.
    EXPECT_EQ(EveningSessionOpening(), QTime(21, 0));
    EXPECT_EQ(TradingDateOf(kThursday, QTime(20, 59, 59)), kThursday);
    EXPECT_EQ(TradingDateOf(kThursday, QTime(21, 0)), kFriday);
    EXPECT_EQ(TradingDateOf(kFriday, QTime(23, 0)), kNextMonday);
    EXPECT_EQ(TradingDateOf(kSunday, QTime(10, 0)), kNextMonday);
    EXPECT_EQ(TradingDateOf(kThursday, QTime(20, 29, 59), QTime(20, 30)), kThursday);
    EXPECT_EQ(TradingDateOf(kThursday, QTime(20, 30), QTime(20, 30)), kFriday);
    // A signal without a readable time stays on its own date.
    EXPECT_EQ(SignalTradingDate(kThursday, ""), kThursday);
}

TEST(TradingCalendar, TradingHoursCountWholeSeconds)
{
    // Milliseconds are dropped: 10:15:20.999 still counts as the last inside second, and
    // 09:00:00.999 as the opening second, which is outside.
    EXPECT_FALSE(IsOutsideTradingHours(QDateTime(kThursday, QTime(10, 15, 20, 999))));
    EXPECT_TRUE(IsOutsideTradingHours(QDateTime(kThursday, QTime(9, 0, 0, 999))));
}
