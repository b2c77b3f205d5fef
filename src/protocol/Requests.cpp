/*
 * Builds the envelope for each kind of request. The account or mobile number goes in as the phone
 * member, every request built here carries the device id, and each kind sets its members in a
 * fixed order. The password requests share one helper. The chart and ranking requests add a
 * variety, a date in kDateFormat or a local time in kDateTimeFormat.
 */
#include "protocol/Requests.h"

#include "protocol/TextEncoders.h"

namespace orvandel::protocol {
namespace {

// The password goes through Base64Encode, never as typed, and is set before the device id. For
// login the order is phone, password, device id, version.
RequestEnvelope withPassword(RequestCode code, const QString& account, const QString& password,
                             const QString& deviceId)
{
    RequestEnvelope envelope(code, account);
    envelope.set(field::password, Base64Encode(password));
    envelope.set(field::deviceId, deviceId);
    return envelope;
}

} // namespace

RequestEnvelope LoginRequest(const QString& account, const QString& password, const QString& version,
                             const QString& deviceId)
{
    RequestEnvelope envelope = withPassword(RequestCode::Login, account, password, deviceId);
    envelope.set(field::version, version);
    return envelope;
}

RequestEnvelope ChangePasswordRequest(const QString& account, const QString& newPassword,
                                      const QString& deviceId)
{
    // The new password fills the same password member that login uses, and the account names whose
    // password changes.
    return withPassword(RequestCode::ChangePassword, account, newPassword, deviceId);
}

RequestEnvelope SignUpRequest(const QString& mobile, const QString& password, const QString& deviceId)
{
    return withPassword(RequestCode::SignUp, mobile, password, deviceId);
}

RequestEnvelope FifteenMinuteChartRequest(const QString& account, const QString& varietyCode,
                                          const QDate& date, const QDateTime& now, const QString& deviceId)
{
    RequestEnvelope envelope(RequestCode::FifteenMinuteChart, account);
    envelope.set(field::variety, varietyCode);
    envelope.set(field::date, date.toString(kDateFormat));
    // Both the chosen day and the client's current time are sent, each in its own format.
    envelope.set(field::localTime, now.toString(kDateTimeFormat));
    envelope.set(field::deviceId, deviceId);
    return envelope;
}

RequestEnvelope TwentyThreeDayChartRequest(const QString& account, const QString& varietyCode,
                                           const QDateTime& now, const QString& deviceId)
{
    RequestEnvelope envelope(RequestCode::TwentyThreeDayChart, account);
    envelope.set(field::variety, varietyCode);
    envelope.set(field::localTime, now.toString(kDateTimeFormat));
    envelope.set(field::deviceId, deviceId);
    return envelope;
}

RequestEnvelope DailyRankingRequest(const QString& account, const QDate& date, const QString& deviceId)
{
    RequestEnvelope envelope(RequestCode::DailyRanking, account);
    envelope.set(field::date, date.toString(kDateFormat));
    envelope.set(field::deviceId, deviceId);
    return envelope;
}

RequestEnvelope VarietyDaysRequest(const QString& account, const QString& varietyCode,
                                   const QString& deviceId)
{
    RequestEnvelope envelope(RequestCode::VarietyDays, account);
    envelope.set(field::variety, varietyCode);
    envelope.set(field::deviceId, deviceId);
    return envelope;
}

RequestEnvelope SignalRecordsRequest(RequestCode kind, const QString& account, const QString& date,
                                     const QString& deviceId)
{
    // The request code comes from the caller, so this one builder serves each kind of signal
    // record. The date arrives as text and is set without formatting.
    RequestEnvelope envelope(kind, account);
    envelope.set(field::date, date);
    envelope.set(field::deviceId, deviceId);
    return envelope;
}

} // namespace orvandel::protocol
