#pragma once

#include <QJsonObject>
#include <QString>

namespace orvandel::protocol {

inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusWrongPassword = 1;
inline constexpr int kStatusRetiredVersion = 2;
inline constexpr int kStatusElsewhereOrFrozen = 3;
inline constexpr int kStatusNumberTaken = 4;
inline constexpr int kStatusNoData = 5;

inline constexpr const char* kLoggedElsewhereText = "账号已在其它地点登陆,可重新登陆!";
inline constexpr const char* kNoDataText = "无该日期的数据";
inline constexpr const char* kNetworkFailureText = "网络可能异常";

// `zt` of a reply object as an integer; a reply without it reads as 0.
int ReadStatus(const QJsonObject& reply);

// Parses reply text as a JSON object; false when it is not one.
bool ParseReplyObject(const QString& text, QJsonObject* object);

enum class ReplyOutcome {
    Success,         // zt 0: `object` carries the data
    LoggedElsewhere, // zt 3: the message was shown and the process told to end
    NoData,          // zt 5
    OtherStatus,     // any other zt: nothing happens
    NetworkFailure,  // empty reply text
    Malformed,       // not a JSON object: abandoned silently
};

struct DataReply {
    ReplyOutcome outcome = ReplyOutcome::Malformed;
    int status = 0;
    QJsonObject object;
    bool succeeded() const { return outcome == ReplyOutcome::Success; }
};

struct DataReplyOptions {
    // While a window refreshes itself, missing data and lost connections pass silently.
    bool quiet = false;
    QString loggedElsewhereText = QString::fromUtf8(kLoggedElsewhereText);
};

// How every data request (charts, statistics, signal records) reacts to its reply:
// zt 3 shows `loggedElsewhereText` and ends the process with code 0; zt 5 shows
// "无该日期的数据" and an empty reply "网络可能异常" unless quiet; anything else passes silently.
DataReply ReactToDataReply(const QString& replyText, const DataReplyOptions& options = {});

} // namespace orvandel::protocol
