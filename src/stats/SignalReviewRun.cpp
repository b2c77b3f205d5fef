/*
 * Reviews one date's signals as a chain of requests, sent one at a time. First come the four
 * record lists in kRecordLists order, each reply asking for the next. Then comes a fifteen-minute
 * chart for each queued variety. Record replies fill signalList_ and the variety queue, and each
 * chart reply measures that variety's waiting signals. The busy window is begun in start and ended
 * in finish, whether the run completes, is cancelled or stops.
 */
#include "stats/SignalReviewRun.h"

#include "engine/Analysis.h"
#include "platform/Clock.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "protocol/VarietyCatalogue.h"
#include "session/BusyWindow.h"
#include "session/ReplyReaction.h"
#include "session/Session.h"

namespace orvandel::stats {
namespace {

using protocol::RequestCode;
using protocol::SignalKind;

// Pairs a signal kind with the request that lists its records.
struct RecordList {
    SignalKind kind;
    RequestCode code;
};
// This order sets the order of the requests and of signalList_.
constexpr RecordList kRecordLists[] = {
    {SignalKind::LongShort, RequestCode::LongShortSignals},
    {SignalKind::TurningPoint, RequestCode::TurningPointSignals},
    {SignalKind::Needle, RequestCode::NeedleSignals},
    {SignalKind::Breakout, RequestCode::BreakoutSignals},
};
constexpr int kRecordListCount = static_cast<int>(std::size(kRecordLists));

// The closes of a fifteen-minute chart reply, read by the chart window's own engine; nothing
// when the engine could not read the chart to its end.
std::optional<SlotCloses> ClosesOfChart(const QJsonObject& reply)
{
    const engine::ChartAnalysis chart =
        engine::AnalyseChart(reply, engine::ChartKind::FifteenMinute, engine::AnalysisSettings{}, engine::ChartState{});
    if (!chart.complete())
        return std::nullopt;
    SlotCloses closes{};
    // The engine's table is read at indices 1..kSlotCount and stored one place lower.
    for (int slot = 1; slot <= protocol::kSlotCount; ++slot)
        closes[static_cast<std::size_t>(slot - 1)] = chart.table[slot].close;
    return closes;
}

} // namespace

// Keeps references, so the session and the busy window must outlive the run.
SignalReviewRun::SignalReviewRun(session::Session& session, session::BusyWindow& busy, QObject* parent)
    : QObject(parent), session_(session), busy_(busy)
{
}

bool SignalReviewRun::start(const QDate& date)
{
    // Refuses while a review runs or while the busy window cannot be begun, and leaves earlier
    // results in place.
    if (running_ || !busy_.begin())
        return false;
    running_ = true;
    date_ = date;
    signalList_.clear();
    varietiesToMeasure_.clear();
    failedLists_.clear();
    failedVarieties_.clear();
    repliesDone_ = 0;
    // The total starts at the four list replies; the chart count is added once the lists are read.
    repliesExpected_ = kRecordListCount;
    emit progressed();
    askForRecords(0);
    return true;
}

void SignalReviewRun::cancel()
{
    if (running_)
        finish(Outcome::Cancelled);
}

void SignalReviewRun::askForRecords(int kindIndex)
{
    // kindIndex must lie in 0..kRecordListCount-1, and the chain of callbacks keeps it there.
    const RecordList list = kRecordLists[kindIndex];
    session_.transport().post(
        protocol::SignalRecordsRequest(list.code, session_.account().phone, date_.toString(protocol::kDateFormat),
                                       protocol::DeviceId()),
        busy_.receiver(), [this, kindIndex, kind = list.kind](const QByteArray& body) {
            const protocol::Reply reply = protocol::ClassifyReply(body);
            // A lost connection or a date without data would be the same for every list: one
            // message, and the review stops there.
            switch (session::ReactToDataReply(reply)) {
            // These three outcomes stop the whole run before the reply is counted. The list is
            // named so the tab can report it.
            case session::ReplyOutcome::NetworkFailure:
            case session::ReplyOutcome::NoData:
            case session::ReplyOutcome::LoggedElsewhere:
                failedLists_ << KindCaption(kind);
                finish(Outcome::Stopped);
                return;
            // Any other outcome, a failed status included, goes to takeRecords, which loses only
            // this list.
            default:
                takeRecords(kind, reply);
            }
            ++repliesDone_;
            if (kindIndex + 1 < kRecordListCount) {
                emit progressed();
                askForRecords(kindIndex + 1);
                return;
            }
            // After the last list, the chart replies join the total: 4 lists and 7 varieties give
            // 11.
            repliesExpected_ += static_cast<int>(varietiesToMeasure_.size());
            emit progressed();
            askForNextChart();
        });
}

void SignalReviewRun::takeRecords(SignalKind kind, const protocol::Reply& reply)
{
    const std::optional<std::vector<protocol::SignalRecord>> records =
        reply.succeeded() ? protocol::DecodeSignalRecords(reply.members.value(protocol::field::data)) : std::nullopt;
    // Any other status, or a list that is no list: the other lists may still be fine.
    if (!records) {
        failedLists_ << KindCaption(kind);
        return;
    }
    for (const protocol::SignalRecord& record : *records) {
        std::optional<ReviewedSignal> signal = ReviewedSignalOf(kind, record, date_);
        if (!signal)
            continue;
        // A variety is queued once, in the order first seen, and only for a measurable signal;
        // unmeasurable signals are still listed.
        if (signal->measurable() && !varietiesToMeasure_.contains(signal->varietyName))
            varietiesToMeasure_ << signal->varietyName;
        signalList_.push_back(std::move(*signal));
    }
}

void SignalReviewRun::askForNextChart()
{
    if (varietiesToMeasure_.isEmpty()) {
        finish(Outcome::Completed);
        return;
    }
    const QString name = varietiesToMeasure_.takeFirst();
    // An unknown name goes through takeChart without a request, so it still counts as a handled
    // reply and the queue moves on.
    const QString code = protocol::VarietyCatalogue::instance().codeOfName(name);
    if (code.isEmpty()) {
        // A name the catalogue does not know has no chart to ask for.
        takeChart(name, protocol::Reply{});
        return;
    }
    session_.transport().post(protocol::FifteenMinuteChartRequest(session_.account().phone, code, date_,
                                                                  platform::Clock::current().now(),
                                                                  protocol::DeviceId()),
                              busy_.receiver(), [this, name](const QByteArray& body) {
                                  const protocol::Reply reply = protocol::ClassifyReply(body);
                                  // A failed chart shows in the grid; a message per variety would
                                  // only be in the way. A session that ended still ends the program.
                                  session::ReactionOptions quiet;
                                  quiet.quiet = true;
                                  // Only a session that ended stops the run. Other outcomes reach
                                  // takeChart, which uses the reply only if it succeeded.
                                  if (session::ReactToDataReply(reply, quiet) ==
                                      session::ReplyOutcome::LoggedElsewhere) {
                                      finish(Outcome::Stopped);
                                      return;
                                  }
                                  takeChart(name, reply);
                              });
}

void SignalReviewRun::takeChart(const QString& varietyName, const protocol::Reply& reply)
{
    const std::optional<SlotCloses> closes = reply.succeeded() ? ClosesOfChart(reply.members) : std::nullopt;
    if (!closes)
        failedVarieties_ << varietyName;
    // This one reply settles every waiting signal of the variety, as measured or as failed;
    // signals in other states are left alone.
    for (ReviewedSignal& signal : signalList_) {
        if (signal.varietyName != varietyName || signal.state != ReviewedSignal::State::Waiting)
            continue;
        if (closes) {
            signal.moves = MeasureSignal(*closes, signal.slot, signal.bullish);
            signal.state = ReviewedSignal::State::Measured;
        } else {
            signal.state = ReviewedSignal::State::ChartFailed;
        }
    }
    ++repliesDone_;
    emit progressed();
    askForNextChart();
}

void SignalReviewRun::finish(Outcome outcome)
{
    // running_ is cleared and the busy window ended before finished is emitted, so a handler may
    // start a new review. repliesDone and repliesExpected keep their last values.
    running_ = false;
    varietiesToMeasure_.clear();
    // The replies still on their way go with the request's receiver.
    busy_.end();
    emit finished(outcome);
}

} // namespace orvandel::stats
