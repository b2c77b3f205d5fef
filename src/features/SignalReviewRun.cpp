#include "features/SignalReviewRun.h"

#include "engine/Analysis.h"
#include "platform/Clock.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "protocol/VarietyCatalogue.h"
#include "session/DataReplies.h"
#include "session/RunningRequest.h"
#include "session/Session.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace orvandel::features {
namespace {

using protocol::RequestCode;
using protocol::SignalKind;

struct RecordList
{
    SignalKind kind;
    RequestCode code;
};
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
    const engine::ChartAnalysis chart = engine::AnalyseChart(
        reply, engine::ChartKind::FifteenMinute, engine::AnalysisSettings{}, engine::ChartState{});
    if (!chart.complete())
        return std::nullopt;
    SlotCloses closes{};
    for (int slot = 1; slot <= protocol::kSlotCount; ++slot)
        closes[static_cast<std::size_t>(slot - 1)] = chart.table[slot].close;
    return closes;
}

} // namespace

RecordsRead ReadRecordList(const protocol::TransportResult& result, SignalKind kind, const QDate& tradingDate)
{
    RecordsRead read{protocol::ClassifyReply(result), std::nullopt};
    const std::optional<std::vector<protocol::SignalRecord>> records =
        read.reply.succeeded()
            ? protocol::DecodeSignalRecords(read.reply.members.value(protocol::field::data))
            : std::nullopt;
    if (!records)
        return read;
    std::vector<ReviewedSignal> signalList;
    signalList.reserve(records->size());
    for (const protocol::SignalRecord& record : *records) {
        if (std::optional<ReviewedSignal> signal = ReviewedSignalOf(kind, record, tradingDate))
            signalList.push_back(std::move(*signal));
    }
    read.signalList = std::move(signalList);
    return read;
}

SignalReviewRun::SignalReviewRun(session::Session& session, session::RunningRequest& windowRequest,
                                 QObject* parent)
    : QObject(parent), session_(session), busy_(windowRequest)
{
}

bool SignalReviewRun::start(const QDate& date)
{
    if (running_ || !busy_.begin())
        return false;
    running_ = true;
    date_ = date;
    signalList_.clear();
    varietiesToMeasure_.clear();
    signalsOfVariety_.clear();
    chartsToAsk_.clear();
    failedLists_.clear();
    failedVarieties_.clear();
    repliesDone_ = 0;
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
    const RecordList list = kRecordLists[kindIndex];
    session_.transport().post(
        protocol::SignalRecordsRequest(list.code, session_.account().phone,
                                       date_.toString(protocol::kDateFormat), protocol::DeviceId()),
        busy_.receiver(),
        [this, kindIndex](const protocol::TransportResult& result) { readRecords(kindIndex, result); });
}

// A list may hold tens of thousands of records, which take long enough to read to be felt: they
// are read on a worker thread, and the run goes on from the event loop when they are. The worker
// touches nothing of the run; a cancel or a closed window drops what it read with the receiver.
void SignalReviewRun::readRecords(int kindIndex, const protocol::TransportResult& result)
{
    auto* reading = new QFutureWatcher<RecordsRead>(busy_.receiver());
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, kindIndex] {
        reading->deleteLater();
        takeRecords(kindIndex, reading->result());
    });
    auto promise = std::make_shared<QPromise<RecordsRead>>();
    reading->setFuture(promise->future());
    QThreadPool::globalInstance()->start(
        [promise, result, kind = kRecordLists[kindIndex].kind, date = date_] {
            promise->start();
            promise->addResult(ReadRecordList(result, kind, date));
            promise->finish();
        });
}

