#include "alerts/Signal.h"
#include "settings/AlertSettings.h"
#include "testing/CaseNames.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvandel;
using namespace orvandel::alerts;

TEST(ShouldAlert, FollowsThresholdsAndSwitches)
{
    const struct
    {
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
        {-1, 3, true, false, true}, // needle
        {-1, 3, false, true, false},
        // Turning points and breakouts follow the turning-point switch only.
        {0, 3, false, true, true}, // turning point
        {0, 3, true, false, false},
        {-2, 3, false, true, true}, // breakout
        {-2, 3, true, false, false},
        // Anything else never alerts.
        {-3, 3, true, true, false},
        {protocol::kUnreadableValue, 3, true, true, false},
    };
    for (const auto& c : cases) {
        settings::AlertSettings settings;
        settings.setFrequency(c.frequency);
        settings.setLongShortAlertsOn(c.longShortOn);
        settings.setTurningPointAlertsOn(c.turningPointOn);
        EXPECT_EQ(features::ShouldAlert(c.value, settings), c.alerts)
            << "value " << c.value << " frequency " << c.frequency << " switches " << c.longShortOn
            << c.turningPointOn;
    }
}

TEST(MarkOf, WordAndColourByDirectionAndKind)
{
    const QColor red(255, 0, 0);
    const QColor green(0, 128, 0);
    const struct
    {
        int direction;
        int value;
        const char* text;
        QColor colour;
    } cases[] = {
        {1, 72, "多", red},
        {0, 30, "空", green},
        {0, -1, "针", green},
        {1, -2, "突", red},
        {0, 0, "拐", green},
        {1, -1, "针", red},
        {0, protocol::kUnreadableValue, "空", green},
        {1, -3, "多", red},      // a value that names no kind keeps the direction's mark
        {2, -1, "多", QColor()}, // an unknown direction keeps the design text uncoloured
    };
    for (const auto& c : cases) {
        const SignalMark mark = MarkOf(c.direction, c.value);
        EXPECT_EQ(mark.text, QString::fromUtf8(c.text)) << c.direction << " " << c.value;
        EXPECT_EQ(mark.colour, c.colour) << c.direction << " " << c.value;
    }
}
