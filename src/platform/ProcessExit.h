#pragma once

namespace orvandel::platform {

// Ending the process at once with an exit code, skipping every close handler and question.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void exitNow(int code) = 0;

    // A test's replacement while one is installed, otherwise the real exit.
    static ProcessExit& current();

protected:
    // Makes `replacement` the one in use and returns the one it replaces (nullptr: the real exit).
    static ProcessExit* replace(ProcessExit* replacement);
};

// Ends the process with `code`. Under a test's replacement the call returns, and the caller
// must stop what it was doing.
void ExitProcess(int code);

} // namespace orvandel::platform
