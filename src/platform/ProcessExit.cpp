#include "platform/ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace orvandel::platform {
namespace {

ExitHook& hook()
{
    static ExitHook current;
    return current;
}

} // namespace

void ExitProcess(int code)
{
    if (hook()) {
        hook()(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

ScopedExitHook::ScopedExitHook(ExitHook h) : previous_(std::move(hook()))
{
    hook() = std::move(h);
}

ScopedExitHook::~ScopedExitHook()
{
    hook() = std::move(previous_);
}

} // namespace orvandel::platform
