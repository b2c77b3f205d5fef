/*
 * Supplies the system wall clock behind Clock::real() and defines Replaceable<Clock>'s replacement
 * pointer, which starts null.
 */
#include "platform/Clock.h"

#include <utility>

namespace orvandel::platform {
namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

template <> Clock* Replaceable<Clock>::replacement_ = nullptr;

Clock& Clock::real()
{
    static SystemClock system;
    return system;
}

} // namespace orvandel::platform
