#pragma once

#include "platform/Replaceable.h"

namespace orvandel::platform {

// Ending the process at once with an exit code, skipping every close handler and question.
class ProcessExit : public Replaceable<ProcessExit>
{
public:
    virtual ~ProcessExit() = default;
    virtual void exitNow(int code) = 0;

private:
    friend class Replaceable<ProcessExit>;
    // The service itself: the real exit.
    static ProcessExit& real();
};

template <> ProcessExit* Replaceable<ProcessExit>::replacement_;

// Ends the process with `code`. Under a test's replacement the call returns, and the caller
// must stop what it was doing.
void ExitProcess(int code);

} // namespace orvandel::platform
