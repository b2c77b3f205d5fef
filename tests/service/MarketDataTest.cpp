// The rules of the synthetic market: which dates and tradedTotal have data, and that the numbers
// are fixed per (variety, date) and shaped like a market the chart can show.
#include "service/MarketData.h"
#include "protocol/VarietyCatalogue.h"
#include "service/MarketReplies.h"

#include <QJsonDocument>

#include <algorithm>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

using namespace orvandel::service;
using orvandel::protocol::VarietyCatalogue;

namespace {

QDateTime at(const char* text)
{
    // Parses local time in the fixed format. A string in any other format gives an invalid
    // QDateTime.
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int indexOf(const char* code)
{
    // The catalogue index of a variety code, used as the variety number in MarketData's calls.
    return VarietyCatalogue::instance().indexOfCode(QLatin1String(code));
}

int tradedSlots(const DayData& day)
{
    // Counts the slots whose traded() is true; the rest are treated as untraded slots.
    return static_cast<int>(
        std::count_if(day.periods.begin(), day.periods.end(), [](const SlotData& s) { return s.traded(); }));
}

bool sameDay(const DayData& a, const DayData& b)
{
    // Walks a's periods and indexes b in the same way, so b must hold at least as many periods as
    // a.
    for (size_t i = 0; i < a.periods.size(); ++i) {
        const SlotData& x = a.periods[i];
        const SlotData& y = b.periods[i];
        if (x.main != y.main || x.retail != y.retail || x.open != y.open || x.close != y.close ||
            x.high != y.high || x.low != y.low)
            return false;
    }
    return true;
}

struct Handler
{
    MarketData market;
    // replies is built from the market member, so market must stay declared first for it to be
    // initialised before use.
    MarketReplies replies{market};
};

} // namespace

TEST(MarketDataRules, WhichDatesHaveData)
{
    struct Case
    {
        const char* name;
        QDate date;
        const char* now;
        bool data;
    };
    // Times are around a fixed Thursday, 2026-12-10. A day's data begins with its night session at
    // 21:00 the weekday evening before, so Friday evening already counts for Monday but not for
    // Tuesday.
    const Case cases[] = {
        {"today during the day", QDate(2026, 12, 10), "2026-12-10 14:20:00", true},
        {"yesterday", QDate(2026, 12, 9), "2026-12-10 14:20:00", true},
        {"a year ago", QDate(2025, 12, 10), "2026-12-10 14:20:00", true},
        {"Saturday", QDate(2026, 12, 12), "2026-12-14 10:00:00", false},
        {"Sunday", QDate(2026, 12, 13), "2026-12-14 10:00:00", false},
        {"tomorrow before the night session", QDate(2026, 12, 11), "2026-12-10 20:59:00", false},
        {"tomorrow once the night session began", QDate(2026, 12, 11), "2026-12-10 21:00:00", true},
        {"Monday from Friday evening", QDate(2026, 12, 14), "2026-12-11 21:30:00", true},
        {"Tuesday from Friday evening", QDate(2026, 12, 15), "2026-12-11 21:30:00", false},
        {"next week", QDate(2026, 12, 17), "2026-12-10 14:20:00", false},
        {"the last century", QDate(1999, 12, 31), "2026-12-10 14:20:00", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarketData::hasData(c.date, at(c.now)), c.data) << c.name;
}

TEST(MarketDataRules, WeekendsAndFutureDatesAnswerNoData)
{
    Handler h;
    const QDateTime now = at("2026-12-10 14:20:00");
    for (const QDate& date :
         {QDate(2026, 12, 12), QDate(2026, 12, 13), QDate(2026, 12, 11), QDate(2027, 1, 4)}) {
        // A zt of 5 is the no-data answer. The trading day on the last line answers 0.
        EXPECT_EQ(h.replies.fifteenMinuteChart(1, date, now).value("zt").toInt(), 5)
            << date.toString().toStdString();
        EXPECT_EQ(h.replies.dailyRanking(date, now).value("zt").toInt(), 5) << date.toString().toStdString();
    }
    EXPECT_EQ(h.replies.fifteenMinuteChart(1, QDate(2026, 12, 10), now).value("zt").toInt(), 0);
}

TEST(MarketDataRules, NightSlotsAreThePreviousWeekdayEvening)
{
    // Slots are numbered from 1. Slots 1–8 are the 21:00–23:00 night session of the previous
    // weekday, in 15-minute steps. Slot 9 ends at 09:15 on the day itself, and slot 23 ends at
    // 15:00.
    EXPECT_EQ(MarketData::slotEnd(QDate(2026, 12, 14), 1), at("2026-12-11 21:15:00")); // Monday <- Friday
    EXPECT_EQ(MarketData::slotEnd(QDate(2026, 12, 14), 8), at("2026-12-11 23:00:00"));
    EXPECT_EQ(MarketData::slotEnd(QDate(2026, 12, 14), 9), at("2026-12-14 09:15:00"));
    EXPECT_EQ(MarketData::slotEnd(QDate(2026, 12, 10), 14), at("2026-12-10 10:45:00"));
    EXPECT_EQ(MarketData::slotEnd(QDate(2026, 12, 10), 23), at("2026-12-10 15:00:00"));

    // Friday 21:40: Monday's first two night tradedTotal have traded, nothing else of Monday.
    MarketData market;
    // At 21:40, slots 1 and 2 (ending 21:15 and 21:30) have ended. Slot 3 ends at 21:45, so it has
    // not.
    const DayData monday = market.dayAsOf(indexOf("qh_boli"), QDate(2026, 12, 14), at("2026-12-11 21:40:00"));
    EXPECT_TRUE(monday.periods[0].traded());
    EXPECT_TRUE(monday.periods[1].traded());
    EXPECT_EQ(tradedSlots(monday), 2);
}

TEST(MarketDataRules, VarietiesWithoutNightTradingSendZerosForSlotsOneToEight)
{
    MarketData market;
    const QDate past(2026, 11, 25);
    for (const char* code : {"qh_gongyegui", "qh_tansuanli", "qh_jidan", "qh_shengzhu"}) {
        SCOPED_TRACE(code);
        // Day-only varieties leave slot indices 0–7 untraded and trade the 15 day slots. Night
        // varieties trade all 23.
        ASSERT_FALSE(MarketData::hasNightSession(indexOf(code)));
        const auto day = market.fullDay(indexOf(code), past);
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_FALSE(day->periods[static_cast<size_t>(slot)].traded());
        EXPECT_EQ(tradedSlots(*day), 15);
    }
    for (const char* code : {"qh_boli", "qh_hutong", "qh_doupo"}) {
        ASSERT_TRUE(MarketData::hasNightSession(indexOf(code)));
        EXPECT_EQ(tradedSlots(*market.fullDay(indexOf(code), past)), 23) << code;
    }
}

TEST(MarketDataRules, SlotsThatEndAfterNowAreZeros)
{
    struct Case
    {
        const char* now;
        int night;   // traded tradedTotal of a variety with night trading
        int dayOnly; // and of one without
    };
    // A slot counts as traded once its end is not after now. At 09:15:00, slot 9 ends exactly,
    // giving 9 and 1. At 10:29:59 it is still 13 and 5, and slot 14 counts from 10:45, so there is
    // no slot ending 10:30. At 13:00 it is still 17, so the afternoon slots end 13:45 to 15:00.
    const Case cases[] = {
        {"2026-12-09 21:00:00", 0, 0},   {"2026-12-09 21:15:00", 1, 0},  {"2026-12-09 23:59:00", 8, 0},
        {"2026-12-10 09:14:59", 8, 0},   {"2026-12-10 09:15:00", 9, 1},  {"2026-12-10 10:29:59", 13, 5},
        {"2026-12-10 10:45:00", 14, 6},  {"2026-12-10 13:00:00", 17, 9}, {"2026-12-10 15:00:00", 23, 15},
        {"2026-12-11 03:00:00", 23, 15},
    };
    MarketData market;
    const QDate date(2026, 12, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const DayData night = market.dayAsOf(indexOf("qh_chunjian"), date, at(c.now));
        const DayData dayOnly = market.dayAsOf(indexOf("qh_shengzhu"), date, at(c.now));
        EXPECT_EQ(tradedSlots(night), c.night);
        EXPECT_EQ(tradedSlots(dayOnly), c.dayOnly);
        // the traded slots are the earliest ones, and a zero slot is zero throughout
        for (int i = 0; i < kSlotCount; ++i) {
            const SlotData& s = night.periods[static_cast<size_t>(i)];
            // The traded slots must form an unbroken prefix. Untraded slots must sum to zero
            // across volume, retail, open, close and low.
            EXPECT_EQ(s.traded(), i < c.night);
            if (!s.traded()) {
                EXPECT_EQ(s.mainVolume() + s.retail[0] + s.open + s.close + s.low, 0);
            }
        }
    }
}

TEST(MarketDataRules, TheSameDayIsTheSameEverywhere)
{
    // Two separate MarketData objects are compared. The second is filled in reverse variety order
    // for another date first, to show that a day depends only on its variety and date.
    MarketData first;
    MarketData second;
    const QDate date(2026, 12, 3);
    // fill the second cache in another order first
    for (int v = 39; v >= 0; --v)
        second.fullDay(v, date.addDays(1));
    for (int v = 0; v < VarietyCatalogue::kSize; ++v)
        EXPECT_TRUE(sameDay(*first.fullDay(v, date), *second.fullDay(v, date))) << v;
    // Changing the date or the variety changes the data.
    EXPECT_FALSE(sameDay(*first.fullDay(1, date), *first.fullDay(1, date.addDays(1))));
    EXPECT_FALSE(sameDay(*first.fullDay(1, date), *first.fullDay(2, date)));

    // and so are whole replies
    Handler a;
    Handler b;
    const QDateTime now = at("2026-12-10 14:20:00");
    // Whole replies are serialised to JSON and compared byte for byte.
    EXPECT_EQ(QJsonDocument(a.replies.fifteenMinuteChart(5, QDate(2026, 12, 10), now)).toJson(),
              QJsonDocument(b.replies.fifteenMinuteChart(5, QDate(2026, 12, 10), now)).toJson());
    EXPECT_EQ(QJsonDocument(a.replies.twentyThreeDayChart(7, now)).toJson(),
              QJsonDocument(b.replies.twentyThreeDayChart(7, now)).toJson());
    // a partly traded day shows exactly the first tradedTotal of the complete one
    const DayData partial = first.dayAsOf(3, QDate(2026, 12, 10), now);
    const auto full = first.fullDay(3, QDate(2026, 12, 10));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(partial.periods[static_cast<size_t>(i)].close, full->periods[static_cast<size_t>(i)].close);
}

TEST(MarketDataRules, PricesAndCountsAreConsistent)
{
    MarketData market;
    int gaps = 0;
    int wideGaps = 0;
    for (int v = 0; v < VarietyCatalogue::kSize; ++v) {
        const MarketData::Variety& profile = MarketData::variety(v);
        QDate date(2026, 10, 1);
        int previousClose = 0;
        // nextTradingDate skips weekends, so the loop covers 40 trading days from 2026-10-01.
        for (int n = 0; n < 40; ++n, date = MarketData::nextTradingDate(date)) {
            const auto day = market.fullDay(v, date);
            int lastClose = 0;
            for (const SlotData& s : day->periods) {
                if (!s.traded())
                    continue;
                // For each traded slot, low and high bound open and close, prices stay between
                // half and twice the variety's level, and the close is a multiple of its tick.
                ASSERT_LE(s.low, std::min(s.open, s.close)) << v;
                ASSERT_GE(s.high, std::max(s.open, s.close)) << v;
                ASSERT_GT(s.low, profile.level / 2) << v;
                ASSERT_LT(s.high, profile.level * 2) << v;
                ASSERT_EQ(s.close % profile.tick, 0) << v;
                for (int i = 0; i < 4; ++i) {
                    ASSERT_GE(s.main[static_cast<size_t>(i)], 0);
                    ASSERT_GE(s.retail[static_cast<size_t>(i)], 0);
                }
                // lastClose is reset each day, so only slots within one day must open at the
                // previous traded slot's close.
                if (lastClose > 0) {
                    EXPECT_EQ(s.open, lastClose) << "slots follow on from each other";
                }
                lastClose = s.close;
            }
            // overnight gaps stay modest: the days join up
            if (previousClose > 0) {
                // The day's opening price, from summarize, is compared with the previous day's
                // last close. Every gap must stay under 5% of the level, and fewer than one in
                // fifty may exceed 2%.
                const int gap = std::abs(MarketData::summarize(*day).total.open - previousClose);
                EXPECT_LT(gap, profile.level * 0.05) << v << " " << n;
                ++gaps;
                wideGaps += gap > profile.level * 0.02 ? 1 : 0;
            }
            previousClose = lastClose;
        }
    }
    EXPECT_LT(wideGaps, gaps / 50);
}

TEST(MarketDataRules, TheDataShowWhatTheChartMarks)
{
    // Over many days the model must produce divergence, volume surges, needles and heavier
    // volume at the session opens; a flat or featureless market would leave the chart blank.
    MarketData market;
    int tradedTotal = 0;
    int divergent = 0;
    int surges = 0;
    int needles = 0;
    int belowLongShortFloor = 0;
    double openVolume = 0;
    double midVolume = 0;
    QDate date(2026, 9, 1);
    for (int n = 0; n < 30; ++n, date = MarketData::nextTradingDate(date)) {
        for (int v = 0; v < VarietyCatalogue::kSize; ++v) {
            const auto previous = market.fullDay(v, MarketData::previousTradingDate(date));
            qint64 previousVolume = 0;
            for (const SlotData& s : previous->periods)
                previousVolume += s.mainVolume();
            // The previous trading day's main volume is averaged per traded slot: 23 slots with a
            // night session, 15 without.
            const double average = double(previousVolume) / (MarketData::hasNightSession(v) ? 23 : 15);
            const auto day = market.fullDay(v, date);
            // Index 8 is slot 9, the 09:15 day open. Index 11 is slot 12, ending 10:00. Both trade
            // for every variety, so the sums cover all of them.
            openVolume += day->periods[8].mainVolume();
            midVolume += day->periods[11].mainVolume();
            for (const SlotData& s : day->periods) {
                if (!s.traded())
                    continue;
                ++tradedTotal;
                // A slot is divergent when main and retail net flows have opposite signs. A zero
                // on either side does not count.
                if ((s.mainNet() > 0 && s.retailNet() < 0) || (s.mainNet() < 0 && s.retailNet() > 0))
                    ++divergent;
                if (s.mainVolume() >= 2.5 * average)
                    ++surges;
                // A needle has a range above 0.36% of its low but an open-to-close body under
                // 0.32% of its open.
                if ((s.high - s.low) * 100.0 / s.low > 0.36 &&
                    std::abs(s.close - s.open) * 100.0 / s.open < 0.32)
                    ++needles;
                if (s.mainVolume() < 1600)
                    ++belowLongShortFloor;
            }
        }
    }
    // Each count must fall inside a band. At least half the slots diverge but not 95%, surges and
    // needles are above 1%, and surges stay under a fifth.
    EXPECT_GT(divergent, tradedTotal / 2);
    EXPECT_LT(divergent, tradedTotal * 95 / 100);
    EXPECT_GT(surges, tradedTotal / 100);
    EXPECT_LT(surges, tradedTotal / 5);
    EXPECT_GT(needles, tradedTotal / 100);
    EXPECT_LT(belowLongShortFloor, tradedTotal / 20);
    EXPECT_GT(openVolume, 1.5 * midVolume);
}

TEST(MarketDataRules, TheVolumeProfileLooksLikeAMarket)
{
    // Every slot stays within a few times the day's median, so no volume bar turns the others
    // into slivers; on average the opens and the close trade more than the hour before lunch;
    // and each variety trades at its own level.
    MarketData market;
    // share sums, per slot, the slot's volume divided by the day's mean. It is divided by
    // nightDays afterwards to give an average ratio.
    std::array<double, kSlotCount> share{}; // each slot's volume against its day's mean, summed
    int nightDays = 0;
    std::array<double, VarietyCatalogue::kSize> varietyMean{};
    constexpr int kDays = 60;
    QDate date(2026, 9, 1);
    for (int n = 0; n < kDays; ++n, date = MarketData::nextTradingDate(date)) {
        for (int v = 0; v < VarietyCatalogue::kSize; ++v) {
            SCOPED_TRACE(VarietyCatalogue::instance().nameAt(v).toStdString() + " " +
                         date.toString(Qt::ISODate).toStdString());
            const auto day = market.fullDay(v, date);
            std::vector<double> volumes;
            for (const SlotData& s : day->periods)
                if (s.traded())
                    volumes.push_back(s.mainVolume());
            // On a trading day, every slot of the variety's sessions trades in the complete day.
            ASSERT_EQ(volumes.size(), MarketData::hasNightSession(v) ? 23u : 15u);
            std::vector<double> sorted = volumes;
            std::sort(sorted.begin(), sorted.end());
            // With an even count, this picks the upper of the two middle values.
            const double median = sorted[sorted.size() / 2];
            EXPECT_LE(sorted.back(), 4.5 * median);
            const double mean = std::accumulate(volumes.begin(), volumes.end(), 0.0) / volumes.size();
            // Each day adds mean/kDays, so after the loop this holds the variety's average daily
            // mean.
            varietyMean[static_cast<size_t>(v)] += mean / kDays;
            if (MarketData::hasNightSession(v)) {
                ++nightDays;
                // Only night varieties add to share, because only they have slots 1–8 traded, and
                // a slot-0 share needs them.
                for (int slot = 1; slot <= kSlotCount; ++slot)
                    share[static_cast<size_t>(slot - 1)] +=
                        day->periods[static_cast<size_t>(slot - 1)].mainVolume() / mean;
            }
        }
    }
    for (int v = 0; v < VarietyCatalogue::kSize; ++v) {
        SCOPED_TRACE(VarietyCatalogue::instance().nameAt(v).toStdString());
        const double level = MarketData::variety(v).volume;
        EXPECT_GT(varietyMean[static_cast<size_t>(v)], 0.95 * level);
        EXPECT_LT(varietyMean[static_cast<size_t>(v)], 1.4 * level);
    }
    for (double& s : share)
        s /= nightDays;
    // Indices 14–16 are slots 15–17, ending 11:00, 11:15 and 11:30. Index 0 is the night open, 8
    // the day open and 22 the close.
    const double beforeLunch = (share[14] + share[15] + share[16]) / 3; // 11:00 .. 11:30
    EXPECT_GT(share[0], 1.5 * beforeLunch) << "night open";
    EXPECT_GT(share[8], 1.4 * beforeLunch) << "day open";
    EXPECT_GT(share[22], 1.3 * beforeLunch) << "close";
    EXPECT_LT(beforeLunch, 1.0);
}

TEST(MarketDataRules, LatestDataDateSkipsDaysThatHaveNotBegun)
{
    MarketData market;
    struct Case
    {
        const char* now;
        const char* code;
        QDate latest;
    };
    const Case cases[] = {
        {"2026-12-10 14:20:00", "qh_boli", QDate(2026, 12, 10)},
        {"2026-12-10 21:05:00", "qh_boli", QDate(2026, 12, 10)}, // Friday's night slot 1 ends 21:15
        {"2026-12-10 21:20:00", "qh_boli", QDate(2026, 12, 11)},
        {"2026-12-10 21:20:00", "qh_jidan", QDate(2026, 12, 10)},
        {"2026-12-13 12:00:00", "qh_boli", QDate(2026, 12, 14)}, // Friday evening belongs to Monday
        {"2026-12-13 12:00:00", "qh_jidan", QDate(2026, 12, 11)},
        {"2026-12-14 08:00:00", "qh_jidan", QDate(2026, 12, 11)},
    };
    // The latest date is the latest one with a traded slot for that variety. Friday's night slot 1
    // ends at 21:15, so at 21:05 Thursday is still the latest. A day-only variety stays on Friday
    // through the weekend and until Monday's 09:15 slot ends.
    for (const Case& c : cases)
        EXPECT_EQ(market.latestDataDate(indexOf(c.code), at(c.now)), c.latest) << c.now << " " << c.code;
}
