// The pushed datagram and the statistics records: what the service writes and the client reads.
#include "protocol/SignalWire.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvandel::protocol;

namespace {

// Parses text as a JSON object and returns its `v` member. Unparseable text or a missing member
// gives an undefined value, which the decoders below must reject.
QJsonValue Json(const char* text)
{
    return QJsonDocument::fromJson(text).object().value(QLatin1String("v"));
}

QByteArray Compact(const QJsonValue& value)
{
    // Wraps a value under `v` in an object, because QJsonDocument writes only objects or arrays.
    // QJsonObject keeps keys sorted, so the expected texts list members in key order.
    return QJsonDocument(QJsonObject{{QLatin1String("v"), value}}).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(SignalValue, EachKindHasItsValueAndEveryValueItsKind)
{
    const struct
    {
        const char* name;
        SignalKind kind;
        int longShortValue;
        int dv;
    } cases[] = {
        {"long/short carries its value", SignalKind::LongShort, 72, 72},
        {"lowest long/short value", SignalKind::LongShort, 1, 1},
        {"turning point", SignalKind::TurningPoint, 72, 0},
        {"needle", SignalKind::Needle, 72, -1},
        {"breakout", SignalKind::Breakout, 72, -2},
    };
    for (const auto& c : cases) {
        // SignalValue folds the kind into one integer. Long/short keeps its positive value, a
        // turning point is 0, a needle -1 and a breakout -2. KindOfValue inverts this, so 72 reads
        // back as LongShort.
        EXPECT_EQ(SignalValue(c.kind, c.longShortValue), c.dv) << c.name;
        EXPECT_EQ(KindOfValue(c.dv), c.kind) << c.name;
    }
    // Values below -2, kUnreadableValue and the smallest int belong to no kind, so KindOfValue
    // gives an empty result.
    for (const int named : {-3, -99, kUnreadableValue, -2147483647 - 1})
        EXPECT_FALSE(KindOfValue(named)) << named;
}

TEST(SignalDatagram, EncodesCompactAsciiJsonWithTheIntegerValue)
{
    const PushedSignal longShort{QStringLiteral("qh_boli"), 1, QString(), 72, QStringLiteral("21:30")};
    // The datagram has no spaces, members in key order, and dv written as a JSON integer rather
    // than text.
    EXPECT_EQ(EncodeSignalDatagram(longShort),
              QByteArray(R"({"dv":72,"pcode":"qh_boli","s":1,"time":"21:30"})"));
    // For a needle, the long/short value passed in does not matter: SignalValue gives -1 from 0
    // here, as from 72 above.
    const PushedSignal needle{QStringLiteral("qh_boli"), 0, QString(), SignalValue(SignalKind::Needle, 0),
                              QStringLiteral("09:15")};
    EXPECT_EQ(EncodeSignalDatagram(needle),
              QByteArray(R"({"dv":-1,"pcode":"qh_boli","s":0,"time":"09:15"})"));
}

TEST(SignalDatagram, WhatTheServiceWritesTheClientReadsBack)
{
    // The values sample every kind: positive long/short values, 0 for a turning point, then -1 and
    // -2. Direction follows parity, so 72, 100, 0 and -2 send 1, while 1 and -1 send 0.
    for (const int value : {1, 72, 100, 0, -1, -2}) {
        const PushedSignal sent{QStringLiteral("qh_chunjian"), value % 2 == 0 ? 1 : 0, QString(), value,
                                QStringLiteral("14:45")};
        const auto read = DecodeSignalDatagram(EncodeSignalDatagram(sent));
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(read->code, sent.code);
        EXPECT_EQ(read->direction, sent.direction);
        EXPECT_EQ(read->value, value);
        // The decoder keeps the value's text beside the parsed int; for a number that text is its
        // decimal form.
        EXPECT_EQ(read->valueText, QString::number(value));
        EXPECT_EQ(read->time, sent.time);
    }
}

TEST(SignalDatagram, ReadsTheFourMembersInAnyOrderAndIgnoresOthers)
{
    // Member order does not matter, and unknown members such as extra are skipped whatever their
    // type.
    const auto signal =
        DecodeSignalDatagram(R"({"time":"21:05","dv":72,"extra":[1,2],"s":1,"pcode":"qh_boli"})");
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->code, "qh_boli");
    EXPECT_EQ(signal->direction, 1);
    EXPECT_EQ(signal->valueText, "72");
    EXPECT_EQ(signal->value, 72);
    EXPECT_EQ(signal->time, "21:05");
}

TEST(SignalDatagram, ValueAsTextOrNumber)
{
    const struct
    {
        const char* datagram;
        const char* valueText;
        int value;
    } cases[] = {
        {R"({"pcode":"qh_boli","s":0,"dv":"-1","time":"09:21"})", "-1", -1},
        {R"({"pcode":"qh_boli","s":0,"dv":-2,"time":"09:21"})", "-2", -2},
        {R"({"pcode":"qh_boli","s":0,"dv":"abc","time":"09:21"})", "abc", kUnreadableValue},
        {R"({"pcode":"qh_boli","s":0,"dv":"99999999999","time":"09:21"})", "99999999999", kUnreadableValue},
    };
    for (const auto& c : cases) {
        const auto signal = DecodeSignalDatagram(c.datagram);
        ASSERT_TRUE(signal) << c.datagram;
        EXPECT_EQ(signal->valueText, c.valueText) << c.datagram;
        EXPECT_EQ(signal->value, c.value) << c.datagram;
    }
}

TEST(SignalDatagram, MalformedDatagramsGiveNothing)
{
    // Each case must decode to nothing: a missing member, a member of the wrong type, a number
    // that is no whole 32-bit value, or a code that is empty or not ASCII. Unlike the text case
    // above, a numeric dv out of range rejects the whole datagram.
    const char* cases[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"pcode":"qh_boli","s":1,"dv":72})",                    // no time
        R"({"s":1,"dv":72,"time":"09:21"})",                       // no code
        R"({"pcode":"qh_boli","dv":72,"time":"09:21"})",           // no direction
        R"({"pcode":"qh_boli","s":1,"time":"09:21"})",             // no value
        R"({"pcode":7,"s":1,"dv":72,"time":"09:21"})",             // code not text
        R"({"pcode":"qh_boli","s":"1","dv":72,"time":"09:21"})",   // direction not a number
        R"({"pcode":"qh_boli","s":1.5,"dv":72,"time":"09:21"})",   // direction not whole
        R"({"pcode":"qh_boli","s":1e300,"dv":72,"time":"09:21"})", // direction out of range
        R"({"pcode":"qh_boli","s":1,"dv":1e20,"time":"09:21"})",   // value out of range
        R"({"pcode":"qh_boli","s":1,"dv":65.5,"time":"09:21"})",   // value not whole
        R"({"pcode":"qh_boli","s":1,"dv":null,"time":"09:21"})",
        R"({"pcode":"qh_boli","s":1,"dv":72,"time":9})",                        // time not text
        "{\"pcode\":\"qh_\xe7\x8e\xbb\",\"s\":1,\"dv\":72,\"time\":\"09:21\"}", // code not ASCII
        R"({"pcode":"","s":1,"dv":72,"time":"09:21"})",
    };
    for (const char* datagram : cases)
        EXPECT_FALSE(DecodeSignalDatagram(datagram)) << datagram;

    // Padding an otherwise valid datagram past kMaxDatagramSize bytes makes size the only reason
    // to reject it.
    QByteArray huge = R"({"pcode":"qh_boli","s":1,"dv":72,"time":"09:21","pad":")";
    huge.append(QByteArray(kMaxDatagramSize, 'x')).append("\"}");
    EXPECT_FALSE(DecodeSignalDatagram(huge));
}

