#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>

namespace orvandel::platform {
namespace {

// Held until the process ends unless given back: the lock is never released early otherwise.
std::unique_ptr<QLockFile>& heldLock()
{
    static std::unique_ptr<QLockFile> held;
    return held;
}

} // namespace

bool AcquireInstanceLock(const QString& directory)
{
    QString folder = directory;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);

    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("Orvandel")));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    heldLock() = std::move(lock);
    return true;
}

void ReleaseInstanceLock()
{
    heldLock().reset();
}

} // namespace orvandel::platform
