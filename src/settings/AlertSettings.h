#pragma once

namespace orvandel::settings {

// The alert settings of this process, loaded when the main window is created and changed by
// the settings dialog. The signal channel filters pushed signals with them; the chart engine
// uses the thresholds as the long/short levels of the fifteen-minute chart.
inline int SignalFrequency = 3;             // 1 low, 2 medium, 3 high
inline double UpperAlertThreshold = 65.0;   // 65 + 5 * (3 - SignalFrequency)
inline double LowerAlertThreshold = 35.0;   // 35 - 5 * (3 - SignalFrequency)
inline bool LongShortAlertsOn = true;
inline bool TurningPointAlertsOn = true;

inline constexpr double kUpperAlertBase = 65.0;
inline constexpr double kLowerAlertBase = 35.0;

// Sets SignalFrequency and recomputes both thresholds. No range check: a stored "5" gives
// 55 and 45, as it always has.
void SetSignalFrequency(int frequency);

// Reads "dkfreq" (not an integer: 3), "dkshow" and "guaidian" (anything but "0" is on).
void LoadAlertSettings();

// Back to the values of a first run, for tests.
void ResetAlertSettings();

} // namespace orvandel::settings
