#include "settings/AlertSettings.h"

#include "settings/SettingsStore.h"

#include <QString>

namespace orvandel::settings {

void SetSignalFrequency(int frequency)
{
    SignalFrequency = frequency;
    UpperAlertThreshold = kUpperAlertBase + 5.0 * (3 - frequency);
    LowerAlertThreshold = kLowerAlertBase - 5.0 * (3 - frequency);
}

void LoadAlertSettings()
{
    bool ok = false;
    const int frequency = SettingsStore::read(QString::fromLatin1(kFrequency)).trimmed().toInt(&ok);
    SetSignalFrequency(ok ? frequency : 3);
    LongShortAlertsOn = SettingsStore::read(QString::fromLatin1(kLongShortShow)) != QLatin1String("0");
    TurningPointAlertsOn = SettingsStore::read(QString::fromLatin1(kTurningPoint)) != QLatin1String("0");
}

void ResetAlertSettings()
{
    SetSignalFrequency(3);
    LongShortAlertsOn = true;
    TurningPointAlertsOn = true;
}

} // namespace orvandel::settings
