#pragma once

#include "platform/SettingsFile.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvandel::test {

// A fresh temporary folder for the life of the object.
struct TemporaryFolder
{
    QTemporaryDir folder;
};

// The per-user settings as a file in a fresh temporary folder, in use for the life of the object.
class TemporarySettings : private TemporaryFolder, public platform::IniSettingsFile
{
public:
    TemporarySettings();
    ~TemporarySettings() override;
    TemporarySettings(const TemporarySettings&) = delete;
    TemporarySettings& operator=(const TemporarySettings&) = delete;

private:
    platform::SettingsFile* previous_;
};

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_;
    std::optional<QByteArray> previous_;
};

// A port on 127.0.0.1 that the object holds for its life, bound and never listened on or read
// from, so that no other program, nor a test running beside this one, can take it: a TCP
// connection to it is refused at once, and a datagram sent to it is lost. It stands for a
// service that is not there.
class HeldPort
{
public:
    enum class Kind
    {
        Tcp,
        Udp
    };
    explicit HeldPort(Kind kind);
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    std::uint16_t number() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// For code that binds a UDP port of its own and cannot be asked to take port 0: calls `bind` with
// a port that was free a moment ago, and again with another while a test running beside this one
// has taken it in between. The port bound, or 0 when every attempt failed.
std::uint16_t BindOnFreeUdpPort(const std::function<bool(std::uint16_t)>& bind);

} // namespace orvandel::test