TEST(SignalDatagram, TheSizeLimitCountsTheWholeDatagram)
{
    const QByteArray signal = R"({"pcode":"qh_boli","s":1,"dv":72,"time":"09:21"})";
    // Trailing spaces are valid JSON whitespace, so a datagram of exactly kMaxDatagramSize bytes
    // decodes and one more byte does not. The limit is inclusive and counts every byte, not just
    // the object.
    const QByteArray atLimit = signal + QByteArray(kMaxDatagramSize - signal.size(), ' ');
    EXPECT_TRUE(DecodeSignalDatagram(atLimit));
    EXPECT_FALSE(DecodeSignalDatagram(atLimit + ' '));
}

TEST(DirectionWords, OnePairPerKind)
{
    const struct
    {
        SignalKind kind;
        const char* bullish;
        const char* bearish;
    } cases[] = {
        {SignalKind::LongShort, "多", "空"},
        {SignalKind::TurningPoint, "上拐", "下拐"},
        {SignalKind::Needle, "探底针", "避雷针"},
        {SignalKind::Breakout, "向上突破", "向下突破"},
    };
    for (const auto& c : cases) {
        // DirectionWord gives the bullish word for true and the bearish word for false, one pair
        // per kind.
        EXPECT_EQ(DirectionWord(c.kind, true), QString::fromUtf8(c.bullish));
        EXPECT_EQ(DirectionWord(c.kind, false), QString::fromUtf8(c.bearish));
    }
}

