#pragma once

#include "service/MarketData.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

namespace orvandel::service {

// The replies of the market requests, built from the market data as of a moment: what the
// request handler sends and what the signal publisher analyses, so that a chart and the signals
// recorded from it agree. Safe to call from many threads at once.
class MarketReplies
{
public:
    explicit MarketReplies(MarketData& market);

    // Request 4: the fifteen-minute chart of a variety (its catalogue index) on a trading date.
    QJsonObject fifteenMinuteChart(int variety, const QDate& date, const QDateTime& now) const;
    // Request 6: the last 23 trading days of a variety.
    QJsonObject twentyThreeDayChart(int variety, const QDateTime& now) const;
    // Request 7: every variety's totals of a trading date.
    QJsonObject dailyRanking(const QDate& date, const QDateTime& now) const;
    // Request 8: a variety's totals of each of the last 23 trading days.
    QJsonObject varietyDays(int variety, const QDateTime& now) const;

private:
    QList<QDate> lastTradingDays(int variety, const QDateTime& now) const;

    MarketData& market_;
};

} // namespace orvandel::service
