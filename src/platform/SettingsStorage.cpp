/*
 * Stores named text values in a per-user INI file under the group "Software/orvandel", behind a
 * SettingsStorage seam. current() gives a test's replacement while one is installed, otherwise a
 * function-local IniSettingsFile at UserSettingsPath(). Each write first creates the file, or
 * tightens it, to mode 0600, then lets QSettings store the value.
 */
#include "platform/SettingsStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace orvandel::platform {
namespace {

const QString kGroup = QStringLiteral("Software/orvandel");

// The test's storage while one is installed; nullptr means the real file.
SettingsStorage* replacement = nullptr;

// Makes sure the file exists with owner-only permissions before QSettings writes to it:
// QSettings replaces the file atomically but keeps the permissions of the one it replaces.
bool prepareOwnerOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray native = QFile::encodeName(path);
    // Creates an empty file when it is missing and leaves an existing file's contents alone.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

} // namespace

SettingsStorage& SettingsStorage::current()
{
    // The real file object is created on first use, with the path as it is at that moment.
    static IniSettingsFile user(UserSettingsPath());
    return replacement ? *replacement : user;
}

SettingsStorage* SettingsStorage::replace(SettingsStorage* storage)
{
    // Returns the storage that was replaced, so that the caller can put it back; passing nullptr
    // goes back to the real file.
    return std::exchange(replacement, storage);
}

QString UserSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("orvandel/orvandel.ini"));
}

IniSettingsFile::IniSettingsFile(QString path) : path_(std::move(path)) {}

QString IniSettingsFile::read(const QString& name) const
{
    // A missing file reads as empty, and a read never creates it.
    if (!QFileInfo::exists(path_))
        return {};
    QSettings settings(path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {};
    return settings.value(kGroup + QLatin1Char('/') + name).toString();
}

void IniSettingsFile::write(const QString& name, const QString& value)
{
    // Nothing is written when the file cannot be created or made owner-only.
    if (!prepareOwnerOnlyFile(path_))
        return;
    QSettings settings(path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return;
    settings.setValue(kGroup + QLatin1Char('/') + name, value);
    // Writes the file now instead of when settings is destroyed.
    settings.sync();
    // Owner-only permissions are set again on the file that QSettings has just written.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace orvandel::platform
