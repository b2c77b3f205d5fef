#pragma once

#include "protocol/RequestEnvelope.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace orvandel::protocol {

// One builder per request the client sends, with its members in the order the service has
// always received them. `deviceId` is this computer's DeviceId(); passwords go as Base64 of
// their GBK bytes.

RequestEnvelope LoginRequest(const QString& account, const QString& password, const QString& version,
                             const QString& deviceId);
RequestEnvelope ChangePasswordRequest(const QString& account, const QString& newPassword,
                                      const QString& deviceId);
RequestEnvelope SignUpRequest(const QString& mobile, const QString& password, const QString& deviceId);

// `now` is the client's local time, sent as `mtime`.
RequestEnvelope FifteenMinuteChartRequest(const QString& account, const QString& varietyCode,
                                          const QDate& date, const QDateTime& now, const QString& deviceId);
RequestEnvelope TwentyThreeDayChartRequest(const QString& account, const QString& varietyCode,
                                           const QDateTime& now, const QString& deviceId);

RequestEnvelope DailyRankingRequest(const QString& account, const QDate& date, const QString& deviceId);
RequestEnvelope VarietyDaysRequest(const QString& account, const QString& varietyCode,
                                   const QString& deviceId);

// The signal records of one kind (LongShortSignals to BreakoutSignals) and the merged lists
// (MergedSignals). An empty `date` asks for the latest records; the member is sent all the same.
RequestEnvelope SignalRecordsRequest(RequestCode kind, const QString& account, const QString& date,
                                     const QString& deviceId);

} // namespace orvandel::protocol
