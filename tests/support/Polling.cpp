/*
 * Polls a condition every 5 ms until it holds or the time limit runs out.
 */
#include "testing/Polling.h"

#include <thread>

namespace orvandel::test {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The condition is checked before the deadline, so it runs at least once even with a zero
        // limit.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace orvandel::test
