#pragma once

#include "protocol/AlertThresholds.h"

namespace orvandel::settings {

// The user's alert settings: loaded when the main window is created, changed by the settings
// dialog. The signal channel filters pushed signals with them; the chart engine uses the
// thresholds as the long/short levels of the fifteen-minute chart. New values apply from the
// next signal or the next chart drawing on.
class AlertSettings
{
public:
    static constexpr int kDefaultFrequency = 3;

    int frequency() const { return frequency_; }     // 1 low, 2 medium, 3 high
    double upperThreshold() const { return upper_; } // 65 + 5 * (3 - frequency)
    double lowerThreshold() const { return lower_; } // 35 - 5 * (3 - frequency)
    bool longShortAlertsOn() const { return longShortOn_; }
    bool turningPointAlertsOn() const { return turningPointOn_; }

    // Sets the frequency and recomputes both thresholds. No range check: a stored "5" gives
    // 55 and 45, as it always has.
    void setFrequency(int frequency);
    void setLongShortAlertsOn(bool on) { longShortOn_ = on; }
    void setTurningPointAlertsOn(bool on) { turningPointOn_ = on; }

    // Reads "dkfreq" (not an integer: 3), "dkshow" and "guaidian" (anything but "0" is on).
    void load();
    // Writes all three values.
    void save() const;

private:
    int frequency_ = kDefaultFrequency;
    double upper_ = protocol::ThresholdsForFrequency(kDefaultFrequency).upper;
    double lower_ = protocol::ThresholdsForFrequency(kDefaultFrequency).lower;
    bool longShortOn_ = true;
    bool turningPointOn_ = true;
};

} // namespace orvandel::settings
