/*
 * Records the time of the last successful fetch and the time of the last failed one. It turns
 * them, with the current time and a refresh period, into the flag's text, red state and tooltip.
 * fetched and failed each overwrite one time, cleared resets both, and flag only reads them.
 */
#include "session/DataFreshness.h"

#include <QStringList>

namespace orvandel::session {
namespace {

QString timeOf(const QDateTime& at)
{
    return at.toString(QStringLiteral("HH:mm:ss"));
}

QString momentOf(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

void DataFreshness::fetched(const QDateTime& at)
{
    fetchedAt_ = at;
}

void DataFreshness::failed(const QDateTime& at)
{
    failedAt_ = at;
}

void DataFreshness::cleared()
{
    fetchedAt_ = {};
    failedAt_ = {};
}

DataFreshness::Flag DataFreshness::flag(const QDateTime& now, int refreshSeconds) const
{
    Flag f;
    const bool everFetched = fetchedAt_.isValid();
    // A failure counts as the latest outcome when nothing was ever fetched or it is no older than
    // the fetch, a tie included: fetched 14:31:05 and failed 14:31:14 reads as failed.
    const bool lastFailed = failedAt_.isValid() && (!everFetched || failedAt_ >= fetchedAt_);
    if (!everFetched && !lastFailed)
        return f;

    // The fetch time wins whenever there is one, even after a later failure; the failure time
    // shows only when nothing was ever fetched.
    f.text = everFetched ? QStringLiteral("数据 ") + timeOf(fetchedAt_)
                         : QStringLiteral("获取失败 ") + timeOf(failedAt_);
    QStringList lines;
    if (everFetched)
        lines << QStringLiteral("数据获取于 ") + momentOf(fetchedAt_);
    if (lastFailed) {
        f.stale = true;
        lines << QStringLiteral("最近一次获取失败：") + momentOf(failedAt_);
    }
    // Refresh 30 s and fetched 14:31:05: at 14:32:05 the age is 60 s, not stale; at 14:32:06 it is
    // 61 s > 60, stale. A period of 0 or less skips this check.
    if (refreshSeconds > 0 && everFetched && fetchedAt_.secsTo(now) > 2 * refreshSeconds) {
        f.stale = true;
        lines << QStringLiteral("已超过两个刷新周期（%1 秒）没有新数据").arg(2 * refreshSeconds);
    }
    f.toolTip = lines.join(QLatin1Char('\n'));
    return f;
}

} // namespace orvandel::session
