/*
 * Keeps the alert frequency and the thresholds derived from it in step, and moves the three
 * settings to and from the settings store as text.
 */
#include "settings/AlertSettings.h"

#include "settings/SettingsStore.h"

#include <QString>

namespace orvandel::settings {
namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

void AlertSettings::setFrequency(int frequency)
{
    frequency_ = frequency;
    const protocol::AlertThresholds thresholds = protocol::ThresholdsForFrequency(frequency);
    upper_ = thresholds.upper;
    lower_ = thresholds.lower;
}

void AlertSettings::load()
{
    bool ok = false;
    // Missing or blank text fails toInt, so the default 3 is used; blanks around a number are
    // allowed.
    const int frequency = SettingsStore::read(QString::fromLatin1(kFrequency)).trimmed().toInt(&ok);
    setFrequency(ok ? frequency : kDefaultFrequency);
    // A missing value reads as empty, which is not "0", so both switches start on.
    longShortOn_ = SettingsStore::read(QString::fromLatin1(kLongShortShow)) != QLatin1String("0");
    turningPointOn_ = SettingsStore::read(QString::fromLatin1(kTurningPoint)) != QLatin1String("0");
}

void AlertSettings::save() const
{
    SettingsStore::write(QString::fromLatin1(kFrequency), QString::number(frequency_));
    SettingsStore::write(QString::fromLatin1(kLongShortShow), onOff(longShortOn_));
    SettingsStore::write(QString::fromLatin1(kTurningPoint), onOff(turningPointOn_));
}

} // namespace orvandel::settings
