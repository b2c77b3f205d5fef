#include "platform/FileSizeLimit.h"

#include <csignal>

namespace orvandel::platform {

void FailWritesBeyondFileSizeLimit()
{
    // An ignored SIGXFSZ turns the signal into EFBIG from the write.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace orvandel::platform
