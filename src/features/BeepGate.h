#pragma once

#include <QDateTime>

namespace orvandel::features {

// When the alert beep may sound: at most once every three seconds, so that alerts that come
// close together share one beep while each still opens its own pop-up.
class BeepGate
{
public:
    static constexpr int kHertz = 4500;
    static constexpr int kMilliseconds = 1800;
    static constexpr qint64 kQuietMs = 3000;

    // True, and the beep counts as started now, unless one started less than three seconds ago
    // by the platform clock.
    bool pass();

private:
    QDateTime lastBeep_;
};

} // namespace orvandel::features
