/*
 * Checks that each request builder fills a RequestEnvelope whose serialize() gives compact JSON.
 * The request code `f` comes first and the other members follow in a fixed order per request, not
 * sorted by name. Passwords appear base64-encoded, dates as yyyy-MM-dd and the moment as
 * yyyy-MM-dd HH:mm:ss.
 */
#include "protocol/Requests.h"

#include <gtest/gtest.h>

using namespace orvandel::protocol;

TEST(Requests, EachBuilderSendsItsMembersInTheirOrder)
{
    const QString phone = "13912345678";
    const QString sn = "dd4b21e9";
    // A fixed moment gives the mtime member a known text, 2026-12-11 09:05:07, with zero-padded
    // fields.
    const QDateTime now(QDate(2026, 12, 11), QTime(9, 5, 7));
    struct Case
    {
        const char* name;
        RequestEnvelope envelope;
        // The expected text is compared whole, so member order, spacing and quoting all matter.
        const char* json;
    } cases[] = {
        {"login", LoginRequest(phone, "ab/c?", "1.8.1", sn),
         R"({"f":1,"phone":"13912345678","psw":"YWIvYz8=","sn":"dd4b21e9","ver":"1.8.1"})"},
        {"change of password", ChangePasswordRequest(phone, "new", sn),
         R"({"f":2,"phone":"13912345678","psw":"bmV3","sn":"dd4b21e9"})"},
        {"sign-up", SignUpRequest(phone, "abc", sn),
         R"({"f":3,"phone":"13912345678","psw":"YWJj","sn":"dd4b21e9"})"},
        {"fifteen-minute chart", FifteenMinuteChartRequest(phone, "qh_boli", QDate(2026, 12, 14), now, sn),
         R"({"f":4,"phone":"13912345678","tname":"qh_boli","date":"2026-12-14","mtime":"2026-12-11 09:05:07","sn":"dd4b21e9"})"},
        {"23-day chart", TwentyThreeDayChartRequest(phone, "qh_boli", now, sn),
         R"({"f":6,"phone":"13912345678","tname":"qh_boli","mtime":"2026-12-11 09:05:07","sn":"dd4b21e9"})"},
        {"daily ranking", DailyRankingRequest(phone, QDate(2026, 12, 10), sn),
         R"({"f":7,"phone":"13912345678","date":"2026-12-10","sn":"dd4b21e9"})"},
        {"variety days", VarietyDaysRequest(phone, "qh_pta", sn),
         R"({"f":8,"phone":"13912345678","tname":"qh_pta","sn":"dd4b21e9"})"},
        {"long/short records of a date",
         SignalRecordsRequest(RequestCode::LongShortSignals, phone, "2026-12-10", sn),
         R"({"f":9,"phone":"13912345678","date":"2026-12-10","sn":"dd4b21e9"})"},
        {"latest breakouts: the date member stays, empty",
         SignalRecordsRequest(RequestCode::BreakoutSignals, phone, QString(), sn),
         R"({"f":12,"phone":"13912345678","date":"","sn":"dd4b21e9"})"},
        {"merged signals", SignalRecordsRequest(RequestCode::MergedSignals, phone, "2026-12-11", sn),
         R"({"f":13,"phone":"13912345678","date":"2026-12-11","sn":"dd4b21e9"})"},
    };
    // serialize() gives a QString, so the UTF-8 expectation is converted before comparing.
    for (const Case& c : cases)
        EXPECT_EQ(c.envelope.serialize(), QString::fromUtf8(c.json)) << c.name;
}
