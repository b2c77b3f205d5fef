#pragma once

#include <QString>

namespace orvandel::platform {

// The per-user key "\Software\orvandel": an INI file in the user's configuration folder,
// created readable and writable by its owner only because it holds the remembered password.
// Every value is text.

// Empty when the value is missing or the file cannot be read.
QString ReadUserValue(const QString& name);
// Does nothing when the file cannot be written.
void WriteUserValue(const QString& name, const QString& value);

// The file in use; tests point it at a temporary folder (empty restores the default).
QString UserSettingsPath();
void SetUserSettingsPath(const QString& path);

} // namespace orvandel::platform
