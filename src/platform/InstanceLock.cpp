/*
 * Holds one QLockFile named "Orvandel" in a per-user folder, so that a second running copy can
 * tell the first one is there. The folder is chosen and created once in the constructor, and
 * acquire() only tries the lock without waiting.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace orvandel::platform {

InstanceLock::InstanceLock(const QString& directory)
{
    QString folder = directory;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // The lock file cannot be created in a folder that does not exist yet.
    QDir().mkpath(folder);
    lock_ = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("Orvandel")));
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::acquire()
{
    // Returns true again if this object already holds the lock; tryLock(0) never waits for another
    // copy to give it up.
    return lock_->isLocked() || lock_->tryLock(0);
}

} // namespace orvandel::platform
