/*
 * Tests how AlertSettings turns three stored texts into a frequency, a pair of thresholds and two
 * switches, and that save writes texts load reads back the same way. Each test owns a temporary
 * settings file through the fixture, so every case starts with nothing stored unless it writes
 * something.
 */
#include "settings/AlertSettings.h"
#include "settings/SettingsStore.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::settings;

namespace {

struct AlertSettingsTest : ::testing::Test
{
    orvandel::test::TemporarySettings store;
};

} // namespace

TEST_F(AlertSettingsTest, FirstRunDefaults)
{
    AlertSettings settings;
    settings.setFrequency(1);
    settings.setLongShortAlertsOn(false);
    // load overwrites the values set just before it. With nothing stored it falls back to
    // frequency 3, thresholds 65 and 35, and both alerts on.
    settings.load();
    EXPECT_EQ(settings.frequency(), 3);
    EXPECT_EQ(settings.upperThreshold(), 65.0);
    EXPECT_EQ(settings.lowerThreshold(), 35.0);
    EXPECT_TRUE(settings.longShortAlertsOn());
    EXPECT_TRUE(settings.turningPointAlertsOn());
}

TEST_F(AlertSettingsTest, StoredValues)
{
    struct Case
    {
        const char* dkfreq;
        const char* dkshow;
        const char* guaidian;
        int frequency;
        double upper, lower;
        bool longShort, turningPoint;
    } cases[] = {
        {"1", "0", "0", 1, 75, 25, false, false},  {"2", "1", "1", 2, 70, 30, true, true},
        {"3", "false", "", 3, 65, 35, true, true}, {"abc", "0", "1", 3, 65, 35, false, true},
        {"5", "1", "0", 5, 55, 45, true, false}, // no range check at load
        {"", "00", "off", 3, 65, 35, true, true},
    };
    // The expected thresholds follow upper = 80 - 5 × frequency and lower = 20 + 5 × frequency, so
    // 1 gives 75 and 25. A non-numeric or empty frequency becomes 3. Only the text "0" turns a
    // switch off, so "false", "00", "off" and an empty text all read as on.
    for (const Case& c : cases) {
        SettingsStore::write(kFrequency, c.dkfreq);
        SettingsStore::write(kLongShortShow, c.dkshow);
        SettingsStore::write(kTurningPoint, c.guaidian);
        AlertSettings settings;
        settings.load();
        EXPECT_EQ(settings.frequency(), c.frequency) << c.dkfreq;
        EXPECT_EQ(settings.upperThreshold(), c.upper) << c.dkfreq;
        EXPECT_EQ(settings.lowerThreshold(), c.lower) << c.dkfreq;
        EXPECT_EQ(settings.longShortAlertsOn(), c.longShort) << c.dkshow;
        EXPECT_EQ(settings.turningPointAlertsOn(), c.turningPoint) << c.guaidian;
    }
}

TEST_F(AlertSettingsTest, SaveWritesTheThreeValuesThatLoadReads)
{
    AlertSettings settings;
    // The turning-point switch is left as constructed and is written as "1".
    settings.setFrequency(1);
    settings.setLongShortAlertsOn(false);
    settings.save();
    EXPECT_EQ(SettingsStore::read(kFrequency), "1");
    EXPECT_EQ(SettingsStore::read(kLongShortShow), "0");
    EXPECT_EQ(SettingsStore::read(kTurningPoint), "1");
    AlertSettings loaded;
    loaded.load();
    EXPECT_EQ(loaded.frequency(), 1);
    EXPECT_FALSE(loaded.longShortAlertsOn());
    EXPECT_TRUE(loaded.turningPointAlertsOn());
}

TEST_F(AlertSettingsTest, StoreReadsAndWritesText)
{
    // A key never written reads as a null QString.
    EXPECT_EQ(SettingsStore::read(kPhone), QString());
    SettingsStore::write(kPhone, "13800138000");
    SettingsStore::write(kPassword, "abc123");
    EXPECT_EQ(SettingsStore::read(kPhone), "13800138000");
    EXPECT_EQ(SettingsStore::read(kPassword), "abc123");
}
