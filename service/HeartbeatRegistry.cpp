#include "service/HeartbeatRegistry.h"

#include "protocol/Wire.h"
#include "service/Logging.h"
#include "service/RequestHandler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvandel::service {

bool HeartbeatRegistry::record(const QString& phone, quint32 address, quint16 port, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    auto it = clients_.find(phone);
    if (it == clients_.end()) {
        if (clients_.size() >= kMaxEntries)
            purge(now);
        if (clients_.size() >= kMaxEntries)
            return false;
        it = clients_.insert(phone, Client{phone, address, port, now});
        return true;
    }
    it->address = address;
    it->port = port;
    it->lastSeen = now;
    return true;
}

void HeartbeatRegistry::purge(Clock::time_point now)
{
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (now - it->lastSeen > kKeepFor)
            it = clients_.erase(it);
        else
            ++it;
    }
}

std::vector<HeartbeatRegistry::Client> HeartbeatRegistry::active(Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    purge(now);
    std::vector<Client> out;
    out.reserve(static_cast<size_t>(clients_.size()));
    for (const Client& c : clients_)
        out.push_back(c);
    return out;
}

std::optional<HeartbeatRegistry::Client> HeartbeatRegistry::find(const QString& phone, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    const auto it = clients_.constFind(phone);
    if (it == clients_.cend() || now - it->lastSeen > kKeepFor)
        return std::nullopt;
    return *it;
}

void HeartbeatRegistry::forget(const QString& phone)
{
    std::lock_guard lock(mutex_);
    clients_.remove(phone);
}

qsizetype HeartbeatRegistry::size() const
{
    std::lock_guard lock(mutex_);
    return clients_.size();
}

std::optional<QString> ParseHeartbeat(const QByteArray& datagram)
{
    if (datagram.isEmpty() || datagram.size() > HeartbeatEndpoint::kMaxDatagram)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(GbkToUtf8(datagram), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue f = object.value(protocol::field::code);
    const QJsonValue phone = object.value(protocol::field::phone);
    if (!f.isDouble() || f.toDouble() != 0.0 || !phone.isString())
        return std::nullopt;
    const QString account = phone.toString().trimmed();
    if (account.isEmpty() || account.size() > 32)
        return std::nullopt;
    return account;
}

HeartbeatEndpoint::HeartbeatEndpoint(HeartbeatRegistry& registry, SenderCheck mayAnnounce)
    : registry_(registry), mayAnnounce_(std::move(mayAnnounce))
{
}

HeartbeatEndpoint::~HeartbeatEndpoint()
{
    stop();
}

bool HeartbeatEndpoint::start(const QString& bindAddress, quint16 port, QString* error)
{
    auto fail = [&](const QString& what) {
        if (error)
            *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        return false;
    };
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, bindAddress.toLatin1().constData(), &address.sin_addr) != 1) {
        errno = EINVAL;
        return fail(QStringLiteral("bad UDP address %1").arg(bindAddress));
    }
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return fail(QStringLiteral("cannot create the UDP socket"));
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(QStringLiteral("cannot bind UDP %1:%2").arg(bindAddress).arg(port));
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void HeartbeatEndpoint::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void HeartbeatEndpoint::run()
{
    // One byte more than the largest datagram, so that an oversized one shows as such.
    QByteArray buffer(kMaxDatagram + 1, Qt::Uninitialized);
    while (!stopping_) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready <= 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer.data(), static_cast<size_t>(buffer.size()), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            continue;
        if (n > kMaxDatagram || from.sin_family != AF_INET) {
            ++dropped_;
            continue;
        }
        const auto phone = ParseHeartbeat(QByteArray(buffer.constData(), static_cast<qsizetype>(n)));
        const quint32 address = ntohl(from.sin_addr.s_addr);
        if (!phone || !mayAnnounce_ || !mayAnnounce_(*phone, address) ||
            !registry_.record(*phone, address, ntohs(from.sin_port), HeartbeatRegistry::Clock::now())) {
            // Debug only: a flood of strangers' datagrams must not flood the log.
            qCDebug(lcSignals).noquote() << "heartbeat from" << DottedAddress(address) << "refused";
            ++dropped_;
        } else {
            qCDebug(lcSignals).noquote() << "heartbeat of" << *phone << "from" << DottedAddress(address);
        }
    }
}

