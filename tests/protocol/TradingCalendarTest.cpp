#include "platform/Clock.h"
#include "testing/FakeClock.h"
#include "protocol/TradingCalendar.h"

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
    EXPECT_EQ(SkipWeekend(kSunday), kNextMonday);
    EXPECT_EQ(SkipWeekend(kSaturday), kNextMonday);
    EXPECT_EQ(SkipWeekend(QDate(2026, 12, 9)), QDate(2026, 12, 9));
}

TEST(TradingCalendar, TradingHoursBoundaries)
{
    struct Case {
        const char* time;
        bool outside;
    } cases[] = {
        {"00:30:00", true},  {"09:00:00", true},  {"09:00:01", false}, {"10:15:20", false},
        {"10:15:21", true},  {"10:30:00", true},  {"10:30:01", false}, {"11:30:20", false},
        {"11:30:21", true},  {"13:30:00", true},  {"13:30:01", false}, {"15:00:20", false},
        {"15:00:21", true},  {"21:00:00", true},  {"21:00:01", false}, {"23:00:20", false},
        {"23:00:21", true},  {"23:59:59", true},
    };
    for (const Case& c : cases) {
        const QDateTime t(kThursday, QTime::fromString(c.time, "HH:mm:ss"));
        EXPECT_EQ(IsOutsideTradingHours(t), c.outside) << c.time;
    }
    EXPECT_FALSE(IsOutsideTradingHours(QDateTime(kFriday, QTime(21, 30))));
    EXPECT_TRUE(IsOutsideTradingHours(QDateTime(kSaturday, QTime(10, 0))));
    EXPECT_TRUE(IsOutsideTradingHours(QDateTime(kSunday, QTime(21, 30))));
}

TEST(TradingCalendar, ReadsTheInjectedClock)
{
    test::FakeClock fake(QDateTime(kThursday, QTime(10, 0)));
    EXPECT_FALSE(IsOutsideTradingHours());
    fake.set(QDateTime(kThursday, QTime(12, 0)));
    EXPECT_TRUE(IsOutsideTradingHours());
}

TEST(TradingCalendar, SignalTradingDate)
{
    EXPECT_EQ(SignalTradingDate(kThursday, "20:59"), kThursday);
    EXPECT_EQ(SignalTradingDate(kThursday, "21:00"), kFriday);
    EXPECT_EQ(SignalTradingDate(kFriday, "21:00"), kNextMonday);
    EXPECT_EQ(SignalTradingDate(kFriday, "21:30"), kNextMonday);
    EXPECT_EQ(SignalTradingDate(kSaturday, "09:30"), kNextMonday);
    EXPECT_EQ(SignalTradingDate(kMonday, "00:15"), kMonday);
    // The chart window's automatic refresh cuts over at 20:30.
    EXPECT_EQ(SignalTradingDate(kThursday, "20:29", "20:30"), kThursday);
    EXPECT_EQ(SignalTradingDate(kThursday, "20:30", "20:30"), kFriday);
}
