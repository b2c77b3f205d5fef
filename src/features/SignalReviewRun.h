#pragma once

#include "features/SignalReview.h"
#include "protocol/Reply.h"
#include "session/DataReplies.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <deque>
#include <unordered_map>
#include <vector>

namespace orvandel::session {
class RunningRequest;
class Session;
} // namespace orvandel::session

namespace orvandel::features {

// A record list's reply as read: its classification, and the signals of its records when it is
// a list of records (records without time, variety or direction left out).
struct RecordsRead
{
    protocol::Reply reply;
    std::optional<std::vector<ReviewedSignal>> signalList;
};
// Safe on any thread: it touches nothing shared.
RecordsRead ReadRecordList(const protocol::TransportResult& result, protocol::SignalKind kind,
                           const QDate& tradingDate);

// One review of a date's signals: the four record lists of the date, then the fifteen-minute
// chart of each variety with a signal to measure, one request at a time. It holds the window's
// one request from the first request to the last, so no other query of the window starts
// meanwhile; cancelling, or closing the window, drops the replies still on their way.
class SignalReviewRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Completed,
        Cancelled,
        Stopped, // the records could not be had: no connection, no data for the date, or the account ended
    };

    SignalReviewRun(session::Session& session, session::RunningRequest& windowRequest,
                    QObject* parent = nullptr);

    // Starts reviewing `date`; false, and nothing changes, while the window runs a request.
    bool start(const QDate& date);
    // Stops a running review: what was measured stays.
    void cancel();
    bool running() const { return running_; }

    QDate date() const { return date_; }
    // The date's signals in the order of the record lists, each list oldest first.
    const std::vector<ReviewedSignal>& signalList() const { return signalList_; }
    // The record lists that could not be read, by their captions, and the varieties whose chart failed.
    const QStringList& failedLists() const { return failedLists_; }
    const QStringList& failedVarieties() const { return failedVarieties_; }
    // Replies handled so far, and the replies the run waits for in all (four lists, then a chart per
    // variety the catalogue knows).
    int repliesDone() const { return repliesDone_; }
    int repliesExpected() const { return repliesExpected_; }

signals:
    // What the user is to be told of a record list: one message for a lost connection or a date
    // without data, since it would be the same for every list.
    void notice(const session::Notice& notice);
    // After every reply that changed the list or the progress.
    void progressed();
    void finished(Outcome outcome);

private:
    void askForRecords(int kindIndex);
    void readRecords(int kindIndex, const protocol::TransportResult& result);
    void takeRecords(int kindIndex, RecordsRead read);
    void listSignals(std::vector<ReviewedSignal> signalList);
    void queueCharts();
    void askForNextChart();
    void takeChart(const QString& varietyName, const protocol::Reply& reply);
    void settleVariety(const QString& varietyName, const std::optional<SlotCloses>& closes);
    void finish(Outcome outcome);

    session::Session& session_;
    session::RunningRequest& busy_;
    bool running_ = false;
    QDate date_;
    std::vector<ReviewedSignal> signalList_;
    // The varieties with a signal to measure, in the order each first appears, and where their
    // signals are in the list: a chart settles its own signals without a walk over all of them.
    QStringList varietiesToMeasure_;
    std::unordered_map<QString, std::vector<std::size_t>> signalsOfVariety_;
    std::deque<QString> chartsToAsk_; // varieties the catalogue knows, whose chart is still to be asked for
    QStringList failedLists_;
    QStringList failedVarieties_;
    int repliesDone_ = 0;
    int repliesExpected_ = 0;
};

} // namespace orvandel::features
