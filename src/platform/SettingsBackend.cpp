/*
 * Keeps named text values in an INI file under the group "Software/orvandel". The path is the
 * user's configuration folder unless SetUserSettingsPath overrides it. Each write first makes sure
 * the file exists with mode 0600, then lets QSettings store the value, then sets owner-only
 * permissions again.
 */
#include "platform/SettingsBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::platform {
namespace {

QString& overriddenPath()
{
    // A function-local static, so the override has its value before any other static uses it.
    static QString path;
    return path;
}

// Every value is stored as "Software/orvandel/<name>" inside the INI file.
const QString kGroup = QStringLiteral("Software/orvandel");

// Makes sure the file exists with owner-only permissions before QSettings writes to it:
// QSettings replaces the file atomically but keeps the permissions of the one it replaces.
bool prepareOwnerOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray native = QFile::encodeName(path);
    // O_CREAT creates an empty file when none exists. An existing file is opened without being
    // truncated, so its values stay.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // fchmod also tightens the mode of a file that was already there.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString UserSettingsPath()
{
    // An empty override means the default path.
    if (!overriddenPath().isEmpty())
        return overriddenPath();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("orvandel/orvandel.ini"));
}

void SetUserSettingsPath(const QString& path)
{
    overriddenPath() = path;
}

QString ReadUserValue(const QString& name)
{
    const QString path = UserSettingsPath();
    // A missing file gives an empty value and is not created by a read.
    if (!QFileInfo::exists(path))
        return {};
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {};
    return settings.value(kGroup + QLatin1Char('/') + name).toString();
}

void WriteUserValue(const QString& name, const QString& value)
{
    const QString path = UserSettingsPath();
    if (!prepareOwnerOnlyFile(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return;
    settings.setValue(kGroup + QLatin1Char('/') + name, value);
    // sync writes the file now; QSettings would otherwise write it only when it is destroyed.
    settings.sync();
    // The permissions are set again after QSettings has written the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace orvandel::platform
