#pragma once

#include "stats/SignalReview.h"

#include <QDate>
#include <QObject>
#include <QStringList>

#include <vector>

namespace orvandel::protocol {
struct Reply;
}
namespace orvandel::session {
class BusyWindow;
class Session;
}

namespace orvandel::stats {

// One review of a date's signals: the four record lists of the date, then the fifteen-minute
// chart of each variety with a signal to measure, one request at a time. It holds the window's
// one request from the first request to the last, so no other query of the window starts
// meanwhile; cancelling, or closing the window, drops the replies still on their way.
class SignalReviewRun : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Completed,
        Cancelled,
        Stopped, // the records could not be had: no connection, no data for the date, or the account ended
    };

    SignalReviewRun(session::Session& session, session::BusyWindow& busy, QObject* parent = nullptr);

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
    // Replies handled so far, and the replies the run waits for in all (four lists, then a chart per variety).
    int repliesDone() const { return repliesDone_; }
    int repliesExpected() const { return repliesExpected_; }

signals:
    // After every reply that changed the list or the progress.
    void progressed();
    void finished(Outcome outcome);

private:
    void askForRecords(int kindIndex);
    void takeRecords(protocol::SignalKind kind, const protocol::Reply& reply);
    void askForNextChart();
    void takeChart(const QString& varietyName, const protocol::Reply& reply);
    void finish(Outcome outcome);

    session::Session& session_;
    session::BusyWindow& busy_;
    bool running_ = false;
    QDate date_;
    std::vector<ReviewedSignal> signalList_;
    QStringList varietiesToMeasure_; // those whose chart has not been asked for yet
    QStringList failedLists_;
    QStringList failedVarieties_;
    int repliesDone_ = 0;
    int repliesExpected_ = 0;
};

} // namespace orvandel::stats
