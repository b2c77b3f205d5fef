#include "service/MarketData.h"

#include "protocol/TradingCalendar.h"
#include "protocol/VarietyCatalogue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvandel::service {
namespace {

constexpr int kSlotSeconds = 15 * 60;
// How much of the main force's leaning an ordinary slot's price move takes, and the spread of
// the move's own noise, both in typical slot moves.
constexpr double kFlowWeight = 0.3;
constexpr double kOwnNoise = 0.85;

// In catalogue order: price level, slot volume of the main force, night session, tick.
constexpr std::array<MarketData::Variety, protocol::VarietyCatalogue::kSize> kVarieties{{
    {1600, 12000, true, 1},   // 纯碱
    {1300, 10000, true, 1},   // 玻璃
    {800, 9000, true, 1},     // 铁矿石
    {3500, 15000, true, 1},   // 螺纹钢
    {3600, 8000, true, 1},    // 热卷
    {2600, 6000, true, 1},    // 烧碱
    {3200, 5000, true, 1},    // 氧化铝
    {7500, 12000, true, 1},   // 白银
    {75000, 6000, false, 50}, // 碳酸锂
    {11000, 4000, false, 5},  // 工业硅
    {6000, 3000, false, 2},   // 硅铁
    {6200, 3000, false, 2},   // 锰硅
    {2900, 9000, true, 1},    // 燃油
    {1200, 7000, true, 1},    // 焦煤
    {2500, 12000, true, 1},   // 甲醇
    {4400, 6000, true, 1},    // 乙二醇
    {5000, 8000, true, 1},    // PVC
    {5000, 12000, true, 2},   // PTA
    {7800, 5000, true, 1},    // 塑料
    {7500, 5000, true, 1},    // 苯乙烯
    {14000, 6000, true, 5},   // 棉花
    {8500, 9000, true, 2},    // 棕榈油
    {7800, 7000, true, 2},    // 豆油
    {9000, 5000, true, 1},    // 菜油
    {3000, 14000, true, 1},   // 豆粕
    {2400, 8000, true, 1},    // 菜粕
    {2300, 6000, true, 1},    // 玉米
    {5600, 5000, true, 1},    // 白糖
    {3400, 3000, false, 1},   // 鸡蛋
    {14000, 2500, false, 5},  // 生猪
    {8000, 3000, false, 1},   // 苹果
    {4000, 2500, true, 1},    // 豆一
    {1800, 5000, false, 1},   // 尿素
    {5500, 6000, true, 2},    // 纸浆
    {15000, 5000, true, 5},   // 橡胶
    {12500, 2000, true, 5},   // 20号胶
    {13000, 4000, true, 5},   // 不锈钢
    {125000, 5000, true, 10}, // 沪镍
    {75000, 4000, true, 10},  // 沪铜
    {250000, 2000, true, 10}, // 沪锡
}};

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// SplitMix64 with our own uniform and normal draws: the standard library's distributions
// may differ between implementations, and the data must be the same everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        return mix(state_);
    }
    // [0, 1)
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double a, double b) { return a + (b - a) * uniform(); }
    double normal()
    {
        const double u1 = std::max(uniform(), 1e-12);
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    std::uint64_t state_;
};

double unitHash(std::uint64_t a, std::uint64_t b)
{
    return static_cast<double>(mix(a * 0x100000001B3ull ^ mix(b)) >> 11) * (1.0 / 9007199254740992.0);
}

// Weekdays since a fixed Monday: consecutive trading days get consecutive numbers.
qint64 weekdayIndex(const QDate& date)
{
    const qint64 days = date.toJulianDay() - QDate(2000, 1, 3).toJulianDay();
    const qint64 weeks = days >= 0 ? days / 7 : (days - 6) / 7;
    const qint64 rest = days - weeks * 7;
    return weeks * 5 + std::min<qint64>(rest, 5);
}

// The slowly moving price around which a variety's days are built.
double anchorPrice(int v, qint64 day)
{
    const double level = kVarieties[static_cast<size_t>(v)].level;
    const double p1 = unitHash(static_cast<std::uint64_t>(v), 1) * 2 * std::numbers::pi;
    const double p2 = unitHash(static_cast<std::uint64_t>(v), 2) * 2 * std::numbers::pi;
    const double p3 = unitHash(static_cast<std::uint64_t>(v), 3) * 2 * std::numbers::pi;
    const double t = static_cast<double>(day);
    const double noise =
        unitHash(static_cast<std::uint64_t>(v) + 1000, static_cast<std::uint64_t>(day)) * 2 - 1;
    return level * (1.0 + 0.07 * std::sin(2 * std::numbers::pi * t / 67 + p1) +
                    0.035 * std::sin(2 * std::numbers::pi * t / 23 + p2) +
                    0.015 * std::sin(2 * std::numbers::pi * t / 7 + p3) + 0.008 * noise);
}

int toTick(double price, int tick)
{
    const double stepped = std::round(price / tick) * tick;
    return static_cast<int>(std::max<double>(tick, stepped));
}

