#include "testing/TestEnvironment.h"

#include "platform/SettingsFile.h"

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
    // The settings file that was in use before this one comes back.
    replace(previous_);
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name)
{
    // Remembering whether the variable was set at all lets the destructor unset it again, rather
    // than leave it set to an empty value.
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

// A socket of `type` bound to a port of the kernel's choice on 127.0.0.1, and that port.
int bindLoopback(int type, std::uint16_t* port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads it back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

HeldPort::HeldPort(Kind kind)
{
    // The socket stays bound until destruction, so nothing else can bind the port. A TCP socket is
    // never put into listening, so connections to it are refused.
    fd_ = bindLoopback(kind == Kind::Tcp ? SOCK_STREAM : SOCK_DGRAM, &port_);
}

HeldPort::~HeldPort()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::uint16_t BindOnFreeUdpPort(const std::function<bool(std::uint16_t)>& bind)
{
    // The port is free only until closed and rebound, so someone may take it in between. Up to 20
    // attempts are made, and a failed bindLoopback also uses one up. After that, 0 is returned.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::uint16_t port = 0;
        const int fd = bindLoopback(SOCK_DGRAM, &port);
        if (fd < 0)
            continue;
        ::close(fd);
        if (bind(port))
            return port;
    }
    return 0;
}

} // namespace orvandel::test
