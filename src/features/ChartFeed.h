#pragma once

#include "engine/drawing/ChartEngine.h"
#include "session/DataReplies.h"
#include "session/RunningRequest.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QTimer;

namespace orvandel::protocol {
class RequestEnvelope;
}
namespace orvandel::session {
class Session;
}

namespace orvandel::features {

// What one chart window does apart from showing: its two chart requests in order, the engine
// run on each reply, the query button's rest after a query, the auto refresh inside trading
// hours, and the hidden batch of fifteen-minute charts. The window shows what it announces.
class ChartFeed : public QObject
{
    Q_OBJECT

public:
    // After a query the button rests this many seconds, counting 查询(5) down to 查询(1).
    static constexpr int kCooldownSeconds = 5;
    // The auto refresh counts 8S down to 0S, a second a step, and queries at 0S: a period of 9 s.
    static constexpr int kAutoRefreshCountFrom = 8;
    static constexpr int kAutoRefreshSeconds = kAutoRefreshCountFrom + 1;
    // The most days one batch query walks: the day chart's span of 23 trading days.
    static constexpr int kBatchDays = 23;

    explicit ChartFeed(session::Session& session, QObject* parent = nullptr);

    void setVarietyCode(const QString& code) { varietyCode_ = code; }
    const QString& varietyCode() const { return varietyCode_; }

    // The request running, for the window's busy cursor; closing the window ends it.
    session::RunningRequest& request() { return request_; }
    bool busy() const { return request_.busy(); }

    // Queries `date`: the 23-day chart, then that day's fifteen-minute chart. Nothing happens
    // while a query runs; a weekend is refused with a notice. A refresh of the charts on show
    // keeps them until the new ones are in; any other query starts from empty charts.
    void query(const QDate& date);

    // The fifteen-minute charts of every weekday from `from` (no further back than the day
    // chart's span) up to today, one after the other. False while a query runs.
    bool queryBatch(const QDate& from);

    // Auto refresh on or off. Its countdown runs only inside trading hours.
    void setAutoRefresh(bool on);
    bool autoRefresh() const { return autoRefresh_; }
    // The date a window that starts refreshing shows: the current trading date, whose night
    // session begins at 20:30.
    static QDate RefreshDate();
    // How often data are expected: the refresh period while the feed refreshes inside trading
    // hours, 0 otherwise (nothing newer comes).
    int refreshPeriod() const;

    // A second of the query button's rest, and of the auto refresh's countdown, has passed: the
    // feed's timers step them every second, and a test instead of waiting.
    void stepCooldown();
    void stepAutoRefresh();

    // The last analysis state of each chart, as the next run continues from it.
    const engine::ChartState& state(engine::ChartKind kind) const { return states_[index(kind)]; }

signals:
    void notice(const session::Notice& notice);
    // A query or a batch begins from empty charts.
    void chartsCleared();
    // A chart is in. `replacing`: the chart on show stayed until now and goes first.
    void chartReady(engine::ChartKind kind, const engine::ChartResult& result, bool replacing);
    // How a query ended: the day chart failed (and the fifteen-minute chart was not asked for),
    // or the fifteen-minute chart came or failed.
    void dayChartFailed();
    void fifteenMinuteChartEnded(bool answered);
    // The batch: its list begins, and each day's chart is about to be asked for.
    void batchStarted();
    void batchDayStarted(const QDate& date);
    // The query button's rest begins with a query, and counts down; 0 when it may be pressed again.
    void cooldownStarted();
    void cooldown(int secondsLeft);
    // The auto refresh's countdown, and the moment it queries.
    void refreshCountdown(int secondsLeft);
    void refreshDue();

private:
    static std::size_t index(engine::ChartKind kind)
    {
        return kind == engine::ChartKind::FifteenMinute ? 0 : 1;
    }
    void resetStates();
    void resetState(engine::ChartKind kind);

    // How the requests of one query are asked and read: the settings as they were when it began
    // (a change in the settings dialog shows from the next query on).
    struct Asking
    {
        engine::AnalysisSettings analysis;
        bool quiet = false; // while refreshing itself, missing data and lost connections pass silently
    };
    Asking asking() const;
    using ChartReplyHandler = std::function<void(const std::optional<QJsonObject>& reply)>;
    // Posts a chart request; `handle` gets the status-0 reply, or nothing on any failure (after
    // the notice that the failure gives).
    void post(const protocol::RequestEnvelope& envelope, const Asking& asking,
              const char* loggedElsewhereText, ChartReplyHandler handle);
    void run(engine::ChartKind kind, const QJsonObject& reply, const Asking& asking, bool replacing);
    void fetchBatchDays(QList<QDate> days, const Asking& asking);

    session::Session& session_;
    QString varietyCode_;
    bool autoRefresh_ = false;
    // The date of the charts on show; none until both arrived, and again after a reset.
    QDate chartsDate_;
    session::RunningRequest request_{this};
    std::array<engine::ChartState, 2> states_;
    QTimer* cooldownTimer_ = nullptr;
    QTimer* autoRefreshTimer_ = nullptr;
    int cooldownTicks_ = 0;
    int autoRefreshTicks_ = 0;
};

} // namespace orvandel::features
