#pragma once

#include <QLatin1String>

namespace orvandel::protocol {

// What a request asks the data service for: the `f` of its envelope.
enum class RequestCode : int
{
    PresenceHeartbeat = 0, // a UDP datagram to the service, not an HTTP request
    Login = 1,
    ChangePassword = 2,
    SignUp = 3,
    FifteenMinuteChart = 4,
    TwentyThreeDayChart = 6,
    DailyRanking = 7, // net volumes of all varieties on one day
    VarietyDays = 8,  // net volumes of one variety over its last 23 trading days
    LongShortSignals = 9,
    TurningPointSignals = 10,
    NeedleSignals = 11,
    BreakoutSignals = 12,
    MergedSignals = 13,
};

// The member names of requests and replies, as they are on the wire.
namespace field {
// Every request
inline constexpr QLatin1String code{"f"};
inline constexpr QLatin1String phone{"phone"}; // the account: a mobile number
inline constexpr QLatin1String deviceId{"sn"};
// Some requests
inline constexpr QLatin1String password{"psw"};    // Base64 of the GBK bytes
inline constexpr QLatin1String version{"ver"};     // of the client, "1.8.1"
inline constexpr QLatin1String variety{"tname"};   // a variety code, "qh_boli"
inline constexpr QLatin1String date{"date"};       // "yyyy-MM-dd"
inline constexpr QLatin1String localTime{"mtime"}; // the client's clock, "yyyy-MM-dd HH:mm:ss"
// Replies
inline constexpr QLatin1String status{"zt"};
inline constexpr QLatin1String downloadAddress{"newver"}; // login, status 2
inline constexpr QLatin1String serverTime{"currtime"};    // login, status 0
inline constexpr QLatin1String counts{"d"};               // chart: per slot, eight counts (and a day caption)
inline constexpr QLatin1String prices{"k"};               // chart: per slot, open, close, high and low
inline constexpr QLatin1String bandCloses{"b"};           // chart: the closes that seed the bands
inline constexpr QLatin1String references{"div"};         // fifteen-minute chart: volume and gap references
inline constexpr QLatin1String summary{"s"};              // fifteen-minute chart: a line about the day
inline constexpr QLatin1String data{"data"};              // rankings and signal records: the rows
// Rows of the rankings
inline constexpr QLatin1String varietyName{"pname"};
inline constexpr QLatin1String openClose{"p"};
inline constexpr QLatin1String mainCounts{"z"};
inline constexpr QLatin1String retailCounts{"s"};
} // namespace field

// The form field that carries the envelope: the body of every request is "data=<envelope>".
inline constexpr QLatin1String kFormField{"data"};

inline constexpr QLatin1String kDateFormat{"yyyy-MM-dd"};
inline constexpr QLatin1String kDateTimeFormat{"yyyy-MM-dd HH:mm:ss"};

// Reply statuses (`zt`). What a status other than 0 means depends on the request.
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusWrongPassword = 1;     // login
inline constexpr int kStatusRetiredVersion = 2;    // login: `newver` holds the download address
inline constexpr int kStatusElsewhereOrFrozen = 3; // login: frozen; data requests: logged in elsewhere
inline constexpr int kStatusNumberTaken = 4;       // sign-up
inline constexpr int kStatusNoData = 5;            // data requests: no data for the date

} // namespace orvandel::protocol
