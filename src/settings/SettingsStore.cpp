/*
 * Each read and write goes straight to the current platform settings file; nothing is cached here.
 */
#include "settings/SettingsStore.h"

#include "platform/SettingsFile.h"

namespace orvandel::settings {

QString SettingsStore::read(const QString& name)
{
    return platform::SettingsFile::current().read(name);
}

void SettingsStore::write(const QString& name, const QString& value)
{
    platform::SettingsFile::current().write(name, value);
}

} // namespace orvandel::settings
