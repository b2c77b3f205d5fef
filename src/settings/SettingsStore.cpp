#include "settings/SettingsStore.h"

#include "platform/SettingsStorage.h"

namespace orvandel::settings {

QString SettingsStore::read(const QString& name)
{
    return platform::SettingsStorage::current().read(name);
}

void SettingsStore::write(const QString& name, const QString& value)
{
    platform::SettingsStorage::current().write(name, value);
}

} // namespace orvandel::settings
