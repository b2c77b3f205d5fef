#include "testing/TestEnvironment.h"

#include "platform/SettingsStorage.h"

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvandel::test {

// The folder, a base listed before the settings file, exists by the time the file's path is made.
TemporarySettings::TemporarySettings()
    : IniSettingsFile(QDir(folder.path()).filePath(QStringLiteral("orvandel/orvandel.ini"))),
      previous_(replace(this))
{
}

TemporarySettings::~TemporarySettings()
{
    replace(previous_);
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name)
{
    if (qEnvironmentVariableIsSet(name))
        previous_ = qgetenv(name);
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (previous_)
        qputenv(name_.constData(), *previous_);
    else
        qunsetenv(name_.constData());
}

namespace {

std::uint16_t freePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    std::uint16_t port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace

std::uint16_t FreeTcpPort()
{
    return freePort(SOCK_STREAM);
}

std::uint16_t FreeUdpPort()
{
    return freePort(SOCK_DGRAM);
}

} // namespace orvandel::test