bool HeartbeatEndpoint::sendDatagram(const HeartbeatRegistry::Client& client, const QByteArray& datagram)
{
    if (fd_ < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(client.address);
    to.sin_port = htons(client.port);
    const ssize_t sent = ::sendto(fd_, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == datagram.size();
}

int HeartbeatEndpoint::sendToAll(const QByteArray& datagram)
{
    int sent = 0;
    for (const auto& client : registry_.active(HeartbeatRegistry::Clock::now())) {
        if (sendDatagram(client, datagram))
            ++sent;
    }
    return sent;
}

int HeartbeatEndpoint::sendBatch(const std::vector<QByteArray>& datagrams,
                                 const HeartbeatRegistry::Client* clients, std::size_t count)
{
    // Up to a batch of (client, datagram) pairs per sendmmsg call.
    constexpr std::size_t kBatch = 1024;
    std::vector<sockaddr_in> to(kBatch);
    std::vector<iovec> parts(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    std::size_t filled = 0;
    int sent = 0;
    auto flush = [&] {
        std::size_t done = 0;
        while (done < filled) {
            const int n = ::sendmmsg(fd_, messages.data() + done, static_cast<unsigned>(filled - done), 0);
            if (n < 0) {
                if (errno != EINTR)
                    ++done; // this destination refused it; go on with the next
                continue;
            }
            done += static_cast<std::size_t>(n);
            sent += n;
        }
        filled = 0;
    };
    for (const QByteArray& datagram : datagrams) {
        for (std::size_t i = 0; i < count; ++i) {
            sockaddr_in& address = to[filled];
            address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(clients[i].address);
            address.sin_port = htons(clients[i].port);
            parts[filled] = {const_cast<char*>(datagram.constData()), static_cast<size_t>(datagram.size())};
            mmsghdr& m = messages[filled];
            m = {};
            m.msg_hdr.msg_name = &address;
            m.msg_hdr.msg_namelen = sizeof address;
            m.msg_hdr.msg_iov = &parts[filled];
            m.msg_hdr.msg_iovlen = 1;
            if (++filled == kBatch)
                flush();
        }
    }
    flush();
    return sent;
}

HeartbeatEndpoint::Sent HeartbeatEndpoint::sendToAll(const std::vector<QByteArray>& datagrams)
{
    Sent sent;
    const std::vector<HeartbeatRegistry::Client> clients = registry_.active(HeartbeatRegistry::Clock::now());
    sent.clients = static_cast<int>(clients.size());
    if (fd_ < 0 || datagrams.empty() || clients.empty())
        return sent;
    // A large push is shared between two threads: the kernel's send path for unconnected UDP
    // runs in parallel, and most of a push's time is spent there.
    constexpr std::size_t kShareFrom = 20000;
    if (clients.size() * datagrams.size() < kShareFrom || clients.size() < 2) {
        sent.datagrams = sendBatch(datagrams, clients.data(), clients.size());
        return sent;
    }
    const std::size_t half = clients.size() / 2;
    int other = 0;
    std::thread helper([&] { other = sendBatch(datagrams, clients.data() + half, clients.size() - half); });
    sent.datagrams = sendBatch(datagrams, clients.data(), half);
    helper.join();
    sent.datagrams += other;
    return sent;
}

bool HeartbeatEndpoint::sendTo(const QString& phone, const QByteArray& datagram)
{
    const auto client = registry_.find(phone, HeartbeatRegistry::Clock::now());
    return client && sendDatagram(*client, datagram);
}

} // namespace orvandel::service
