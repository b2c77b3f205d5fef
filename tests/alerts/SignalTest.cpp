#include "alerts/Signal.h"
#include "settings/AlertSettings.h"
#include "testing/CaseNames.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvandel;
using namespace orvandel::alerts;

TEST(ParseSignal, ReadsTheFourMembersInAnyOrderAndIgnoresOthers)
{
    const auto signal = ParseSignal(R"({"time":"21:05","dv":72,"extra":[1,2],"s":1,"pcode":"qh_boli"})");
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->code, "qh_boli");
    EXPECT_EQ(signal->direction, "1");
    EXPECT_EQ(signal->valueText, "72");
    EXPECT_EQ(signal->value, 72);
    EXPECT_EQ(signal->time, "21:05");
}

namespace {

struct ValueCase {
    const char* name;
    const char* datagram;
    const char* valueText;
    int value;
};

std::vector<ValueCase> ValueRows()
{
    return {
        {"needle as text", R"({"pcode":"qh_boli","s":0,"dv":"-1","time":"09:21"})", "-1", kNeedle},
        {"breakout as a number", R"({"pcode":"qh_boli","s":0,"dv":-2,"time":"09:21"})", "-2", kBreakout},
        {"no number", R"({"pcode":"qh_boli","s":0,"dv":"abc","time":"09:21"})", "abc", kUnreadableValue},
        {"past 32 bits", R"({"pcode":"qh_boli","s":0,"dv":"99999999999","time":"09:21"})", "99999999999",
         kUnreadableValue},
    };
}

class SignalValue : public ::testing::TestWithParam<ValueCase> {
};

} // namespace

TEST_P(SignalValue, IsReadAsTextOrNumber)
{
    const ValueCase& c = GetParam();
    const auto signal = ParseSignal(c.datagram);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->valueText, c.valueText);
    EXPECT_EQ(signal->value, c.value);
}

INSTANTIATE_TEST_SUITE_P(ParseSignal, SignalValue, ::testing::ValuesIn(ValueRows()), orvandel::test::CaseName());

TEST(ParseSignal, MalformedDatagramsGiveNothing)
{
    const char* cases[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"pcode":"qh_boli","s":1,"dv":72})",                      // no time
        R"({"s":1,"dv":72,"time":"09:21"})",                         // no code
        R"({"pcode":"qh_boli","dv":72,"time":"09:21"})",             // no direction
        R"({"pcode":"qh_boli","s":1,"time":"09:21"})",               // no value
        R"({"pcode":7,"s":1,"dv":72,"time":"09:21"})",               // code not text
        R"({"pcode":"qh_boli","s":"1","dv":72,"time":"09:21"})",     // direction not a number
        R"({"pcode":"qh_boli","s":1.5,"dv":72,"time":"09:21"})",     // direction not whole
        R"({"pcode":"qh_boli","s":1e300,"dv":72,"time":"09:21"})",   // direction out of range
        R"({"pcode":"qh_boli","s":1,"dv":1e20,"time":"09:21"})",     // value out of range
        R"({"pcode":"qh_boli","s":1,"dv":65.5,"time":"09:21"})",     // value not whole
        R"({"pcode":"qh_boli","s":1,"dv":null,"time":"09:21"})",
        R"({"pcode":"qh_boli","s":1,"dv":72,"time":9})",             // time not text
        "{\"pcode\":\"qh_\xe7\x8e\xbb\",\"s\":1,\"dv\":72,\"time\":\"09:21\"}", // code not ASCII
        R"({"pcode":"","s":1,"dv":72,"time":"09:21"})",
    };
    for (const char* datagram : cases)
        EXPECT_FALSE(ParseSignal(datagram)) << datagram;

    QByteArray huge = R"({"pcode":"qh_boli","s":1,"dv":72,"time":"09:21","pad":")";
    huge.append(QByteArray(kMaxDatagramSize, 'x')).append("\"}");
    EXPECT_FALSE(ParseSignal(huge));
}

TEST(ShouldAlert, FollowsThresholdsAndSwitches)
{
    const struct {
        int value;
        int frequency;
        bool longShortOn;
        bool turningPointOn;
        bool alerts;
    } cases[] = {
        // The default thresholds are 65 and 35.
        {65, 3, true, true, true},
        {35, 3, true, true, true},
        {64, 3, true, true, false},
        {36, 3, true, true, false},
        {100, 3, true, true, true},
        {1, 3, true, true, true},
        // The low frequency widens them to 75 and 25.
        {70, 1, true, true, false},
        {75, 1, true, true, true},
        {25, 1, true, true, true},
        // Long/short values and needles follow the long/short switch only.
        {80, 3, false, true, false},
        {kNeedle, 3, true, false, true},
        {kNeedle, 3, false, true, false},
        // Turning points and breakouts follow the turning-point switch only.
        {kTurningPoint, 3, false, true, true},
        {kTurningPoint, 3, true, false, false},
        {kBreakout, 3, false, true, true},
        {kBreakout, 3, true, false, false},
        // Anything else never alerts.
        {-3, 3, true, true, false},
        {kUnreadableValue, 3, true, true, false},
    };
    for (const auto& c : cases) {
        settings::AlertSettings settings;
        settings.setFrequency(c.frequency);
        settings.setLongShortAlertsOn(c.longShortOn);
        settings.setTurningPointAlertsOn(c.turningPointOn);
        EXPECT_EQ(ShouldAlert(c.value, settings), c.alerts)
            << "value " << c.value << " frequency " << c.frequency << " switches " << c.longShortOn << c.turningPointOn;
    }
}

TEST(MarkOf, WordAndColourByDirectionAndKind)
{
    const QColor red(255, 0, 0);
    const QColor green(0, 128, 0);
    const struct {
        const char* direction;
        int value;
        const char* text;
        QColor colour;
    } cases[] = {
        {"1", 72, "多", red},
        {"0", 30, "空", green},
        {"0", kNeedle, "针", green},
        {"1", kBreakout, "突", red},
        {"0", kTurningPoint, "拐", green},
        {"1", kNeedle, "针", red},
        {"2", kNeedle, "多", QColor()}, // an unknown direction keeps the design text uncoloured
    };
    for (const auto& c : cases) {
        const SignalMark mark = MarkOf(QString::fromUtf8(c.direction), c.value);
        EXPECT_EQ(mark.text, QString::fromUtf8(c.text)) << c.direction << " " << c.value;
        EXPECT_EQ(mark.colour, c.colour) << c.direction << " " << c.value;
    }
}
