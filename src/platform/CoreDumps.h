#pragma once

namespace orvandel::platform {

// Keeps the process's memory, and the password typed at login with it, out of core files and
// away from other processes of the same user, as programs that handle passwords do: the process
// is no longer dumpable (no core file whatever the core limit and the kernel's core pattern, no
// debugger attaching, /proc/<pid>/mem closed to the user's other processes) and its core limit
// is zero, soft and hard. Applies to the whole process and to what it starts without a new
// program. False where the kernel refused either part.
bool ForbidCoreDumps();

} // namespace orvandel::platform
