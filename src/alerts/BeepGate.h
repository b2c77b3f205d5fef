#pragma once

#include <QDateTime>

namespace orvandel::alerts {

// The alert beep, at most one every three seconds: alerts that come close together share one
// beep while each still opens its own pop-up.
class BeepGate {
public:
    static constexpr int kHertz = 4500;
    static constexpr int kMilliseconds = 1800;
    static constexpr qint64 kQuietMs = 3000;

    // Beeps unless a beep started less than three seconds ago by the platform clock. Returns
    // whether it beeped.
    bool beep();

private:
    QDateTime lastBeep_;
};

} // namespace orvandel::alerts
