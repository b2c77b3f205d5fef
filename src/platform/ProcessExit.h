#pragma once

#include <functional>
#include <vector>

namespace orvandel::platform {

// Ends the process at once with `code`, skipping every close handler and question.
// Tests replace the hook; then the call returns and the caller must stop what it was doing.
void ExitProcess(int code);

using ExitHook = std::function<void(int)>;
// Installs a hook for the lifetime of the guard; the previous hook comes back afterwards.
class ScopedExitHook {
public:
    explicit ScopedExitHook(ExitHook hook);
    ~ScopedExitHook();
    ScopedExitHook(const ScopedExitHook&) = delete;
    ScopedExitHook& operator=(const ScopedExitHook&) = delete;

private:
    ExitHook previous_;
};

// Records the exit codes instead of ending the process.
struct ExitRecorder {
    ExitRecorder() : guard([this](int code) { codes.push_back(code); }) {}
    std::vector<int> codes;
    ScopedExitHook guard;
};

} // namespace orvandel::platform
