#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace orvandel::platform {

// The per-user lock named "Orvandel" in the user's runtime folder: the first running copy of
// the program holds it, a second copy finds it taken. A lock left behind by a crashed copy is
// recognised as stale and taken over. The lock is given back when the object goes.
class InstanceLock
{
public:
    // `directory` empty: the user's runtime folder, else the temporary folder.
    explicit InstanceLock(const QString& directory = QString());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock; false when another running copy holds it.
    bool acquire();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace orvandel::platform
