/*
 * Builds the JSON replies of the chart and ranking requests from MarketData as seen at a given
 * `now`. Each reply starts as a bare status object and gains members whose values are comma-joined
 * number strings, keyed t1, t2 and so on by slot or by day. The day being shown is cut at `now`,
 * while the band closes and the references come from full earlier days. The helpers below only
 * format numbers, so identical data always gives identical text.
 */
#include "service/MarketReplies.h"

#include "protocol/VarietyCatalogue.h"
#include "protocol/Wire.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvandel::service {
namespace {

using protocol::VarietyCatalogue;
namespace field = protocol::field;
using protocol::kDateFormat;

// A reply holding only the status member; successful replies add their members to it.
QJsonObject status(int zt)
{
    return QJsonObject{{field::status, zt}};
}

// Comma-separated with no leading or trailing comma; an empty list gives an empty string.
QString joinInts(std::initializer_list<int> values)
{
    QString out;
    for (const int v : values) {
        if (!out.isEmpty())
            out += QLatin1Char(',');
        out += QString::number(v);
    }
    return out;
}

QString countsText(const std::array<int, 4>& c)
{
    return joinInts({c[0], c[1], c[2], c[3]});
}

// Eight numbers, main force then retail, each in long-open, long-close, short-open, short-close
// order; an untraded slot gives eight zeros.
QString slotCounts(const SlotData& s)
{
    return joinInts(
        {s.main[0], s.main[1], s.main[2], s.main[3], s.retail[0], s.retail[1], s.retail[2], s.retail[3]});
}

QString slotPrices(const SlotData& s)
{
    return joinInts({s.open, s.close, s.high, s.low});
}

// Slot 3 gives "t3"; the day charts reuse it for the position of a day in the window.
QString slotKey(int slot)
{
    return QStringLiteral("t%1").arg(slot);
}

} // namespace

MarketReplies::MarketReplies(MarketData& market) : market_(market) {}

QJsonObject MarketReplies::fifteenMinuteChart(int variety, const QDate& date, const QDateTime& now) const
{
    if (!MarketData::hasData(date, now))
        return status(protocol::kStatusNoData);
    // The chart's day is cut at `now`, but the previous day is taken whole, so its closes and
    // references never change during the day.
    const DayData day = market_.dayAsOf(variety, date, now);
    const auto previous = market_.fullDay(variety, MarketData::previousTradingDate(date));

    QJsonObject d;
    QJsonObject k;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const SlotData& s = day.periods[static_cast<size_t>(slot - 1)];
        d.insert(slotKey(slot), slotCounts(s));
        k.insert(slotKey(slot), slotPrices(s));
    }

    QStringList closes;
    qint64 volume = 0;
    qint64 gap = 0;
    int traded = 0;
    for (const SlotData& s : previous->periods) {
        if (!s.traded())
            continue;
        closes << QString::number(s.close);
        volume += s.mainVolume();
        gap += std::abs(s.mainNet() - s.retailNet());
        ++traded;
    }
    // Whole-number division: 100000 lots over 20 traded slots gives 5000.
    const qint64 averageVolume = traded > 0 ? volume / traded : 0;
    // The mean absolute gap between main and retail net per traded slot, divided by 80 and kept at
    // least 1: a gap of 16000 over 20 slots gives 800 / 80 = 10. A previous day with no traded
    // slot gives 0.
    const qint64 gapReference =
        traded > 0 ? std::max<qint64>(1, std::llround(double(gap) / traded / 80.0)) : 0;

    const DayTotals summary = MarketData::summarize(day);
    const QString name = VarietyCatalogue::instance().nameAt(variety);
    // An untraded day reads as the name, the date and 未开盘, without prices or nets.
    const QString s = summary.traded ? QStringLiteral("%1 %2 开%3 收%4 主力净量%5 散户净量%6")
                                           .arg(name, date.toString(kDateFormat))
                                           .arg(summary.total.open)
                                           .arg(summary.total.close)
                                           .arg(summary.total.mainNet())
                                           .arg(summary.total.retailNet())
                                     : QStringLiteral("%1 %2 未开盘").arg(name, date.toString(kDateFormat));

    QJsonObject reply = status(protocol::kStatusSuccess);
    reply.insert(field::counts, d);
    reply.insert(field::prices, k);
    reply.insert(field::bandCloses, closes.join(QLatin1Char(',')));
    reply.insert(field::references, QStringLiteral("%1,%2").arg(averageVolume).arg(gapReference));
    reply.insert(field::summary, s);
    return reply;
}

