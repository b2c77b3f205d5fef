#pragma once

#include "platform/SettingsStorage.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>

namespace orvandel::test {

// A fresh temporary folder for the life of the object.
struct TemporaryFolder {
    QTemporaryDir folder;
};

// The per-user settings as a file in a fresh temporary folder, in use for the life of the object.
class TemporarySettings : private TemporaryFolder, public platform::IniSettingsFile {
public:
    TemporarySettings();
    ~TemporarySettings() override;
    TemporarySettings(const TemporarySettings&) = delete;
    TemporarySettings& operator=(const TemporarySettings&) = delete;

private:
    platform::SettingsStorage* previous_;
};

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_;
    std::optional<QByteArray> previous_;
};

// A TCP or UDP port on 127.0.0.1 that was free a moment ago.
std::uint16_t FreeTcpPort();
std::uint16_t FreeUdpPort();

} // namespace orvandel::test
