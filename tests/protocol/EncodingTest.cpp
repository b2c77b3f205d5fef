/*
 * Pins the byte-level encodings used to build requests: the device id derived from a volume
 * serial, lowercase MD5 over GBK bytes, Base64 with line breaks, GBK conversion with '?' for
 * anything unmappable, the request envelope's JSON and form URL encoding. Expected values are
 * fixed literals. Any change in byte order, case, escaping or in which characters get
 * percent-encoded therefore shows up as a mismatch.
 */
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/TextEncoders.h"

#include <gtest/gtest.h>

using namespace orvandel::protocol;

TEST(TextEncoders, DeviceIdOfSerialZero)
{
    // The serial is written as eight uppercase hex digits padded with zeros, so 0xAB12CD becomes
    // 00AB12CD.
    EXPECT_EQ(VolumeSerialHex(0), "00000000");
    EXPECT_EQ(VolumeSerialHex(0xAB12CDu), "00AB12CD");
    EXPECT_EQ(VolumeSerialHex(0xFFFFFFFFu), "FFFFFFFF");
    // The device id is the first eight hex digits of the MD5 of that padded serial text, as the
    // Md5 test below confirms for serial 0.
    EXPECT_EQ(DeviceIdFor(0), "dd4b21e9");
}

TEST(TextEncoders, DeviceIdIsEightLowerCaseHexDigitsOfThisMachine)
{
    const QString id = DeviceId();
    EXPECT_EQ(id.size(), 8);
    EXPECT_EQ(id, id.toLower());
    // The id depends on this machine's volume serial, so only its shape and its derivation are
    // checked, not a fixed value.
    EXPECT_EQ(id, Md5Hex(VolumeSerialHex()).left(8));
}

TEST(TextEncoders, Md5IsLowerCaseOverGbkBytes)
{
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("00000000").left(8), "dd4b21e9");
    // The hash is taken over the GBK bytes of the text, so a non-ASCII input pins the encoding as
    // well as the hash.
    EXPECT_EQ(Md5Hex("中文"), "bcce109775e8e1972e9f5fcda3e12895");
}

TEST(TextEncoders, Base64)
{
    struct Case
    {
        QByteArray input;
        QString expected;
    } cases[] = {
        {"", ""},        {"a", "YQ=="},         {"ab", "YWI="},
        {"abc", "YWJj"}, {"aa?aa", "YWE/YWE="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64EncodeBytes(c.input), c.expected) << c.input.constData();
    EXPECT_EQ(Base64Encode("abc"), "YWJj");
}

TEST(TextEncoders, Base64BreaksLinesAfterEvery76Characters)
{
    // 57 bytes make exactly 76 Base64 characters, one full line, so the output is those 76 plus
    // the CRLF that follows a full line: 78.
    const QString of57 = Base64EncodeBytes(QByteArray(57, 'x'));
    EXPECT_EQ(of57.size(), 78);
    EXPECT_TRUE(of57.endsWith("\r\n"));
    EXPECT_FALSE(of57.left(76).contains('\r'));

    // 58 bytes give 76 characters, a CRLF, then the last byte padded out to four characters: 76 +
    // 2 + 4 = 82.
    const QString of58 = Base64EncodeBytes(QByteArray(58, 'x'));
    EXPECT_EQ(of58.size(), 82);
    EXPECT_EQ(of58.mid(76, 2), "\r\n");
    EXPECT_EQ(of58.mid(78), "eA==");

    // Across the 510-byte reading blocks the count of characters since the break carries on.
    QString long1000 = Base64EncodeBytes(QByteArray(1000, 'y'));
    // Every line but the last must hold exactly 76 characters; the last may be shorter.
    const QStringList lines = long1000.split("\r\n");
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76) << i;
    // With the breaks removed the text decodes back to the input, so the breaks are the only thing
    // added.
    EXPECT_EQ(QByteArray::fromBase64(long1000.remove("\r\n").toLatin1()), QByteArray(1000, 'y'));
}