// Twenty-three dates (kSlotCount serves as the count) ending at the latest date with traded data,
// oldest first because each earlier date is prepended.
QList<QDate> MarketReplies::lastTradingDays(int variety, const QDateTime& now) const
{
    QList<QDate> days;
    QDate date = market_.latestDataDate(variety, now);
    for (int i = 0; i < kSlotCount; ++i) {
        days.prepend(date);
        date = MarketData::previousTradingDate(date);
    }
    return days;
}

QJsonObject MarketReplies::twentyThreeDayChart(int variety, const QDateTime& now) const
{
    const QList<QDate> days = lastTradingDays(variety, now);
    QJsonObject d;
    QJsonObject k;
    for (int i = 0; i < days.size(); ++i) {
        const DayTotals sum = MarketData::summarize(market_.dayAsOf(variety, days[i], now));
        // Each day's counts carry its month and day after the eight numbers, so the client can
        // label the bar.
        d.insert(slotKey(i + 1),
                 slotCounts(sum.total) + QLatin1Char(',') + days[i].toString(QStringLiteral("MM-dd")));
        k.insert(slotKey(i + 1), slotPrices(sum.total));
    }
    QStringList closes;
    // The band closes are those of the 23 full trading days before the window's first day, oldest
    // first, so none of them falls inside the window itself.
    QDate before = days.first();
    for (int i = 0; i < kSlotCount; ++i) {
        before = MarketData::previousTradingDate(before);
        closes.prepend(QString::number(MarketData::summarize(*market_.fullDay(variety, before)).total.close));
    }
    QJsonObject reply = status(protocol::kStatusSuccess);
    reply.insert(field::counts, d);
    reply.insert(field::prices, k);
    reply.insert(field::bandCloses, closes.join(QLatin1Char(',')));
    return reply;
}

// Lists every catalogue variety in catalogue order, so a variety that has not traded yet still has
// a row.
QJsonObject MarketReplies::dailyRanking(const QDate& date, const QDateTime& now) const
{
    if (!MarketData::hasData(date, now))
        return status(protocol::kStatusNoData);
    QJsonArray data;
    bool anyTraded = false;
    const VarietyCatalogue& catalogue = VarietyCatalogue::instance();
    for (int v = 0; v < catalogue.size(); ++v) {
        DayTotals sum = MarketData::summarize(market_.dayAsOf(v, date, now));
        if (!sum.traded) {
            // Not open yet: the price stands at the previous close.
            const int close =
                MarketData::summarize(*market_.fullDay(v, MarketData::previousTradingDate(date))).total.close;
            // Its counts stay zero; only the prices are filled, so the ranking shows no change for
            // it.
            sum.total.open = close;
            sum.total.close = close;
        }
        anyTraded = anyTraded || sum.traded;
        data.append(QJsonObject{
            {field::varietyName, catalogue.nameAt(v)},
            {field::openClose, joinInts({sum.total.open, sum.total.close})},
            {field::mainCounts, countsText(sum.total.main)},
            {field::retailCounts, countsText(sum.total.retail)},
        });
    }
    // If no variety has traded at `now`, the whole date reads as having no data, not as a list of
    // flat rows.
    if (!anyTraded)
        return status(protocol::kStatusNoData);
    QJsonObject reply = status(protocol::kStatusSuccess);
    reply.insert(field::data, data);
    return reply;
}

// No data check here: the dates come from lastTradingDays, and an untraded day simply gives zeros.
QJsonObject MarketReplies::varietyDays(int variety, const QDateTime& now) const
{
    QJsonArray data;
    for (const QDate& date : lastTradingDays(variety, now)) {
        const DayTotals sum = MarketData::summarize(market_.dayAsOf(variety, date, now));
        data.append(QJsonObject{
            {field::date, date.toString(kDateFormat)},
            {field::openClose, joinInts({sum.total.open, sum.total.close})},
            {field::mainCounts, countsText(sum.total.main)},
            {field::retailCounts, countsText(sum.total.retail)},
        });
    }
    QJsonObject reply = status(protocol::kStatusSuccess);
    reply.insert(field::data, data);
    return reply;
}

} // namespace orvandel::service
