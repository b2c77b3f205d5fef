#include "platform/Clock.h"

#include <ctime>

namespace orvandel::platform {
namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }

    bool setNow(const QDateTime& localTime) override
    {
        const qint64 ms = localTime.toMSecsSinceEpoch();
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(ms / 1000);
        ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
        return clock_settime(CLOCK_REALTIME, &ts) == 0;
    }
};

SystemClock systemClock;
Clock* installed = nullptr;

} // namespace

Clock& currentClock()
{
    return installed ? *installed : systemClock;
}

void setClock(Clock* replacement)
{
    installed = replacement;
}

bool FakeClock::setNow(const QDateTime& localTime)
{
    ++setCalls_;
    if (!allowSetting_)
        return false;
    current_ = localTime;
    return true;
}

ScopedClock::ScopedClock(Clock& c) : previous_(installed)
{
    installed = &c;
}

ScopedClock::~ScopedClock()
{
    installed = previous_;
}

} // namespace orvandel::platform
