#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace orvandel::platform {

bool AcquireInstanceLock(const QString& directory)
{
    QString folder = directory;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);

    // Kept in a static: the lock is held until the process ends and is never released early.
    static std::unique_ptr<QLockFile> held;
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("Orvandel")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    held = std::move(lock);
    return true;
}

} // namespace orvandel::platform
