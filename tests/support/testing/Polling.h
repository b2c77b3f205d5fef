#pragma once

#include <chrono>
#include <functional>

namespace orvandel::test {

// Polls `condition` every few milliseconds until it holds; false when it still does not after
// `limit`. For work done on another thread than the test's, where there is no event to wait
// for. The limit only keeps a broken test from hanging: it is far above what the work takes
// even on a loaded machine with sanitizer builds.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace orvandel::test
