#pragma once

#include <cstdint>

namespace orvandel::platform {

// A stable 32-bit number that identifies this computer's system volume: the file-system id
// of "/" when the system reports one, else a number taken from /etc/machine-id, else 0.
std::uint32_t VolumeSerialNumber();

} // namespace orvandel::platform
