#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

namespace orvandel::service {

// The service's idea of "now". By default the local wall clock; for tests and reproducible
// demos it can start at a chosen moment and then stand still (speed 0) or run at any speed.
class ServiceClock
{
public:
    // The local wall clock.
    ServiceClock();
    // Starts at `start` and advances `speed` seconds per real second (0 keeps it still).
    ServiceClock(QDateTime start, double speed);
    // The local wall clock, running `speed` times faster from the moment of construction.
    static ServiceClock fasterFromNow(double speed);

    QDateTime now() const;
    bool isWallClock() const { return !start_.has_value(); }

private:
    std::optional<QDateTime> start_;
    double speed_ = 1.0;
    std::chrono::steady_clock::time_point realStart_;
};

} // namespace orvandel::service
