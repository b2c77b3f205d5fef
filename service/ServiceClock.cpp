#include "service/ServiceClock.h"

#include <cmath>

namespace orvandel::service {

ServiceClock::ServiceClock() : realStart_(std::chrono::steady_clock::now()) {}

ServiceClock::ServiceClock(QDateTime start, double speed)
    : start_(std::move(start)), speed_(speed), realStart_(std::chrono::steady_clock::now())
{
}

ServiceClock ServiceClock::fasterFromNow(double speed)
{
    return ServiceClock(QDateTime::currentDateTime(), speed);
}

QDateTime ServiceClock::now() const
{
    if (!start_)
        return QDateTime::currentDateTime();
    if (speed_ == 0.0)
        return *start_;
    const auto elapsed = std::chrono::steady_clock::now() - realStart_;
    const double ms = std::chrono::duration<double, std::milli>(elapsed).count() * speed_;
    return start_->addMSecs(static_cast<qint64>(std::llround(ms)));
}

} // namespace orvandel::service