void SignalReviewRun::takeRecords(int kindIndex, RecordsRead read)
{
    const SignalKind kind = kRecordLists[kindIndex].kind;
    // A lost connection or a date without data would be the same for every list: one message,
    // and the review stops there.
    std::optional<session::Notice> told;
    const session::ReplyOutcome outcome = session::ReadDataReply(read.reply, session_, {}, &told);
    if (told)
        emit notice(*told);
    switch (outcome) {
    case session::ReplyOutcome::NetworkFailure:
    case session::ReplyOutcome::NoData:
    case session::ReplyOutcome::LoggedElsewhere:
        failedLists_ << KindCaption(kind);
        finish(Outcome::Stopped);
        return;
    default:
        break;
    }
    // Any other status, or a list that is no list: the other lists may still be fine.
    if (read.signalList)
        listSignals(std::move(*read.signalList));
    else
        failedLists_ << KindCaption(kind);
    ++repliesDone_;
    if (kindIndex + 1 < kRecordListCount) {
        emit progressed();
        askForRecords(kindIndex + 1);
        return;
    }
    queueCharts();
    emit progressed();
    // From the next turn of the event loop: the lists alone may have been a long turn.
    QTimer::singleShot(0, busy_.receiver(), [this] { askForNextChart(); });
}

void SignalReviewRun::listSignals(std::vector<ReviewedSignal> signalList)
{
    signalList_.reserve(signalList_.size() + signalList.size());
    for (ReviewedSignal& signal : signalList) {
        if (signal.measurable()) {
            auto [place, first] = signalsOfVariety_.try_emplace(signal.varietyName);
            if (first)
                varietiesToMeasure_ << signal.varietyName;
            place->second.push_back(signalList_.size());
        }
        signalList_.push_back(std::move(signal));
    }
}

// Once every list is in: a chart to ask for per variety the catalogue knows. A name it does not
// know has no chart, so its signals fail here, all in one pass, however many such names a list holds.
void SignalReviewRun::queueCharts()
{
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    for (const QString& name : std::as_const(varietiesToMeasure_)) {
        if (catalogue.codeOfName(name).isEmpty())
            settleVariety(name, std::nullopt);
        else
            chartsToAsk_.push_back(name);
    }
    repliesExpected_ += static_cast<int>(chartsToAsk_.size());
}

void SignalReviewRun::askForNextChart()
{
    if (chartsToAsk_.empty()) {
        finish(Outcome::Completed);
        return;
    }
    const QString name = chartsToAsk_.front();
    chartsToAsk_.pop_front();
    const QString code = protocol::VarietyCatalogue::instance().codeOfName(name);
    session_.transport().post(protocol::FifteenMinuteChartRequest(session_.account().phone, code, date_,
                                                                  platform::Clock::current().now(),
                                                                  protocol::DeviceId()),
                              busy_.receiver(), [this, name](const protocol::TransportResult& result) {
                                  const protocol::Reply reply = protocol::ClassifyReply(result);
                                  // A failed chart shows in the grid; a message per variety would
                                  // only be in the way. A session that ended still ends the program.
                                  session::DataReplyOptions quiet;
                                  quiet.quiet = true;
                                  std::optional<session::Notice> none;
                                  if (session::ReadDataReply(reply, session_, quiet, &none) ==
                                      session::ReplyOutcome::LoggedElsewhere) {
                                      finish(Outcome::Stopped);
                                      return;
                                  }
                                  takeChart(name, reply);
                              });
}

void SignalReviewRun::takeChart(const QString& varietyName, const protocol::Reply& reply)
{
    settleVariety(varietyName, reply.succeeded() ? ClosesOfChart(reply.members) : std::nullopt);
    ++repliesDone_;
    emit progressed();
    askForNextChart();
}

// Measures a variety's signals against its closes, or marks them failed when there are none.
void SignalReviewRun::settleVariety(const QString& varietyName, const std::optional<SlotCloses>& closes)
{
    if (!closes)
        failedVarieties_ << varietyName;
    const auto listed = signalsOfVariety_.find(varietyName);
    if (listed == signalsOfVariety_.end())
        return;
    for (const std::size_t index : listed->second) {
        ReviewedSignal& signal = signalList_[index];
        if (closes) {
            signal.moves = MeasureSignal(*closes, signal.slot, signal.bullish);
            signal.state = ReviewedSignal::State::Measured;
        } else {
            signal.state = ReviewedSignal::State::ChartFailed;
        }
    }
}

void SignalReviewRun::finish(Outcome outcome)
{
    running_ = false;
    chartsToAsk_.clear();
    // The replies still on their way go with the request's receiver.
    busy_.end();
    emit finished(outcome);
}

} // namespace orvandel::features
