#include "platform/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace orvandel::platform {

bool ForbidCoreDumps()
{
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    // Also when the dumpable flag comes back, as the kernel sets it again after an exec.
    const rlimit none{0, 0};
    const bool noCoreLimit = setrlimit(RLIMIT_CORE, &none) == 0;
    return undumpable && noCoreLimit;
}

} // namespace orvandel::platform
