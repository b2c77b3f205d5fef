#pragma once

#include "protocol/SignalWire.h"
#include "protocol/Wire.h"
#include "service/AccountStore.h"
#include "service/MarketReplies.h"
#include "service/ReplyCache.h"
#include "service/ServiceClock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <compare>
#include <functional>
#include <optional>

namespace orvandel::service {

class SignalPublisher;
class SignalStore;

// Status codes of requests the service cannot act on. Every request family of the client
// passes them by without a word (data requests ignore any status but 0, 3 and 5; the login
// ignores any status but 0 to 3).
inline constexpr int kStatusBadMember = 7;      // a member is missing, not a string, or not valid
inline constexpr int kStatusUnknownRequest = 8; // `f` is not a request code this service answers
inline constexpr int kStatusUnreadable = 9;     // no `data` field, not JSON, not an object, no integer `f`

// The largest request body the service reads; larger ones are refused with HTTP 413.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

// The answer to every request: the HTTP status and the body.
struct HttpAnswer
{
    int status = 200;
    QByteArray body;
};

struct HandlerSettings
{
    QString minVersion = QStringLiteral("1.8.0");
    QString downloadUrl;
    QString gatewayToken; // empty: any token whose `check` matches
};

// Turns request bodies into reply bodies. Pure apart from the account store; safe to call
// from many threads at once.
class RequestHandler
{
public:
    using Console = std::function<void(const QString&)>;

    RequestHandler(AccountStore& accounts, const MarketReplies& replies, const ServiceClock& clock,
                   HandlerSettings settings, Console console);

    // Told the account when a login comes from another device or address than the one before.
    using MovedListener = std::function<void(const QString& phone)>;

    // POST /QH: the form body with the field `data`; `peerAddress` is the IPv4 address (host
    // byte order) the request came from, 0 when unknown. A login keeps it for the heartbeats.
    HttpAnswer handleForm(const QByteArray& body, quint32 peerAddress = 0);
    // The same answer when it takes no waiting (no password to hash, nothing to write, no date
    // to record): the chart and ranking requests and what is no request at all; nothing else.
    std::optional<HttpAnswer> answerAtOnce(const QByteArray& body, quint32 peerAddress = 0);
    // One envelope, already parsed.
    HttpAnswer handleRequest(const QJsonObject& request, quint32 peerAddress = 0);
    // POST /message/sendmessage?access_token=..&cid=..: the verification-message gateway.
    HttpAnswer handleGateway(const QString& accessToken, const QString& cid, const QByteArray& body);

    // Where requests 9 to 13 find the signal records; without them those requests are unknown.
    void setSignals(SignalStore* store, SignalPublisher* publisher);
    void setMovedListener(MovedListener listener) { moved_ = std::move(listener); }

    static constexpr int kLatestRecords = 30;

private:
    // The fifteen-minute charts are kept per variety and date while the slots traded so far stay
    // the same: it is by far the most frequent request.
    struct ChartKey
    {
        int variety;
        qint64 julianDay;
        auto operator<=>(const ChartKey&) const = default;
    };
    // The rankings and signal lists are kept per request and date (an invalid date for the
    // latest records) while what they were computed from stays the same.
    struct StatisticsKey
    {
        protocol::RequestCode request;
        qint64 julianDay;
        auto operator<=>(const StatisticsKey&) const = default;
    };

    // One request on its way to its answer: the envelope, the account, and what its route
    // needs read from the envelope.
    struct Call
    {
        const QJsonObject& request;
        QString phone;
        quint32 peerAddress;
        protocol::RequestCode code;
        int variety;   // the catalogue's index, for a route that needs a variety
        QDate date;    // for a route that needs a date; invalid for the latest records
        QDateTime now; // the service's clock, for the data requests
    };
    // What a route needs of the envelope besides `f` and `phone`.
    enum Needs : unsigned
    {
        kOwnChecks = 0,               // the handler reads and checks its own members
        kDevice = 1 << 0,             // `sn`, the account's current device
        kVariety = 1 << 1,            // `tname`, a code of the catalogue
        kDate = 1 << 2,               // `date`, a valid date
        kLocalTime = 1 << 3,          // `mtime`, present
        kEmptyDateForLatest = 1 << 4, // an empty `date` asks for the latest records
        kSignalRecords = 1 << 5,      // answered only where the signal records are attached
    };
    struct Route
    {
        protocol::RequestCode code;
        unsigned needs;
        bool mayWait; // hashes a password, writes, or records a date: not answered at once
        HttpAnswer (RequestHandler::*handle)(const Call&);
    };
    static const Route kRoutes[];
    // The route of a request code, or nothing for one this service does not answer.
    static const Route* routeOf(protocol::RequestCode code);

    HttpAnswer dispatch(const QJsonObject& request, quint32 peerAddress);
    HttpAnswer login(const Call& call);
    HttpAnswer changePassword(const Call& call);
    HttpAnswer signUp(const Call& call);
    HttpAnswer fifteenMinuteChartAnswer(const Call& call);
    HttpAnswer twentyThreeDayChartAnswer(const Call& call);
    HttpAnswer dailyRankingAnswer(const Call& call);
    HttpAnswer varietyDaysAnswer(const Call& call);
    HttpAnswer signalListAnswer(const Call& call);
    // The fifteen-minute chart as sent.
    QByteArray fifteenMinuteChartBody(int variety, const QDate& date, const QDateTime& now);
    // Records the date's slots begun so far; false when it has no signals to list (no trading
    // day, no slot begun yet, or the recording failed).
    bool recordDate(const QDate& date, const QDateTime& now);
    // Requests 9 to 13 as sent, once the date (or the recent days, for the latest records) is
    // recorded.
    QByteArray signalListBody(protocol::RequestCode requested, const QDate& date, const QDateTime& now);
    // Requests 9 to 12: the records of one kind of a trading date, or the latest 30 when the
    // date is invalid (the request sent it empty); only signals formed by `now`.
    QJsonObject signalRecords(protocol::SignalKind kind, const QDate& date, const QDateTime& now);
    // Request 13: the date's long and short signals of every kind formed by `now`, in two lists.
    QJsonObject mergedSignals(const QDate& date, const QDateTime& now);

    AccountStore& accounts_;
    const MarketReplies& replies_;
    const ServiceClock& clock_;
    HandlerSettings settings_;
    Console console_;
    MovedListener moved_;
    SignalStore* signalStore_ = nullptr;
    SignalPublisher* signalPublisher_ = nullptr;
    ReplyCache<StatisticsKey> statisticsCache_;
    ReplyCache<ChartKey> chartCache_;
};

} // namespace orvandel::service