TEST(MergedHint, SaysKindDirectionAndLevelInFewWords)
{
    const struct
    {
        SignalLevel level;
        SignalKind kind;
        bool bullish;
        int value;
        const char* hint;
    } cases[] = {
        {SignalLevel::FifteenMinute, SignalKind::LongShort, true, 72, "多 72"},
        {SignalLevel::FifteenMinute, SignalKind::LongShort, false, 28, "空 28"},
        {SignalLevel::FifteenMinute, SignalKind::TurningPoint, true, 0, "上拐"},
        {SignalLevel::FifteenMinute, SignalKind::Needle, false, -1, "避雷针"},
        {SignalLevel::FifteenMinute, SignalKind::Breakout, true, -2, "向上突破"},
        {SignalLevel::FifteenMinute, SignalKind::Breakout, false, -2, "向下突破"},
        {SignalLevel::Daily, SignalKind::LongShort, true, 100, "日多 100"},
        {SignalLevel::Daily, SignalKind::LongShort, false, 28, "日空 28"},
        {SignalLevel::Daily, SignalKind::TurningPoint, true, 0, "日上拐"},
        {SignalLevel::Daily, SignalKind::TurningPoint, false, 0, "日下拐"},
        {SignalLevel::Daily, SignalKind::Needle, true, -1, "日探底针"},
        {SignalLevel::Daily, SignalKind::Needle, false, -1, "日避雷针"},
        {SignalLevel::Daily, SignalKind::Breakout, true, -2, "日上破"},
        {SignalLevel::Daily, SignalKind::Breakout, false, -2, "日下破"},
    };
    // On the fifteen-minute level, long/short gives its word, a space and the value, while other
    // kinds give only the direction word. On the daily level every hint gains a 日 prefix, and the
    // breakout words are shortened.
    for (const auto& c : cases)
        EXPECT_EQ(MergedHint(c.kind, c.level, c.bullish, c.value), QString::fromUtf8(c.hint)) << c.hint;
}

TEST(MemberText, AStringAsItIsANumberInItsDecimalForm)
{
    const struct
    {
        const char* name;
        const char* json;
        std::optional<QString> text;
    } cases[] = {
        {"string", R"({"v":"0"})", QStringLiteral("0")},
        {"empty string", R"({"v":""})", QString()},
        {"whole number", R"({"v":1})", QStringLiteral("1")},
        {"negative", R"({"v":-2})", QStringLiteral("-2")},
        {"whole number written as a fraction", R"({"v":65.0})", QStringLiteral("65")},
        {"fraction", R"({"v":65.5})", QStringLiteral("65.5")},
        {"beyond exact integers", R"({"v":1e20})", QStringLiteral("1e+20")},
        {"missing", R"({})", std::nullopt},
        {"null", R"({"v":null})", std::nullopt},
        {"boolean", R"({"v":true})", std::nullopt},
        {"array", R"({"v":[1]})", std::nullopt},
    };
    // MemberText gives string members unchanged and numbers in their shortest decimal form: 65.0
    // gives "65", 65.5 gives "65.5" and 1e20 gives "1e+20". Missing, null, boolean and array
    // members give nothing.
    for (const auto& c : cases)
        EXPECT_EQ(MemberText(QJsonDocument::fromJson(c.json).object(), QLatin1String("v")), c.text) << c.name;
}

