/*
 * Checks the text-message gateway's request pieces: the check value derived from a mobile number,
 * the JSON body that carries the number, check, template and code, and the request address with
 * its query parameters. Each expectation is fixed text, so any change to member order or spelling
 * shows up here.
 */
#include "protocol/MessageGateway.h"
#include "protocol/TextEncoders.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvandel::protocol;

TEST(GatewayRequest, CheckAndBareBody)
{
    const QString mobile = QStringLiteral("13912345678");
    // The expected check is the last four characters of an MD5 hex digest of text built from the
    // number, so the test ties GatewayCheck to Md5Hex rather than to a literal value.
    EXPECT_EQ(GatewayCheck(mobile), Md5Hex(QStringLiteral("391234567qvd")).right(4));
    EXPECT_EQ(GatewayMessage(mobile, QStringLiteral("012345")),
              QStringLiteral(R"({"touser":"13912345678","check":")") + GatewayCheck(mobile) +
                  QStringLiteral(R"(","template_id":"2","data":{"code":"012345"}})"));
    EXPECT_FALSE(GatewayMessage(mobile, QStringLiteral("012345")).contains(QLatin1Char('=')));
    // A number that passes the mobile-number rules with "=" as its second character must not
    // turn the body into a form line.
    const QString odd = QStringLiteral("1=123456789");
    // The odd number itself holds '=', so the body can lack '=' only if the character is written
    // as a JSON escape; the parse below then proves the escaped number reads back unchanged.
    EXPECT_FALSE(GatewayMessage(odd, QStringLiteral("000000")).contains(QLatin1Char('=')));
    EXPECT_EQ(QJsonDocument::fromJson(GatewayMessage(odd, QStringLiteral("000000")).toUtf8())
                  .object()
                  .value("touser")
                  .toString(),
              odd);
}

TEST(GatewayRequest, AddressCarriesTheClientsTokenAndChannel)
{
    // The gateway path is kept as given, and the access token and channel are appended as query
    // parameters in that order.
    EXPECT_EQ(GatewayRequestUrl("http://sms.example/message/sendmessage"),
              "http://sms.example/message/sendmessage?access_token=qvd&cid=2");
}