TEST(Gbk, RoundTripAndReplacement)
{
    EXPECT_EQ(ToGbk("纯碱"), QByteArray("\xB4\xBF\xBC\xEE"));
    EXPECT_EQ(FromGbk("\xB4\xBF\xBC\xEE"), "纯碱");
    EXPECT_EQ(ToGbk("€"), QByteArray("\x80"));
    // Each character outside GBK becomes a single '?', even the emoji that takes two UTF-16 units.
    EXPECT_EQ(ToGbk("a😀b"), QByteArray("a?b"));
    EXPECT_EQ(ThroughGbk("玻璃😀한é"), "玻璃??é");
    // An invalid byte is also read as '?'.
    EXPECT_EQ(FromGbk(QByteArray("a\xFF")), "a?");
    EXPECT_EQ(ToGbk(""), QByteArray());
}

TEST(Gbk, ToUtf8LeavesAsciiAloneAndConvertsTheRest)
{
    EXPECT_EQ(QString::fromUtf8(GbkToUtf8(ToGbk(QStringLiteral("纯碱 a/\\")))), QStringLiteral("纯碱 a/\\"));
    EXPECT_EQ(GbkToUtf8("plain"), QByteArray("plain"));
    EXPECT_EQ(GbkToUtf8(QByteArray()), QByteArray());
    // A lead byte without its second byte is no GBK.
    EXPECT_EQ(GbkToUtf8("a\xb4"), QByteArray("a?"));
}

TEST(RequestEnvelope, SerialisesCompactlyInOrderWithThreeEscapes)
{
    RequestEnvelope env(RequestCode::FifteenMinuteChart, "13800138000");
    env.set("tname", "qh_chunjian").set("date", "2026-12-11").set("mtime", "2026-12-11 10:00:00");
    env.set("note", "a/b\\c\"d 中文\t");
    env.set("tname", "qh_boli"); // replaced in place
    // Keys keep the order in which they were first set, after f and phone. Setting an existing key
    // replaces its value where it stands. Only '/', '\\' and '"' are escaped, so the tab and the
    // Chinese text pass through as they are.
    EXPECT_EQ(env.serialize(),
              "{\"f\":4,\"phone\":\"13800138000\",\"tname\":\"qh_boli\",\"date\":\"2026-12-11\","
              "\"mtime\":\"2026-12-11 10:00:00\",\"note\":\"a\\/b\\\\c\\\"d 中文\t\"}");
    // formLine is the serialised JSON behind a data= prefix, the shape that EncodeFormLine and
    // PostForm take.
    EXPECT_EQ(env.formLine().left(5), "data=");
    EXPECT_TRUE(env.has("date"));
    EXPECT_FALSE(env.has("sn"));
}

TEST(FormEncoding, Lines)
{
    struct Case
    {
        QString line;
        QByteArray expected;
    } cases[] = {
        {"data={}", "data=%7B%7D"},
        {"data=a b", "data=a+b"},
        {"data=Az09-_.~*", "data=Az09%2D%5F%2E%7E%2A"},
        {"data=x=y/+", "data=x%3Dy%2F%2B"},
        {"data=纯碱", "data=%B4%BF%BC%EE"},
        {"{\"mobile\":\"13800138000\"}", "{\"mobile\":\"13800138000\"}"},
        {"data=", "data="},
    };
    // Only ASCII letters and digits pass unescaped. Every other byte, even - _ . ~ *, becomes an
    // uppercase %XX, and a blank becomes '+'. Text is converted to GBK first. Only what follows
    // the first '=' is encoded, so a line with no '=' goes out as it stands.
    for (const Case& c : cases)
        EXPECT_EQ(EncodeFormLine(c.line), c.expected) << c.line.toStdString();
    // EncodeFormBody encodes each line the same way and joins them with '&'.
    EXPECT_EQ(EncodeFormBody({"a=1", "b=2 3"}), QByteArray("a=1&b=2+3"));
}

TEST(FormEncoding, DecodeInvertsEncode)
{
    const QString json = "{\"psw\":\"YWE\\/YWE=\",\"n\":\"纯碱 a+b%\"}";
    // The JSON holds an escaped slash, '=', '+', '%' and GBK text, the characters most likely to
    // break a round trip.
    const QByteArray encoded = EncodeFormLine("data=" + json);
    EXPECT_EQ(FromGbk(DecodeFormValue(encoded.mid(5))), json);
    // Malformed or truncated escapes are kept as they are rather than dropped.
    EXPECT_EQ(DecodeFormValue("%zz%4"), QByteArray("%zz%4"));
}
