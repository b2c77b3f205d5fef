/*
 * Gives a per-machine 32-bit number: the root file system's id, else the first eight hex digits of
 * /etc/machine-id, else 0.
 */
#include "platform/VolumeSerial.h"

#include <QFile>

#include <sys/statvfs.h>

namespace orvandel::platform {

std::uint32_t VolumeSerialNumber()
{
    struct statvfs info
    {
    };
    if (::statvfs("/", &info) == 0) {
        const auto fsid = static_cast<std::uint64_t>(info.f_fsid);
        // XOR of the two halves keeps both in play: 0x100000002 folds to 3; a fold of 0 falls
        // through to the next source.
        const auto folded = static_cast<std::uint32_t>(fsid ^ (fsid >> 32));
        if (folded != 0)
            return folded;
    }
    QFile machineId(QStringLiteral("/etc/machine-id"));
    if (machineId.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const std::uint32_t value = machineId.read(8).toUInt(&ok, 16);
        if (ok)
            return value;
    }
    return 0;
}

} // namespace orvandel::platform
