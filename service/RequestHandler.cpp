/*
 * Turns the service's HTTP bodies into answers. The `data` field of a form body is form-decoded,
 * converted from GBK and parsed as a JSON envelope, and its code `f` picks an entry of the fixed
 * route table, which names the members to require and the member function that answers. Dispatch
 * checks those members, the device binding, the variety and the date, and reads the clock once
 * before calling the handler. Chart, ranking and signal bodies go through reply caches keyed by
 * request and date and versioned by the slots traded or by the signal store. Signal requests
 * answer as unknown until setSignals has supplied both a store and a publisher. The gateway entry
 * checks a message's token and check value and prints the verification code on the console.
 */
#include "service/RequestHandler.h"

#include "protocol/AccountFields.h"
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/MessageGateway.h"
#include "protocol/TextEncoders.h"
#include "protocol/VarietyCatalogue.h"
#include "protocol/Wire.h"
#include "service/Logging.h"
#include "service/ServiceOptions.h"
#include "service/SignalPublisher.h"
#include "service/SignalStore.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace orvandel::service {
namespace {

using protocol::RequestCode;
using protocol::VarietyCatalogue;
namespace field = protocol::field;
namespace gateway = protocol::gateway;
using protocol::kDateFormat;

QJsonObject status(int zt)
{
    return QJsonObject{{field::status, zt}};
}

// Compact JSON bytes; these are what the reply caches keep.
QByteArray toBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// HTTP 200 unless told otherwise; the account handlers pass 400 or 503 where the client reads the
// status itself wrongly.
HttpAnswer answer(const QJsonObject& reply, int httpStatus = 200)
{
    return {httpStatus, toBody(reply)};
}

// A string member, or nothing when it is missing or not a string.
std::optional<QString> text(const QJsonObject& request, QLatin1String name)
{
    // A missing member and one of another JSON type both give nothing, while an empty string is
    // still a string.
    const QJsonValue value = request.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The password carried as Base64 of its GBK bytes; line breaks inside are allowed.
std::optional<QByteArray> decodePassword(const QString& base64)
{
    // Line breaks are removed first because strict decoding would otherwise reject the whole
    // value.
    QByteArray compact = base64.toLatin1();
    compact.replace("\r", "").replace("\n", "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // An empty decoded password counts as no password.
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

bool isValidPassword(const QByteArray& gbk)
{
    // The length is counted in decoded characters, not in GBK bytes, and must be 3 to 12.
    const qsizetype length = protocol::FromGbk(gbk).size();
    return length >= 3 && length <= 12;
}

QDate parseDate(const QString& text)
{
    // Surrounding blanks are allowed; text that does not parse gives an invalid date, which the
    // callers check.
    return QDate::fromString(text.trimmed(), kDateFormat);
}

// A verification code goes onto the console as it came, in a line that a demo user trusts:
// nothing but ASCII digits may reach it.
bool isCodeText(const QString& code)
{
    // The comparison is against the ASCII digits themselves, so digits of other scripts are
    // refused too.
    return !code.isEmpty() && code.size() <= 16 &&
           std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

RequestHandler::RequestHandler(AccountStore& accounts, const MarketReplies& replies,
                               const ServiceClock& clock, HandlerSettings settings, Console console)
    : accounts_(accounts), replies_(replies), clock_(clock), settings_(std::move(settings)),
      console_(std::move(console))
{
}

namespace {

// The envelope in a form body's field `data`; nothing when there is none or it is no JSON object.
std::optional<QJsonObject> envelopeOf(const QByteArray& body)
{
    // The first `data=` field wins and any later one is ignored; the value is form-decoded before
    // its GBK bytes are read.
    std::optional<QByteArray> data;
    for (const QByteArray& field : body.split('&')) {
        if (field.startsWith("data=")) {
            data = protocol::DecodeFormValue(field.mid(5));
            break;
        }
    }
    if (!data)
        return std::nullopt;
    QJsonParseError error{};
    // The bytes are GBK, so they are converted to UTF-8 before the JSON parser sees them.
    const QJsonDocument document = QJsonDocument::fromJson(protocol::GbkToUtf8(*data), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The request code `f`, or nothing when it is no whole number.
std::optional<RequestCode> codeOf(const QJsonObject& request)
{
    const QJsonValue f = request.value(field::code);
    // A missing or non-numeric `f` is refused by isDouble, and 4.5 by the floor test. The
    // magnitude bound keeps the cast to int defined. Whole numbers with no route still pass here
    // and are refused by routeOf.
    const double code = f.toDouble(-1);
    if (!f.isDouble() || code != std::floor(code) || std::abs(code) > 1e6)
        return std::nullopt;
    return static_cast<RequestCode>(static_cast<int>(code));
}

// A body that holds no request envelope at all.
HttpAnswer unreadable(quint32 peerAddress)
{
    // Logged at info level, while answered requests are logged only at debug level.
    qCInfo(lcRequests).noquote() << "unreadable request from" << DottedAddress(peerAddress);
    // The unreadable status goes out with HTTP 200, like the other refusals.
    return answer(status(kStatusUnreadable));
}

} // namespace

// Answers every request at once, including routes marked as able to wait.
HttpAnswer RequestHandler::handleForm(const QByteArray& body, quint32 peerAddress)
{
    const std::optional<QJsonObject> request = envelopeOf(body);
    if (!request)
        return unreadable(peerAddress);
    return handleRequest(*request, peerAddress);
}

// Gives nothing only for a known route marked mayWait, leaving that request to the caller;
// unreadable bodies, unknown codes and the rest are answered here.
std::optional<HttpAnswer> RequestHandler::answerAtOnce(const QByteArray& body, quint32 peerAddress)
{
    const std::optional<QJsonObject> request = envelopeOf(body);
    if (!request)
        return unreadable(peerAddress);
    const std::optional<RequestCode> code = codeOf(*request);
    const Route* route = code ? routeOf(*code) : nullptr;
    if (route && route->mayWait)
        return std::nullopt;
    return handleRequest(*request, peerAddress);
}

HttpAnswer RequestHandler::handleRequest(const QJsonObject& request, quint32 peerAddress)
{
    // `f` is logged as it came, even when it is not a number, next to the HTTP status and body
    // size.
    const HttpAnswer reply = dispatch(request, peerAddress);
    qCDebug(lcRequests).noquote() << "f=" + request.value(field::code).toVariant().toString() << "from"
                                  << DottedAddress(peerAddress) << "answered: HTTP" << reply.status << "with"
                                  << reply.body.size() << "bytes";
    return reply;
}

// Every request the service answers: what it needs besides `f` and `phone`, whether it may
// wait, and who answers it. The account requests check their own members, each with the
// status its dialog expects.
const RequestHandler::Route RequestHandler::kRoutes[] = {
    {RequestCode::Login, kOwnChecks, true, &RequestHandler::login},
    {RequestCode::ChangePassword, kOwnChecks, true, &RequestHandler::changePassword},
    {RequestCode::SignUp, kOwnChecks, true, &RequestHandler::signUp},
    {RequestCode::FifteenMinuteChart, kDevice | kVariety | kDate | kLocalTime, false,
     &RequestHandler::fifteenMinuteChartAnswer},
    {RequestCode::TwentyThreeDayChart, kDevice | kVariety | kLocalTime, false,
     &RequestHandler::twentyThreeDayChartAnswer},
    {RequestCode::DailyRanking, kDevice | kDate, false, &RequestHandler::dailyRankingAnswer},
    {RequestCode::VarietyDays, kDevice | kVariety, false, &RequestHandler::varietyDaysAnswer},
    {RequestCode::LongShortSignals, kDevice | kDate | kEmptyDateForLatest | kSignalRecords, true,
     &RequestHandler::signalListAnswer},
    {RequestCode::TurningPointSignals, kDevice | kDate | kEmptyDateForLatest | kSignalRecords, true,
     &RequestHandler::signalListAnswer},
    {RequestCode::NeedleSignals, kDevice | kDate | kEmptyDateForLatest | kSignalRecords, true,
     &RequestHandler::signalListAnswer},
    {RequestCode::BreakoutSignals, kDevice | kDate | kEmptyDateForLatest | kSignalRecords, true,
     &RequestHandler::signalListAnswer},
    {RequestCode::MergedSignals, kDevice | kDate | kSignalRecords, true, &RequestHandler::signalListAnswer},
};

// A linear scan of kRoutes; the first entry with the code wins, and an unknown code gives nullptr.
const RequestHandler::Route* RequestHandler::routeOf(RequestCode code)
{
    for (const Route& route : kRoutes) {
        if (route.code == code)
            return &route;
    }
    return nullptr;
}

HttpAnswer RequestHandler::dispatch(const QJsonObject& request, quint32 peerAddress)
{
    const std::optional<RequestCode> code = codeOf(request);
    // A missing or non-whole `f` is unreadable, whatever else the envelope holds.
    if (!code)
        return answer(status(kStatusUnreadable));
    const auto phoneText = text(request, field::phone);
    // Every route, the account ones included, needs `phone` as a string.
    if (!phoneText)
        return answer(status(kStatusBadMember));
    const Route* route = routeOf(*code);
    // Signal routes count as unknown unless both the store and the publisher are set.
    if (!route || ((route->needs & kSignalRecords) && !(signalStore_ && signalPublisher_)))
        return answer(status(kStatusUnknownRequest));

    // The login field takes a blank after the eleven digits; the account is the same.
    Call call{request, phoneText->trimmed(), peerAddress, route->code, 0, QDate(), QDateTime()};
    // Account routes skip the shared checks and the clock, so their call keeps variety 0, an
    // invalid date and an invalid `now`.
    if (route->needs != kOwnChecks) {
        const auto sn = text(request, field::deviceId);
        const auto tname = text(request, field::variety);
        const auto date = text(request, field::date);
        // Each member the route needs must be a string; the local time is only required to be
        // present and is not read here.
        if (((route->needs & kDevice) && !sn) || ((route->needs & kVariety) && !tname) ||
            ((route->needs & kDate) && !date) ||
            ((route->needs & kLocalTime) && !text(request, field::localTime)))
            return answer(status(kStatusBadMember));
        // The device check comes before the variety and date are parsed, so a request from another
        // device answers elsewhere-or-frozen even if its variety is wrong.
        if ((route->needs & kDevice) && !accounts_.isCurrentDevice(call.phone, *sn))
            return answer(status(protocol::kStatusElsewhereOrFrozen));
        if (route->needs & kVariety)
            call.variety = VarietyCatalogue::instance().indexOfCode(*tname);
        if (route->needs & kDate)
            call.date = parseDate(*date);
        // The record requests send an empty date to ask for the latest records; the merged
        // signals always name a date.
        const bool latest = (route->needs & kEmptyDateForLatest) && date->trimmed().isEmpty();
        // Routes without kVariety keep variety 0 and pass the `< 0` test. Dereferencing `date` is
        // sound because every route with kEmptyDateForLatest also needs kDate. Only an empty date
        // is excused; other unparsable text is still a bad member.
        if (call.variety < 0 || ((route->needs & kDate) && !call.date.isValid() && !latest))
            return answer(status(kStatusBadMember));
        // The clock is read once, so every part of the answer describes the same moment.
        call.now = clock_.now();
    }
    return (this->*route->handle)(call);
}

HttpAnswer RequestHandler::fifteenMinuteChartAnswer(const Call& call)
{
    return {200, fifteenMinuteChartBody(call.variety, call.date, call.now)};
}

// Not cached: the reply is rebuilt on every request.
HttpAnswer RequestHandler::twentyThreeDayChartAnswer(const Call& call)
{
    return answer(replies_.twentyThreeDayChart(call.variety, call.now));
}

HttpAnswer RequestHandler::dailyRankingAnswer(const Call& call)
{
    // The board changes only as the day's slots end.
    const int traded =
        MarketData::hasData(call.date, call.now) ? MarketData::tradedSlotCount(call.date, call.now) : -1;
    // The version is the number of ended slots, or -1 for a date without data, so a kept no-data
    // board is replaced once the date has data and a kept board is replaced when the next slot
    // ends.
    return {200, statisticsCache_.body({call.code, call.date.toJulianDay()}, traded,
                                       [&] { return toBody(replies_.dailyRanking(call.date, call.now)); })};
}

HttpAnswer RequestHandler::varietyDaysAnswer(const Call& call)
{
    return answer(replies_.varietyDays(call.variety, call.now));
}

HttpAnswer RequestHandler::signalListAnswer(const Call& call)
{
    return {200, signalListBody(call.code, call.date, call.now)};
}

// Missing members give a bad member, an older client version gives the retired status with the
// download address before the password is even looked at, and an undecodable password or a
// non-mobile phone gives wrong password.
HttpAnswer RequestHandler::login(const Call& call)
{
    const QJsonObject& request = call.request;
    const QString& phone = call.phone;
    const quint32 peerAddress = call.peerAddress;
    const auto psw = text(request, field::password);
    const auto sn = text(request, field::deviceId);
    const auto ver = text(request, field::version);
    if (!psw || !sn || !ver)
        return answer(status(kStatusBadMember));
    if (CompareVersions(*ver, settings_.minVersion) < 0) {
        QJsonObject reply = status(protocol::kStatusRetiredVersion);
        reply.insert(field::downloadAddress, settings_.downloadUrl);
        return answer(reply);
    }
    const auto password = decodePassword(*psw);
    if (!password || !protocol::IsMobileNumber(phone))
        return answer(status(protocol::kStatusWrongPassword));
    bool moved = false;
    switch (accounts_.login(phone, *password, *sn, peerAddress, &moved)) {
    case AccountStore::LoginResult::Ok: {
        // moved_ is called with the phone only when accounts_.login set `moved` and a callback is
        // installed.
        if (moved && moved_)
            moved_(phone);
        QJsonObject reply = status(protocol::kStatusSuccess);
        // The client is given the service clock's time, not the moment the request was sent.
        reply.insert(field::serverTime, clock_.now().toString(protocol::kDateTimeFormat));
        return answer(reply);
    }
    case AccountStore::LoginResult::WrongAccountOrPassword:
        return answer(status(protocol::kStatusWrongPassword));
    case AccountStore::LoginResult::Frozen:
        return answer(status(protocol::kStatusElsewhereOrFrozen));
    case AccountStore::LoginResult::Failed:
        break;
    }
    // Storage trouble: an HTTP error reads as "no reply" to the client, which asks the user
    // to try again instead of claiming anything about the account.
    return answer(status(kStatusUnreadable), 503);
}

HttpAnswer RequestHandler::changePassword(const Call& call)
{
    const QJsonObject& request = call.request;
    const QString& phone = call.phone;
    const auto psw = text(request, field::password);
    const auto sn = text(request, field::deviceId);
    if (!psw || !sn)
        return answer(status(kStatusBadMember));
    const auto password = decodePassword(*psw);
    // Unlike login, a change also enforces the 3 to 12 character length on the new password.
    if (!password || !isValidPassword(*password))
        return answer(status(kStatusBadMember));
    switch (accounts_.changePassword(phone, *password, *sn)) {
    case AccountStore::ChangeResult::Ok:
        return answer(status(protocol::kStatusSuccess));
    case AccountStore::ChangeResult::UnknownAccount:
        return answer(status(protocol::kStatusWrongPassword));
    case AccountStore::ChangeResult::OtherDevice:
        return answer(status(protocol::kStatusElsewhereOrFrozen));
    case AccountStore::ChangeResult::Failed:
        break;
    }
    // The client reads any non-zero status here as "logged in elsewhere" and quits; a storage
    // failure is answered as a transport failure instead, so the user may simply retry.
    return answer(status(kStatusUnreadable), 503);
}

HttpAnswer RequestHandler::signUp(const Call& call)
{
    const QJsonObject& request = call.request;
    const QString& phone = call.phone;
    // The client reports every status but 4 as a successful sign-up, so an account that was
    // not created is answered with an HTTP error: the client then says the sign-up failed.
    const auto psw = text(request, field::password);
    const auto sn = text(request, field::deviceId);
    // Without `psw` the password is simply absent, so nothing is dereferenced.
    const auto password = psw ? decodePassword(*psw) : std::nullopt;
    // Every refusal here is HTTP 400, for the reason given above.
    if (!sn || !password || !isValidPassword(*password) || !protocol::IsMobileNumber(phone))
        return answer(status(kStatusBadMember), 400);
    switch (accounts_.create(phone, *password)) {
    case AccountStore::CreateResult::Created:
        return answer(status(protocol::kStatusSuccess));
    case AccountStore::CreateResult::Taken:
        return answer(status(protocol::kStatusNumberTaken));
    case AccountStore::CreateResult::Failed:
        break;
    }
    return answer(status(kStatusUnreadable), 503);
}

QByteArray RequestHandler::fifteenMinuteChartBody(int variety, const QDate& date, const QDateTime& now)
{
    // No-data answers are built directly and are not cached.
    if (!MarketData::hasData(date, now))
        return toBody(status(protocol::kStatusNoData));
    // Versioned by ended slots: a body kept after the tenth slot ended serves until the eleventh
    // ends.
    return chartCache_.body({variety, date.toJulianDay()}, MarketData::tradedSlotCount(date, now),
                            [&] { return toBody(replies_.fifteenMinuteChart(variety, date, now)); });
}

void RequestHandler::setSignals(SignalStore* store, SignalPublisher* publisher)
{
    // While either pointer is null, dispatch answers signal requests as unknown.
    signalStore_ = store;
    signalPublisher_ = publisher;
}

bool RequestHandler::recordDate(const QDate& date, const QDateTime& now)
{
    // A date with no slot begun yet is not handed to the publisher and lists nothing.
    if (!MarketData::hasData(date, now) || MarketData::begunSlotCount(date, now) == 0)
        return false;
    // Stays true unless ensureRecorded sets it to false.
    bool recorded = true;
    signalPublisher_->ensureRecorded(date, now, &recorded);
    return recorded;
}

QByteArray RequestHandler::signalListBody(RequestCode requested, const QDate& date, const QDateTime& now)
{
    // Recorded first, so that the store's version says whether a kept reply still holds. The
    // store holds the signals of the slot under way before they form: what a reply lists changes
    // as well when the clock passes the moment of another signal.
    bool listed = true;
    // An invalid date here is the empty date of a latest-records request, which asks the publisher
    // for recent records instead of a whole date.
    if (date.isValid())
        listed = recordDate(date, now);
    else
        signalPublisher_->ensureRecent(now);
    const qint64 formedThrough = signalStore_->latestFormed(now).toSecsSinceEpoch();
    // The store version is shifted 40 bits and XORed with the second of the latest formed signal,
    // so the version changes when the store changes and when `now` passes the moment of another
    // signal.
    const qint64 version = signalStore_->version() << 40 ^ formedThrough;
    // All latest-records requests of one code share the key of the invalid date.
    return statisticsCache_.body({requested, date.toJulianDay()}, version, [&] {
        // Decided inside compute so that a no-data answer is kept under the version as well.
        if (!listed)
            return toBody(status(protocol::kStatusNoData));
        if (requested == RequestCode::MergedSignals)
            return toBody(mergedSignals(date, now));
        // LongShortSignals gives kind 0 and each following record code the next SignalKind, so
        // these codes must stay consecutive and in the same order as the kinds.
        const int kind = static_cast<int>(requested) - static_cast<int>(RequestCode::LongShortSignals);
        return toBody(signalRecords(static_cast<SignalKind>(kind), date, now));
    });
}

QJsonObject RequestHandler::signalRecords(SignalKind kind, const QDate& date, const QDateTime& now)
{
    // With no date, the latest kLatestRecords records of the kind as of `now`.
    const std::vector<RecordedSignal> records = date.isValid()
                                                    ? signalStore_->ofDate(date, kind, now)
                                                    : signalStore_->latest(kind, kLatestRecords, now);
    std::vector<protocol::SignalRecord> data;
    data.reserve(records.size());
    for (const RecordedSignal& signal : records)
        data.push_back(signal.record());
    QJsonObject reply = status(protocol::kStatusSuccess);
    reply.insert(field::data, protocol::EncodeSignalRecords(data));
    return reply;
}

QJsonObject RequestHandler::mergedSignals(const QDate& date, const QDateTime& now)
{
    protocol::MergedRecords lists;
    // No kind means every kind; each signal goes to the long or the short list by bullish(),
    // keeping the store's order within each list.
    for (const RecordedSignal& signal : signalStore_->ofDate(date, std::nullopt, now))
        (signal.bullish() ? lists.longs : lists.shorts).push_back(signal.mergedRecord());
    QJsonObject reply = status(protocol::kStatusSuccess);
    reply.insert(field::data, protocol::EncodeMergedRecords(lists));
    return reply;
}

HttpAnswer RequestHandler::handleGateway(const QString& accessToken, const QString& cid,
                                         const QByteArray& body)
{
    // Refusals carry the gateway's own error code and message next to the HTTP status.
    auto refuse = [](int httpStatus, int code, const char* message) {
        return HttpAnswer{httpStatus,
                          toBody(QJsonObject{{gateway::errorCode, code},
                                             {gateway::errorMessage, QString::fromUtf8(message)}})};
    };
    // An empty token is always refused; when no gateway token is configured, any non-empty token
    // gets past this step, and only the check value below binds it to the number.
    if (accessToken.isEmpty() || (!settings_.gatewayToken.isEmpty() && accessToken != settings_.gatewayToken))
        return refuse(403, 40001, "invalid access_token");
    if (cid.isEmpty())
        return refuse(400, 40002, "missing cid");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(protocol::GbkToUtf8(body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(400, 40003, "body is not a JSON object");
    const QJsonObject message = document.object();
    const auto touser = text(message, gateway::recipient);
    const auto check = text(message, gateway::check);
    const auto code = message.value(gateway::data).toObject().value(gateway::code);
    // data.code must be a JSON string; a number is refused.
    if (!touser || !check || !code.isString() || !text(message, gateway::templateId))
        return refuse(400, 40004, "missing touser, check, template_id or data.code");
    // The code is checked before the number, so a message failing both reports 40007.
    if (!isCodeText(code.toString()))
        return refuse(400, 40007, "data.code is not 1 to 16 digits");
    if (!protocol::IsMobileNumber(*touser))
        return refuse(400, 40005, "touser is not a mobile number");
    // The check must equal protocol::GatewayCheck of the number as sent, blanks included, and the
    // token.
    if (*check != protocol::GatewayCheck(*touser, accessToken))
        return refuse(403, 40006, "check does not match");
    // The number may carry blanks after its eleven digits; the console line gets the digits.
    if (console_)
        console_(QStringLiteral("gateway: verification code %1 for %2")
                     .arg(code.toString(), protocol::TrimBlanks(*touser)));
    // Success is error code 0 with message "ok", even when no console is set.
    return {200, toBody(QJsonObject{{gateway::errorCode, 0}, {gateway::errorMessage, QStringLiteral("ok")}})};
}

} // namespace orvandel::service
