#pragma once

namespace orvandel::platform {

// Makes a write beyond the file-size limit (RLIMIT_FSIZE) fail with an error, as on a full disk,
// instead of the kernel ending the whole process with SIGXFSZ. Applies to the whole process;
// calling it again does nothing more.
void FailWritesBeyondFileSizeLimit();

} // namespace orvandel::platform
