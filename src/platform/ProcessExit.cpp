#include "platform/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvandel::platform {
namespace {

class ImmediateExit : public ProcessExit {
public:
    [[noreturn]] void exitNow(int code) override
    {
        std::fflush(nullptr);
        std::_Exit(code);
    }
};

ProcessExit* replacement = nullptr;

} // namespace

ProcessExit& ProcessExit::current()
{
    static ImmediateExit immediate;
    return replacement ? *replacement : immediate;
}

ProcessExit* ProcessExit::replace(ProcessExit* exit)
{
    return std::exchange(replacement, exit);
}

void ExitProcess(int code)
{
    ProcessExit::current().exitNow(code);
}

} // namespace orvandel::platform
