// The data flag: when the data on show were fetched, and when it turns red.
#include "session/DataFreshness.h"

#include <gtest/gtest.h>

using orvandel::session::DataFreshness;

namespace {

// Builds a local time on one fixed day from HH:mm:ss text, so the cases differ only in clock time.
QDateTime at(const char* time)
{
    return QDateTime(QDate(2026, 12, 10), QTime::fromString(QLatin1String(time), QStringLiteral("HH:mm:ss")));
}

} // namespace

TEST(DataFreshness, NothingBeforeTheFirstOutcome)
{
    // Before any fetched or failed call the flag is empty and not stale, even with a 9 s period.
    const DataFreshness::Flag f = DataFreshness().flag(at("14:31:05"), 9);
    EXPECT_TRUE(f.text.isEmpty());
    EXPECT_FALSE(f.stale);
}

TEST(DataFreshness, HowTheFlagReads)
{
    // Outcomes in order, then the flag at a moment, with or without a refresh period.
    const struct Case
    {
        const char* name;
        const char* fetched; // nullptr: none
        const char* failed;  // nullptr: none
        const char* now;
        // Data turn stale only when older than twice this period: with 9 s and a fetch at
        // 14:31:05, 14:31:23 is 18 s old and still fresh, 14:31:24 is 19 s and stale. Zero means
        // no refresh, so age alone never makes the flag stale.
        int refreshSeconds;
        const char* text;
        // A recorded failure makes the flag stale whatever the period, until a later fetch clears
        // it.
        bool stale;
        // Lines join with newlines in a fixed order: fetch time, last failure, then the overdue
        // note, which names twice the period.
        const char* toolTip;
    } cases[] = {
        {"fresh", "14:31:05", nullptr, "14:31:10", 9, "数据 14:31:05", false,
         "数据获取于 2026-12-10 14:31:05"},
        {"two periods exactly is still fresh", "14:31:05", nullptr, "14:31:23", 9, "数据 14:31:05", false,
         "数据获取于 2026-12-10 14:31:05"},
        {"older than two periods", "14:31:05", nullptr, "14:31:24", 9, "数据 14:31:05", true,
         "数据获取于 2026-12-10 14:31:05\n已超过两个刷新周期（18 秒）没有新数据"},
        {"old but nothing refreshes", "14:31:05", nullptr, "15:40:00", 0, "数据 14:31:05", false,
         "数据获取于 2026-12-10 14:31:05"},
        {"the last refresh failed", "14:31:05", "14:31:14", "14:31:15", 9, "数据 14:31:05", true,
         "数据获取于 2026-12-10 14:31:05\n最近一次获取失败：2026-12-10 14:31:14"},
        {"a failure without refresh", "14:31:05", "14:31:14", "14:31:15", 0, "数据 14:31:05", true,
         "数据获取于 2026-12-10 14:31:05\n最近一次获取失败：2026-12-10 14:31:14"},
        {"failed from the start", nullptr, "14:31:14", "14:31:15", 9, "获取失败 14:31:14", true,
         "最近一次获取失败：2026-12-10 14:31:14"},
        {"failed long ago and old", "14:31:05", "14:31:14", "14:32:00", 9, "数据 14:31:05", true,
         "数据获取于 2026-12-10 14:31:05\n最近一次获取失败：2026-12-10 14:31:14\n已超过两个刷新周期（18 "
         "秒）没有新数据"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object per case, so no outcome carries over to the next.
        DataFreshness freshness;
        if (c.fetched)
            freshness.fetched(at(c.fetched));
        if (c.failed)
            freshness.failed(at(c.failed));
        const DataFreshness::Flag f = freshness.flag(at(c.now), c.refreshSeconds);
        EXPECT_EQ(f.text, QString::fromUtf8(c.text));
        EXPECT_EQ(f.stale, c.stale);
        EXPECT_EQ(f.toolTip, QString::fromUtf8(c.toolTip));
    }
}

TEST(DataFreshness, ASuccessAfterAFailureClearsTheFlag)
{
    DataFreshness freshness;
    freshness.fetched(at("14:31:05"));
    freshness.failed(at("14:31:14"));
    EXPECT_TRUE(freshness.flag(at("14:31:15"), 9).stale);
    // At 14:31:24 the new data are 1 s old and the earlier failure no longer counts.
    freshness.fetched(at("14:31:23"));
    const DataFreshness::Flag f = freshness.flag(at("14:31:24"), 9);
    EXPECT_FALSE(f.stale);
    EXPECT_EQ(f.text, "数据 14:31:23");
}

TEST(DataFreshness, DataTakenOffTheScreenLeaveNoFetchTimeBehind)
{
    DataFreshness freshness;
    freshness.fetched(at("14:31:05"));
    // A query of another date empties the window: nothing to say until it ends.
    freshness.cleared();
    EXPECT_TRUE(freshness.flag(at("14:31:06"), 9).text.isEmpty());
    // With no fetch time left there is nothing to age, so even minutes later the flag is not
    // stale.
    EXPECT_FALSE(freshness.flag(at("14:40:00"), 9).stale);
    // It fails: the flag tells the failure alone.
    freshness.failed(at("14:31:14"));
    const DataFreshness::Flag f = freshness.flag(at("14:31:15"), 9);
    // With no fetch left, text and tooltip carry the failure alone, as when failing from the
    // start.
    EXPECT_EQ(f.text, "获取失败 14:31:14");
    EXPECT_TRUE(f.stale);
    EXPECT_EQ(f.toolTip, "最近一次获取失败：2026-12-10 14:31:14");
}
