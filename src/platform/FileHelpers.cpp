/*
 * POSIX helpers for creating a chain of folders with owner-only permissions and for writing a
 * whole buffer to a file descriptor.
 */
#include "platform/FileHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::platform {

bool MakeOwnerOnlyFolders(const QString& folder)
{
    const QFileInfo info(folder);
    // An existing folder is accepted as it is; its permissions are left unchanged.
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !MakeOwnerOnlyFolders(parent))
        return false;
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    if (::mkdir(native.constData(), S_IRWXU) != 0)
        return errno == EEXIST && QFileInfo(folder).isDir();
    // The umask may have taken away some of the owner's own bits.
    return ::chmod(native.constData(), S_IRWXU) == 0;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write is retried, and a short write goes on from where it stopped; any
        // other error, or zero bytes written, gives false.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace orvandel::platform
