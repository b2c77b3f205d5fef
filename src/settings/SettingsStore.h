#pragma once

#include <QString>

namespace orvandel::settings {

// Names of the values kept in the per-user settings key.
inline constexpr const char* kPhone = "phone";           // remembered account
inline constexpr const char* kPassword = "psw";          // remembered password, only where no keyring answers
inline constexpr const char* kFrequency = "dkfreq";      // SignalFrequency, "1".."3"
inline constexpr const char* kLongShortShow = "dkshow";  // "0" = long/short alerts off
inline constexpr const char* kTurningPoint = "guaidian"; // "0" = turning-point alerts off

// Reads and writes text values of the key "\Software\orvandel" of the current user.
// A value that is missing, or a key that cannot be opened, reads as empty text; a write that
// cannot be made is dropped without a message.
class SettingsStore
{
public:
    static QString read(const QString& name);
    static void write(const QString& name, const QString& value);
};

} // namespace orvandel::settings