// Splits `volume` of one side into the four action counts so that their net is `netShare`
// of the volume: bullish actions (long-open, short-close) against bearish ones.
std::array<int, 4> splitCounts(double volume, double netShare, Random& r)
{
    const double bull = volume * (0.5 + netShare / 2);
    const double bear = volume - bull;
    const double longOpen = bull * r.between(0.36, 0.72);
    const double shortOpen = bear * r.between(0.36, 0.72);
    const int lo = static_cast<int>(std::lround(longOpen));
    const int sc = static_cast<int>(std::lround(bull)) - lo;
    const int so = static_cast<int>(std::lround(shortOpen));
    const int lc = static_cast<int>(std::lround(bear)) - so;
    return {lo, std::max(lc, 0), so, std::max(sc, 0)};
}

// How heavily each slot trades against the variety's level, as futures volume runs: heaviest
// at the night open, easing through the evening, a second peak at the day open (the day's
// heaviest slot for a variety without night trading), lightest before the lunch break, a small
// lift when the afternoon reopens and rising again into the close.
double sessionVolumeFactor(int slot, bool night)
{
    static constexpr std::array<double, kSlotCount> kProfile{
        1.9,  1.4,  1.15, 1.0,  0.95, 0.9,  0.88, 0.92,       // 21:15 .. 23:00
        1.6,  1.25, 1.05, 0.95, 0.9,  0.95, 0.9,  0.86, 0.86, // 09:15 .. 11:30
        1.05, 0.95, 0.95, 1.0,  1.12, 1.4};                   // 13:45 .. 15:00
    if (slot == protocol::kLastEveningSlot + 1 && !night)
        return 1.9;
    return kProfile[static_cast<size_t>(slot - 1)];
}

// A slot's ordinary spread around its profile: seldom more than a third either way.
double volumeNoise(Random& r)
{
    return std::exp(0.18 * std::clamp(r.normal(), -2.0, 2.0));
}

} // namespace

const MarketData::Variety& MarketData::variety(int varietyIndex)
{
    return kVarieties[static_cast<size_t>(
        std::clamp(varietyIndex, 0, protocol::VarietyCatalogue::kSize - 1))];
}

bool MarketData::hasNightSession(int varietyIndex)
{
    return variety(varietyIndex).night;
}

QDate MarketData::previousTradingDate(const QDate& date)
{
    return protocol::PreviousTradingDate(date);
}

QDate MarketData::nextTradingDate(const QDate& date)
{
    return protocol::NextTradingDate(date);
}

QDateTime MarketData::slotEnd(const QDate& tradingDate, int slot)
{
    return protocol::SlotEnd(tradingDate, slot);
}

QDateTime MarketData::slotStart(const QDate& tradingDate, int slot)
{
    return QDateTime(protocol::SlotDay(tradingDate, slot), protocol::SlotStartTime(slot));
}

int MarketData::begunSlotCount(const QDate& tradingDate, const QDateTime& now)
{
    const int ended = tradedSlotCount(tradingDate, now);
    return ended < kSlotCount && now > slotStart(tradingDate, ended + 1) ? ended + 1 : ended;
}

QDateTime MarketData::signalMoment(int varietyIndex, const QDate& tradingDate, int slot, int which)
{
    // A generator of its own, apart from the day's: the moments move nothing of the day's data.
    const std::uint64_t day = static_cast<std::uint64_t>(tradingDate.toJulianDay());
    Random r(mix((static_cast<std::uint64_t>(varietyIndex) * 0x1000003ull ^ day) * 0x100000001B3ull ^
                 (static_cast<std::uint64_t>(slot) << 8 | static_cast<std::uint64_t>(which & 0xff))));
    const int secondsBeforeEnd = static_cast<int>(r.uniform() * kSlotSeconds); // 0 .. kSlotSeconds - 1
    return slotEnd(tradingDate, slot).addSecs(-secondsBeforeEnd);
}

QDate MarketData::currentTradingDate(const QDateTime& now)
{
    return protocol::TradingDateOf(now.date(), now.time());
}

int MarketData::tradedSlotCount(const QDate& tradingDate, const QDateTime& now)
{
    // Compared field by field: this runs for every chart request, and building local
    // date-times for the comparison would cost more than the rest of the lookup.
    const QDate evening = previousTradingDate(tradingDate);
    const QDate today = now.date();
    const QTime time = now.time();
    int count = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const QDate day = slot <= protocol::kLastEveningSlot ? evening : tradingDate;
        const bool ended = today > day || (today == day && time >= protocol::SlotEndTime(slot));
        if (!ended)
            break;
        ++count;
    }
    return count;
}

bool MarketData::hasData(const QDate& date, const QDateTime& now)
{
    return date.isValid() && date >= QDate(2000, 1, 1) && !protocol::IsWeekend(date) &&
           date <= currentTradingDate(now);
}

