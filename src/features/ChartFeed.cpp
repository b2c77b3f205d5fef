/*
 * Fetches the 23-day and 15-minute charts of one variety through the session's transport, runs
 * each reply through the engine and emits the result with chartReady. query asks for the 15-minute
 * chart only after the day chart has come back, and queryBatch asks for weekdays one reply at a
 * time. states_ keeps one ChartState per kind, and each run continues from it and then replaces
 * it. request_ is begun before each chain and ended at each of its exits.
 */
#include "features/ChartFeed.h"

#include "features/Logging.h"
#include "platform/Clock.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/TradingCalendar.h"
#include "protocol/Transport.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"

#include <QTimer>

#include <algorithm>

namespace orvandel::features {
namespace {

const QString kWeekendRefusal = QStringLiteral("不要选择周末！");
// The day chart's own words for an account in use elsewhere.
constexpr const char* kDayChartLoggedElsewhereText = "账号已在其它地点登陆,请退出";

// The earliest of the `count` weekdays that end with `last`.
QDate FirstOfLastWeekdays(const QDate& last, int count)
{
    // Starting one day past `last` makes the first step land on `last` itself. With a Monday and a
    // count of 2, Sunday and Saturday are skipped and Friday is returned.
    QDate first = last.addDays(1);
    for (int weekdays = 0; weekdays < count;) {
        first = first.addDays(-1);
        if (!protocol::IsWeekend(first))
            ++weekdays;
    }
    return first;
}

} // namespace

ChartFeed::ChartFeed(session::Session& session, QObject* parent) : QObject(parent), session_(session)
{
    resetStates();
    cooldownTimer_ = new QTimer(this);
    cooldownTimer_->setObjectName(QStringLiteral("tmr_btn_jg"));
    cooldownTimer_->setInterval(1000);
    connect(cooldownTimer_, &QTimer::timeout, this, &ChartFeed::stepCooldown);
    autoRefreshTimer_ = new QTimer(this);
    autoRefreshTimer_->setObjectName(QStringLiteral("tmr_auto"));
    autoRefreshTimer_->setInterval(1000);
    connect(autoRefreshTimer_, &QTimer::timeout, this, &ChartFeed::stepAutoRefresh);
}

void ChartFeed::resetState(engine::ChartKind kind)
{
    // What an empty chart continues from: its kind at scale 1. The rest stays as the last chart
    // left it, as the engine has always been handed it.
    engine::ChartState& state = states_[index(kind)];
    state.scale = 1.0;
    state.kind = kind;
}

void ChartFeed::resetStates()
{
    resetState(engine::ChartKind::FifteenMinute);
    resetState(engine::ChartKind::TwentyThreeDay);
    // With the date cleared, the next query cannot count as renewing, even under auto-refresh.
    chartsDate_ = {};
}

ChartFeed::Asking ChartFeed::asking() const
{
    const settings::AlertSettings& alerts = session_.alertSettings();
    // A snapshot taken when a query starts. The reply handlers hold their own copy, so changed
    // alert settings only reach the next query, and auto-refresh queries are marked quiet.
    Asking asking;
    asking.analysis.upperThreshold = alerts.upperThreshold();
    asking.analysis.lowerThreshold = alerts.lowerThreshold();
    asking.analysis.longShortAlertsOn = alerts.longShortAlertsOn();
    asking.quiet = autoRefresh_;
    return asking;
}

void ChartFeed::post(const protocol::RequestEnvelope& envelope, const Asking& asking,
                     const char* loggedElsewhereText, ChartReplyHandler handle)
{
    session::DataReplyOptions options;
    options.quiet = asking.quiet;
    options.loggedElsewhereText = QString::fromUtf8(loggedElsewhereText);
    session_.transport().post(
        envelope, request_.receiver(),
        [this, options, handle = std::move(handle)](const protocol::TransportResult& result) {
            // The session reads every reply first and may produce a notice to pass on. `handle`
            // then gets the members on success and an empty optional otherwise.
            const protocol::Reply reply = protocol::ClassifyReply(result);
            std::optional<session::Notice> told;
            session::ReadDataReply(reply, session_, options, &told);
            if (told)
                emit notice(*told);
            handle(reply.succeeded() ? std::optional<QJsonObject>(reply.members) : std::nullopt);
        });
}

void ChartFeed::run(engine::ChartKind kind, const QJsonObject& reply, const Asking& asking, bool replacing)
{
    // A replacing run starts from the reset state of its kind. Otherwise it continues from
    // whatever the last run left, which is how batch days follow on from each other.
    if (replacing)
        resetState(kind);
    engine::ChartState& state = states_[index(kind)];
    const engine::ChartResult result = engine::RunChart(reply, kind, asking.analysis, state);
    state = result.state;
    emit chartReady(kind, result, replacing);
}

void ChartFeed::query(const QDate& date)
{
    if (busy())
        return;
    if (protocol::IsWeekend(date)) {
        emit notice({session::Notice::Kind::Information, kWeekendRefusal});
        return;
    }

    cooldownTimer_->start();
    emit cooldownStarted();
    // A query renews only under auto-refresh and only for the date whose 15-minute chart last
    // arrived. It keeps the charts shown, while any other query clears both states and the charts.
    const bool renewing = autoRefresh_ && date == chartsDate_;
    if (!renewing) {
        resetStates();
        emit chartsCleared();
    }
    request_.begin();

    const Asking asked = asking();
    qCDebug(lcChartFeed).noquote() << (autoRefresh_ ? "refresh of" : "query of") << varietyCode_ << "for"
                                   << date.toString(Qt::ISODate);
    const QDateTime now = platform::Clock::current().now();
    post(protocol::TwentyThreeDayChartRequest(session_.account().phone, varietyCode_, now,
                                              protocol::DeviceId()),
         asked, kDayChartLoggedElsewhereText,
         [this, asked, date, renewing](const std::optional<QJsonObject>& reply) {
             // Without the day chart, the 15-minute chart is not asked for and the request ends
             // here.
             if (!reply) {
                 qCWarning(lcChartFeed).noquote()
                     << "no 23-day chart of" << varietyCode_ << "for" << date.toString(Qt::ISODate)
                     << "(the reason is in the lines before)";
                 emit dayChartFailed();
                 request_.end();
                 return;
             }
             run(engine::ChartKind::TwentyThreeDay, *reply, asked, renewing);
             post(protocol::FifteenMinuteChartRequest(session_.account().phone, varietyCode_, date,
                                                      platform::Clock::current().now(), protocol::DeviceId()),
                  asked, session::kLoggedElsewhereText,
                  [this, asked, date, renewing](const std::optional<QJsonObject>& reply) {
                      if (reply) {
                          run(engine::ChartKind::FifteenMinute, *reply, asked, renewing);
                          chartsDate_ = date;
                      }
                      emit fifteenMinuteChartEnded(reply.has_value());
                      request_.end();
                  });
         });
}

bool ChartFeed::queryBatch(const QDate& from)
{
    if (!request_.begin())
        return false;
    resetStates();
    emit chartsCleared();
    emit batchStarted();
    const QDate today = platform::Clock::current().now().date();
    // However far back `from` is, no more than the chart's span of weekdays up to today.
    const QDate first = std::max(from, FirstOfLastWeekdays(today, kBatchDays));
    QList<QDate> days;
    // Today is included when it is a weekday, and a `from` after today leaves the list empty.
    for (QDate date = first; date <= today; date = date.addDays(1)) {
        if (!protocol::IsWeekend(date))
            days << date;
    }
    fetchBatchDays(days, asking());
    return true;
}

// One day after the other, each asked for once the reply of the one before is in.
void ChartFeed::fetchBatchDays(QList<QDate> days, const Asking& asking)
{
    if (days.isEmpty()) {
        request_.end();
        return;
    }
    // Each step takes its day off the front and hands the rest to its reply handler by value.
    const QDate date = days.takeFirst();
    emit batchDayStarted(date);
    post(protocol::FifteenMinuteChartRequest(session_.account().phone, varietyCode_, date,
                                             platform::Clock::current().now(), protocol::DeviceId()),
         asking, session::kLoggedElsewhereText,
         [this, days, asking](const std::optional<QJsonObject>& reply) {
             // A failed day is left out, and the batch goes on with the next.
             if (reply)
                 run(engine::ChartKind::FifteenMinute, *reply, asking, false);
             fetchBatchDays(days, asking);
         });
}

void ChartFeed::setAutoRefresh(bool on)
{
    autoRefresh_ = on;
    if (on)
        autoRefreshTimer_->start();
    else
        autoRefreshTimer_->stop();
}

QDate ChartFeed::RefreshDate()
{
    const QDateTime now = platform::Clock::current().now();
    return protocol::TradingDateOf(now.date(), now.time(), QTime(20, 30));
}

int ChartFeed::refreshPeriod() const
{
    return autoRefresh_ && !protocol::IsOutsideTradingHours() ? kAutoRefreshSeconds : 0;
}

void ChartFeed::stepCooldown()
{
    // `left` is taken before the tick is counted. With kCooldownSeconds at 3, the ticks emit 3, 2,
    // 1, 0, and the fourth stops and resets.
    const int left = kCooldownSeconds - cooldownTicks_;
    ++cooldownTicks_;
    if (left <= 0) {
        cooldownTimer_->stop();
        cooldownTicks_ = 0;
    }
    emit cooldown(std::max(left, 0));
}

void ChartFeed::stepAutoRefresh()
{
    // While auto-refresh is off or outside trading hours no tick is counted, so the countdown
    // waits where it stood.
    if (!autoRefresh_ || protocol::IsOutsideTradingHours())
        return;
    const int left = kAutoRefreshCountFrom - autoRefreshTicks_;
    emit refreshCountdown(left);
    ++autoRefreshTicks_;
    if (left <= 0) {
        autoRefreshTicks_ = 0;
        emit refreshDue();
    }
}

} // namespace orvandel::features
