#include "platform/SettingsFile.h"

#include "platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::platform {
namespace {

const QString kGroup = QStringLiteral("Software/orvandel");

constexpr mode_t kOwnerOnlyFile = S_IRUSR | S_IWUSR;
constexpr int kLockWaitMs = 5000;

struct CurrentFile
{
    QByteArray contents;
    std::optional<timespec> modified; // empty: no file yet
};

// The file now at `path`. A symlink there counts as no file at all: the write replaces the link,
// and what it points to is neither read nor touched. Empty when there is a file that cannot be
// read or is not a regular file, so that the values in it are not lost.
std::optional<CurrentFile> readCurrentFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a pipe put in place of the file must not hang the program.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ELOOP)
            return CurrentFile{};
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat info
    {
    };
    if (::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    CurrentFile current{file.readAll(), info.st_mtim};
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return current;
}

qint64 milliseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// A new file of the same size and the same modification time (to the millisecond) as the one it
// replaces would be taken for it by QSettings, which keeps files it has read in memory and
// reads them again only when one of the two has changed. Modification times only ever go up.
bool markNewerThan(int fd, const std::optional<timespec>& previous)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return false;
    if (!previous || milliseconds(info.st_mtim) > milliseconds(*previous))
        return true;
    const qint64 later = milliseconds(*previous) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(later / 1000), long(later % 1000) * 1000000}};
    return ::futimens(fd, times) == 0;
}

// Removes the half-made file unless it was put in place.
struct TemporaryName
{
    QByteArray native;
    bool keep = false;
    ~TemporaryName()
    {
        if (!keep && !native.isEmpty())
            ::unlink(native.constData());
    }
};

} // namespace

template <> SettingsFile* Replaceable<SettingsFile>::replacement_ = nullptr;

SettingsFile& SettingsFile::real()
{
    static IniSettingsFile user(UserSettingsPath());
    return user;
}

QString UserSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("orvandel/orvandel.ini"));
}

IniSettingsFile::IniSettingsFile(QString path) : path_(std::move(path)) {}

QString IniSettingsFile::read(const QString& name) const
{
    // Only a file of our own is read: a symlink in its place could hand the program someone
    // else's account.
    const QFileInfo info(path_);
    if (info.isSymLink() || !info.isFile())
        return {};
    QSettings settings(path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {};
    return settings.value(kGroup + QLatin1Char('/') + name).toString();
}

// The new contents go to a fresh owner-only file next to the old one, which is then renamed over
// it: readers see the old file or the new one, never half of one, and a symlink at the path is
// replaced instead of followed.
void IniSettingsFile::write(const QString& name, const QString& value)
{
    if (!MakeOwnerOnlyFolders(QFileInfo(path_).absolutePath()))
        return;
    // The same lock QSettings takes, so two writers add their values instead of one losing them.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return;
    const std::optional<CurrentFile> current = readCurrentFile(path_);
    if (!current)
        return;

    TemporaryName temporary{QFile::encodeName(path_ + QStringLiteral(".XXXXXX"))};
    const int fd = ::mkostemp(temporary.native.data(), O_CLOEXEC); // created 0600
    if (fd < 0) {
        temporary.native.clear();
        return;
    }
    const bool copied = WriteAll(fd, current->contents);
    if (::close(fd) != 0 || !copied)
        return;
    {
        QSettings settings(QFile::decodeName(temporary.native), QSettings::IniFormat);
        settings.setValue(kGroup + QLatin1Char('/') + name, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return;
    }
    // QSettings itself replaces the file it writes; make sure of what ended up there.
    const int written = ::open(temporary.native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (written < 0)
        return;
    struct stat info
    {
    };
    const bool ready = ::fstat(written, &info) == 0 && S_ISREG(info.st_mode) &&
                       ::fchmod(written, kOwnerOnlyFile) == 0 && markNewerThan(written, current->modified);
    ::close(written);
    if (!ready || ::rename(temporary.native.constData(), QFile::encodeName(path_).constData()) != 0)
        return;
    temporary.keep = true;
}

} // namespace orvandel::platform
