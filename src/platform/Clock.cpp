#include "platform/Clock.h"

#include <utility>

namespace orvandel::platform {
namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

Clock* replacement = nullptr;

} // namespace

Clock& Clock::current()
{
    static SystemClock system;
    return replacement ? *replacement : system;
}

Clock* Clock::replace(Clock* clock)
{
    return std::exchange(replacement, clock);
}

} // namespace orvandel::platform
