#pragma once

#include "service/AccountStore.h"
#include "service/MarketData.h"
#include "service/ServiceClock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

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

// Request text arrives in GBK. Plain ASCII (every request but a few odd ones) is the same in
// UTF-8 and skips the converter, whose set-up takes a process-wide lock.
QByteArray GbkToUtf8(const QByteArray& gbk);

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

    RequestHandler(AccountStore& accounts, MarketData& market, const ServiceClock& clock,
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

    // The replies of the data requests, also used by tests and the benchmark.
    QJsonObject fifteenMinuteChart(int variety, const QDate& date, const QDateTime& now);
    // The same reply as sent: kept per (variety, date, slots traded so far), since the
    // fifteen-minute chart is by far the most frequent request.
    QByteArray fifteenMinuteChartBody(int variety, const QDate& date, const QDateTime& now);
    QJsonObject twentyThreeDayChart(int variety, const QDateTime& now);
    QJsonObject dailyRanking(const QDate& date, const QDateTime& now);
    QJsonObject varietyDays(int variety, const QDateTime& now);
    // Requests 9 to 12: the records of one kind of a trading date, or the latest 30 when the
    // date is invalid (the request sent it empty).
    QJsonObject signalRecords(int code, const QDate& date, const QDateTime& now);
    // Request 13: the date's long and short signals of every kind in two lists.
    QJsonObject mergedSignals(const QDate& date, const QDateTime& now);

    static constexpr int kLatestRecords = 30;

private:
    // Records what the date has traded so far; false when it has no signals to list (no
    // trading day, no slot ended yet, or the recording failed).
    bool recordDate(const QDate& date, const QDateTime& now);
    // The reply object, or an empty object when the reply body is ready in `body` (the
    // fifteen-minute chart, and the statistics replies from their cache).
    QJsonObject dispatch(const QJsonObject& request, quint32 peerAddress, int* httpStatus, QByteArray* body);
    // A statistics reply body, kept while `version` (what it was computed from) stays the same.
    QByteArray cachedBody(qint64 key, qint64 version, const std::function<QJsonObject()>& compute);
    static int chartVariety(const QJsonObject& request);
    static QDate chartDate(const QJsonObject& request);
    QJsonObject login(const QJsonObject& request, const QString& phone, quint32 peerAddress, int* httpStatus);
    QJsonObject changePassword(const QJsonObject& request, const QString& phone, int* httpStatus);
    QJsonObject signUp(const QJsonObject& request, const QString& phone, int* httpStatus);
    QList<QDate> lastTradingDays(int variety, const QDateTime& now);

    AccountStore& accounts_;
    MarketData& market_;
    const ServiceClock& clock_;
    HandlerSettings settings_;
    Console console_;
    MovedListener moved_;
    SignalStore* signalStore_ = nullptr;
    SignalPublisher* signalPublisher_ = nullptr;
    std::shared_mutex statisticsCacheMutex_;
    std::unordered_map<qint64, std::pair<qint64, QByteArray>> statisticsCache_; // key → (version, body)
    std::shared_mutex chartCacheMutex_;
    std::unordered_map<qint64, QByteArray> chartCache_;
};

} // namespace orvandel::service