TEST(SignalRecords, EncodedAsStringsAndReadBackWhole)
{
    // Members left as nullopt are omitted from the encoded object rather than written as null, as
    // the needle record shows.
    const SignalRecord longShort{QStringLiteral("2026-12-11 09:15:00"),
                                 QStringLiteral("玻璃"),
                                 QStringLiteral("1"),
                                 QStringLiteral("72"),
                                 QStringLiteral("0"),
                                 std::nullopt};
    const SignalRecord needle{QStringLiteral("2026-12-11 09:30:00"),
                              QStringLiteral("纯碱"),
                              QStringLiteral("0"),
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
    const QJsonValue data = EncodeSignalRecords({longShort, needle});
    // Every present member is encoded as a string, including the direction, score and type, with
    // keys in sorted order.
    EXPECT_EQ(
        Compact(data),
        QByteArray(R"({"v":[{"dk":"1","pname":"玻璃","score":"72","t":"2026-12-11 09:15:00","type":"0"},)"
                   R"({"dk":"0","pname":"纯碱","t":"2026-12-11 09:30:00"}]})"));
    // Decoding must restore every member, absent ones included, with the rows in their sent order.
    const auto read = DecodeSignalRecords(data);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const SignalRecord& sent = i == 0 ? longShort : needle;
        const SignalRecord& got = (*read)[i];
        EXPECT_EQ(got.time, sent.time);
        EXPECT_EQ(got.varietyName, sent.varietyName);
        EXPECT_EQ(got.direction, sent.direction);
        EXPECT_EQ(got.score, sent.score);
        EXPECT_EQ(got.level, sent.level);
        EXPECT_EQ(got.hint, sent.hint);
    }
}

TEST(SignalRecords, ReadsNumbersAsTextAndLeavesFaultyMembersEmpty)
{
    // Numbers are read as their text, and a member of another type is left empty. A row that is no
    // object gives a record with every member empty instead of failing the list.
    const auto read =
        DecodeSignalRecords(Json(R"({"v":[{"t":"x","pname":"玻璃","dk":0,"score":65.5,"type":[1]},7]})"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].direction, QStringLiteral("0"));
    EXPECT_EQ((*read)[0].score, QStringLiteral("65.5"));
    EXPECT_FALSE((*read)[0].level) << "an array is no text";
    EXPECT_FALSE((*read)[0].hint);
    EXPECT_FALSE((*read)[1].time) << "a row that is no object has no members";

    // The value itself must be an array: an object or a missing `v` decodes to nothing.
    EXPECT_FALSE(DecodeSignalRecords(Json(R"({"v":{"t":"x"}})")));
    EXPECT_FALSE(DecodeSignalRecords(Json(R"({})")));
}

TEST(MergedRecords, TwoListsUnderTheirOwnNames)
{
    const SignalRecord up{QStringLiteral("2026-12-11 09:15:00"),
                          QStringLiteral("玻璃"),
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          QStringLiteral("多 72")};
    // The first list holds the long records and the second the short ones. Both lists are written
    // even when empty.
    const QJsonValue data = EncodeMergedRecords({{up}, {}});
    EXPECT_EQ(
        Compact(data),
        QByteArray(
            R"({"v":{"d_duo":[{"hint":"多 72","pname":"玻璃","t":"2026-12-11 09:15:00"}],"d_kong":[]}})"));
    const auto read = DecodeMergedRecords(data);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->longs.size(), 1u);
    EXPECT_EQ(read->longs[0].hint, up.hint);
    EXPECT_TRUE(read->shorts.empty());

    // Both d_duo and d_kong must be present as arrays inside an object. Missing either one, giving
    // one the wrong type, or sending a top-level array decodes to nothing.
    for (const char* faulty : {R"({"v":{"d_duo":[]}})", R"({"v":{"d_kong":[]}})",
                               R"({"v":{"d_duo":[],"d_kong":{}}})", R"({"v":[]})"})
        EXPECT_FALSE(DecodeMergedRecords(Json(faulty))) << faulty;
}
