#pragma once

#include "protocol/TradingCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace orvandel::service {

// One fifteen-minute slot: main-force and retail counts in the order long-open, long-close,
// short-open, short-close, and the slot's prices. A slot without trading is all zeros.
struct SlotData
{
    std::array<int, 4> main{};
    std::array<int, 4> retail{};
    int open = 0;
    int close = 0;
    int high = 0;
    int low = 0;

    bool traded() const { return high != 0; }
    int mainNet() const { return main[0] - main[1] - main[2] + main[3]; }
    int retailNet() const { return retail[0] - retail[1] - retail[2] + retail[3]; }
    int mainVolume() const { return main[0] + main[1] + main[2] + main[3]; }
};

using protocol::kSlotCount;

struct DayData
{
    QDate date;
    std::array<SlotData, kSlotCount> periods{}; // slot 1 at index 0
};

// A whole trading day in one record: first open, last close, extremes and summed counts.
struct DayTotals
{
    QDate date;
    SlotData total;
    bool traded = false;
};

// Synthetic but coherent market data. Every (variety, trading date) has one fixed day,
// computed from a seeded order-flow model: the price follows the main force's net loosely (with
// noise of its own, so that one slot's flows foretell little of the next), retail leans against
// it, volume is heavier at the session opens, and now and then a shock (a
// volume surge with a strong move) or a needle (a long wick) appears. Each day drifts towards
// a slowly moving anchor price, so consecutive days join up. The same inputs always give the
// same numbers, on any machine.
class MarketData
{
public:
    struct Variety
    {
        int level;  // typical price
        int volume; // typical main-force volume of a slot
        bool night; // trades in the evening session
        int tick;   // price step
    };

    // `varietyIndex` is the VarietyCatalogue index, 0..39.
    static const Variety& variety(int varietyIndex);
    static bool hasNightSession(int varietyIndex);

    // When slot 1..23 of a trading date ends: slots 1-8 in the evening of the previous
    // weekday, 9-23 on the date itself.
    static QDateTime slotEnd(const QDate& tradingDate, int slot);
    // When slot 1..23 begins, by the trading calendar. The slot holds the moments after
    // that, up to and including its end.
    static QDateTime slotStart(const QDate& tradingDate, int slot);
    // How many slots of the trading date have begun at `now`: those that have ended, and the
    // one under way.
    static int begunSlotCount(const QDate& tradingDate, const QDateTime& now);
    // The moment inside the slot at which a signal of the variety forms: after the slot's start
    // and at or before its end, whole seconds, the same on every machine. `which` tells the
    // signals of one slot apart.
    static QDateTime signalMoment(int varietyIndex, const QDate& tradingDate, int slot, int which);
    static QDate previousTradingDate(const QDate& date);
    static QDate nextTradingDate(const QDate& date);
    // The trading date that `now` belongs to: from 21:00 the next weekday's.
    static QDate currentTradingDate(const QDateTime& now);
    // How many slots of the trading date have ended at `now`: always the first ones.
    static int tradedSlotCount(const QDate& tradingDate, const QDateTime& now);
    // Weekends, dates after the current trading date and dates before 2000 have no data.
    static bool hasData(const QDate& date, const QDateTime& now);

    // The complete day, as it reads once every slot has traded.
    std::shared_ptr<const DayData> fullDay(int varietyIndex, const QDate& date);
    // The day as seen at `now`: slots that end after `now` are zeros.
    DayData dayAsOf(int varietyIndex, const QDate& date, const QDateTime& now);
    // The latest trading date with at least one traded slot of the variety at `now`.
    QDate latestDataDate(int varietyIndex, const QDateTime& now);

    static DayTotals summarize(const DayData& day);

private:
    static DayData generate(int varietyIndex, const QDate& date);

    std::mutex mutex_;
    std::unordered_map<qint64, std::shared_ptr<const DayData>> cache_;
};

} // namespace orvandel::service
