/*
 * Provides the real ProcessExit, which flushes C streams and ends the process at once. ExitProcess
 * goes through current(), so a test's replacement can take the call instead.
 */
#include "platform/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvandel::platform {
namespace {

class ImmediateExit : public ProcessExit
{
public:
    [[noreturn]] void exitNow(int code) override
    {
        // std::_Exit runs no atexit handlers and no stream flushing, so buffered C output is
        // written out here first.
        std::fflush(nullptr);
        std::_Exit(code);
    }
};

} // namespace

template <> ProcessExit* Replaceable<ProcessExit>::replacement_ = nullptr;

ProcessExit& ProcessExit::real()
{
    static ImmediateExit immediate;
    return immediate;
}

void ExitProcess(int code)
{
    ProcessExit::current().exitNow(code);
}

} // namespace orvandel::platform
