#include "settings/SettingsStore.h"

#include "platform/SettingsBackend.h"

namespace orvandel::settings {

QString SettingsStore::read(const QString& name)
{
    return platform::ReadUserValue(name);
}

void SettingsStore::write(const QString& name, const QString& value)
{
    platform::WriteUserValue(name, value);
}

} // namespace orvandel::settings
