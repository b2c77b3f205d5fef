#pragma once

namespace orvandel::protocol {

// The fifteen-minute chart's long/short thresholds for a signal frequency (1 low, 2 medium,
// 3 high): each step below high moves both 5 further from the middle, so fewer signals pass.
// The user's settings store the frequency, the chart engine draws and decides with the
// thresholds. No range check: a stored 5 gives 55 and 45.
struct AlertThresholds
{
    double upper;
    double lower;
};

constexpr AlertThresholds ThresholdsForFrequency(int frequency)
{
    return {65.0 + 5.0 * (3 - frequency), 35.0 - 5.0 * (3 - frequency)};
}

} // namespace orvandel::protocol
