/*
 * Runs the chart feed of one variety against a fake transport that answers both chart requests
 * with fixed replies, and checks the requests sent and the signals emitted. A query asks for the
 * day chart first and then the fifteen-minute chart for the chosen date. Each reply goes through
 * the engine and comes out as chartReady. A repeat of the same date with auto-refresh on keeps the
 * charts on show, and a batch walks the weekdays in order. Spies on the feed's signals record what
 * a window would receive.
 */
#include "features/ChartFeed.h"
#include "protocol/Wire.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/FakeClock.h"
#include "testing/FakeTransport.h"
#include "testing/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvandel;
using features::ChartFeed;
using protocol::RequestCode;

namespace {

const QDate kThursday(2026, 12, 10);
const QDate kSaturday(2026, 12, 12);

// Every slot the same prices and counts.
QByteArray ChartReply(RequestCode code)
{
    QJsonObject d, k;
    for (int i = 1; i <= 23; ++i) {
        const QString key = QStringLiteral("t%1").arg(i);
        d[key] = code == RequestCode::TwentyThreeDayChart
                     ? QStringLiteral("10,2,5,1,3,3,4,4,12-%1").arg(i, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("10,2,5,1,3,3,4,4");
        k[key] = QStringLiteral("%1,%2,%3,%4").arg(1500 + i).arg(1502 + i).arg(1506 + i).arg(1497 + i);
    }
    QJsonObject reply{{"zt", 0}, {"d", d}, {"k", k}, {"b", "1490,1495,1500"}};
    if (code == RequestCode::FifteenMinuteChart)
        reply["div"] = "20,3";
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The feed of one variety, with no window: what a window would show is what the feed emits.
struct ChartFeedTest : ::testing::Test
{
    // The answers are registered for both chart codes before any test body runs.
    ChartFeedTest()
    {
        session.setPhone("13912345678");
        feed.setVarietyCode("qh_chunjian");
        transport.answer(RequestCode::TwentyThreeDayChart, ChartReply(RequestCode::TwentyThreeDayChart));
        transport.answer(RequestCode::FifteenMinuteChart, ChartReply(RequestCode::FifteenMinuteChart));
    }

    test::TemporarySettings store;
    test::FakeClock clock{QDateTime(kThursday, QTime(14, 20))};
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    session::Session session{transport, alerts};
    ChartFeed feed{session};
    QSignalSpy cleared{&feed, &ChartFeed::chartsCleared};
    QSignalSpy ready{&feed, &ChartFeed::chartReady};
    QSignalSpy ended{&feed, &ChartFeed::fifteenMinuteChartEnded};
    QSignalSpy notices{&feed, &ChartFeed::notice};
};

engine::ChartKind KindOf(const QList<QVariant>& arguments)
{
    // The first argument of chartReady is the chart kind.
    return arguments.at(0).value<engine::ChartKind>();
}

} // namespace

TEST_F(ChartFeedTest, AQueryRunsTheDayChartThenTheDaysSlotsThroughTheEngine)
{
    feed.query(kThursday);
    EXPECT_TRUE(feed.busy());
    // Only two request codes are sent in total, because the second query arrives while the feed is
    // busy.
    feed.query(kThursday); // a second press while it runs asks nothing more
    transport.deliverReplies();
    EXPECT_FALSE(feed.busy());
    EXPECT_EQ(transport.codes(),
              (QList<RequestCode>{RequestCode::TwentyThreeDayChart, RequestCode::FifteenMinuteChart}));
    EXPECT_EQ(transport.envelopes[1].value(protocol::field::date), QStringLiteral("2026-12-10"));
    EXPECT_EQ(cleared.size(), 1);
    ASSERT_EQ(ready.size(), 2);
    EXPECT_EQ(KindOf(ready[0]), engine::ChartKind::TwentyThreeDay);
    EXPECT_EQ(KindOf(ready[1]), engine::ChartKind::FifteenMinute);
    // The third argument of chartReady is false for a new query and true for a refresh (see
    // below).
    EXPECT_FALSE(ready[1].at(2).toBool()) << "a new query starts from empty charts";
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].at(0).toBool());
    // The next run continues from what the engine made of these replies.
    EXPECT_GT(feed.state(engine::ChartKind::FifteenMinute).base, 0);
    EXPECT_EQ(feed.state(engine::ChartKind::TwentyThreeDay).kind, engine::ChartKind::TwentyThreeDay);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ChartFeedTest, AWeekendIsRefusedWithANoticeAndNoRequest)
{
    feed.query(kSaturday);
    EXPECT_TRUE(transport.envelopes.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].at(0).value<session::Notice>().text, QStringLiteral("不要选择周末！"));
    EXPECT_TRUE(cleared.isEmpty());
}

TEST_F(ChartFeedTest, ARefreshReplacesTheChartsOnShowAndFailsQuietly)
{
    feed.setAutoRefresh(true);
    feed.query(kThursday);
    transport.deliverReplies();
    ASSERT_EQ(cleared.size(), 1);

    // The same date again: the charts on show stay until each new one is in.
    feed.query(kThursday);
    transport.deliverReplies();
    // No second chartsCleared: a refresh replaces the charts without clearing them first.
    EXPECT_EQ(cleared.size(), 1);
    ASSERT_EQ(ready.size(), 4);
    EXPECT_TRUE(ready[2].at(2).toBool());
    EXPECT_TRUE(ready[3].at(2).toBool());

    // A lost connection while refreshing tells nobody; the slot chart's end says it failed.
    transport.silence(RequestCode::FifteenMinuteChart);
    feed.query(kThursday);
    transport.deliverReplies();
    EXPECT_TRUE(notices.isEmpty());
    ASSERT_EQ(ended.size(), 3);
    EXPECT_FALSE(ended[2].at(0).toBool());
}

TEST_F(ChartFeedTest, TheBatchWalksTheWeekdaysUpToTodayOneAfterTheOther)
{
    QSignalSpy days(&feed, &ChartFeed::batchDayStarted);
    // Monday 7 December to Thursday 10 December: four weekdays, asked in order.
    ASSERT_TRUE(feed.queryBatch(QDate(2026, 12, 6)));
    // queryBatch returns false while a batch is running.
    EXPECT_FALSE(feed.queryBatch(QDate(2026, 12, 6))) << "one batch at a time";
    transport.deliverReplies();
    QStringList asked;
    for (const protocol::RequestEnvelope& envelope : transport.envelopes)
        asked << envelope.value(protocol::field::date);
    EXPECT_EQ(asked, (QStringList{"2026-12-07", "2026-12-08", "2026-12-09", "2026-12-10"}));
    // Each weekday emits batchDayStarted once, sends one request and produces one chartReady.
    EXPECT_EQ(days.size(), 4);
    EXPECT_EQ(ready.size(), 4);
    EXPECT_FALSE(feed.busy());
}