DayData MarketData::generate(int v, const QDate& date)
{
    const Variety& profile = variety(v);
    const qint64 day = weekdayIndex(date);
    Random r(
        mix(static_cast<std::uint64_t>(v) * 0x1000003ull ^ static_cast<std::uint64_t>(date.toJulianDay())));

    DayData out;
    out.date = date;
    const double level = profile.level;
    const double slotMove = level * 0.0035; // typical move of one slot
    const double target = anchorPrice(v, day + 1);
    double price = anchorPrice(v, day) + r.normal() * level * 0.002;
    double intent = r.normal() * 0.5; // the main force's current leaning, -1.5..1.5
    const int first = profile.night ? 1 : 9;

    for (int slot = first; slot <= kSlotCount; ++slot) {
        const int remaining = kSlotCount - slot + 1;
        const bool shock = r.uniform() < 0.07;
        const bool needle = !shock && r.uniform() < 0.07;

        const double pull = std::clamp((target - price) / (slotMove * remaining), -1.0, 1.0);
        intent = 0.7 * intent + 0.3 * 1.2 * r.normal();
        intent += pull;
        if (shock)
            intent = (r.uniform() < 0.5 ? -1.0 : 1.0) * r.between(0.9, 1.4);
        intent = std::clamp(intent, -1.5, 1.5);

        // A shock is a surge against the variety's whole day, wherever in the day it falls, so
        // that it stands out as a breakout without dwarfing the rest of the chart.
        double volume = profile.volume * sessionVolumeFactor(slot, profile.night) * volumeNoise(r);
        if (shock)
            volume = std::max(volume, profile.volume * r.between(3.0, 3.8));
        const double netShare = std::clamp((shock ? 0.16 : 0.09) * intent, -0.25, 0.25);

        // Retail mostly leans against the main force; now and then it runs with it.
        const double retailVolume = volume * r.between(0.6, 1.1);
        double retailShare = -0.45 * netShare + 0.03 * r.normal();
        if (r.uniform() < 0.15)
            retailShare = 0.5 * netShare;
        retailShare = std::clamp(retailShare, -0.3, 0.3);

        SlotData& s = out.periods[static_cast<size_t>(slot - 1)];
        s.main = splitCounts(volume, netShare, r);
        s.retail = splitCounts(retailVolume, retailShare, r);

        // The price follows the main force only loosely: most of an ordinary slot's move is noise
        // of its own, so what the flows of one slot show foretells little of the next. The pull
        // towards the target reaches the price whole, partly through the flows, so the day still
        // ends near it. A shock's strong move goes the way of its surge.
        double move =
            shock ? 1.8 * slotMove * (0.9 * intent + 0.5 * r.normal())
                  : slotMove * (kFlowWeight * intent + (1 - kFlowWeight) * pull + kOwnNoise * r.normal());
        double upWick = std::abs(r.normal()) * 0.35 * slotMove;
        double downWick = std::abs(r.normal()) * 0.35 * slotMove;
        if (needle) {
            move *= 0.2;
            const double wick = price * r.between(0.005, 0.008);
            if (r.uniform() < 0.5)
                upWick = wick;
            else
                downWick = wick;
        }
        const int open = toTick(price, profile.tick);
        const int close = toTick(price + move, profile.tick);
        s.open = open;
        s.close = close;
        s.high = std::max(toTick(std::max(open, close) + upWick, profile.tick), std::max(open, close));
        s.low = std::min(toTick(std::min(open, close) - downWick, profile.tick), std::min(open, close));
        price = close;
    }
    return out;
}

std::shared_ptr<const DayData> MarketData::fullDay(int varietyIndex, const QDate& date)
{
    const qint64 key = date.toJulianDay() * 64 + varietyIndex;
    {
        std::lock_guard lock(mutex_);
        const auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second;
    }
    auto day = std::make_shared<const DayData>(generate(varietyIndex, date));
    std::lock_guard lock(mutex_);
    if (cache_.size() >= 8192)
        cache_.clear();
    cache_.emplace(key, day);
    return day;
}

DayData MarketData::dayAsOf(int varietyIndex, const QDate& date, const QDateTime& now)
{
    DayData day = *fullDay(varietyIndex, date);
    for (int slot = tradedSlotCount(date, now) + 1; slot <= kSlotCount; ++slot)
        day.periods[static_cast<size_t>(slot - 1)] = SlotData{};
    return day;
}

QDate MarketData::latestDataDate(int varietyIndex, const QDateTime& now)
{
    QDate date = protocol::SkipWeekend(currentTradingDate(now));
    const DayData day = dayAsOf(varietyIndex, date, now);
    const bool any =
        std::any_of(day.periods.begin(), day.periods.end(), [](const SlotData& s) { return s.traded(); });
    return any ? date : previousTradingDate(date);
}

DayTotals MarketData::summarize(const DayData& day)
{
    DayTotals sum;
    sum.date = day.date;
    for (const SlotData& s : day.periods) {
        if (!s.traded())
            continue;
        if (!sum.traded) {
            sum.total.open = s.open;
            sum.total.high = s.high;
            sum.total.low = s.low;
            sum.traded = true;
        }
        sum.total.close = s.close;
        sum.total.high = std::max(sum.total.high, s.high);
        sum.total.low = std::min(sum.total.low, s.low);
        for (size_t i = 0; i < 4; ++i) {
            sum.total.main[i] += s.main[i];
            sum.total.retail[i] += s.retail[i];
        }
    }
    return sum;
}

} // namespace orvandel::service
