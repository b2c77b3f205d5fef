/*
 * Receives UDP heartbeats on a background thread and sends datagrams to the clients they
 * registered. run parses each datagram, asks the sender check whether that phone may announce from
 * that address, and records the client in the shared registry. The send methods read the
 * registry's active clients and write through the same socket. socketMutex_ is held shared by
 * every send and exclusively by stop, so the socket is not dropped during a send, and stop must
 * come from the thread that called start.
 */
#include "service/HeartbeatEndpoint.h"

#include "protocol/Gbk.h"
#include "protocol/SignalWire.h"
#include "protocol/Wire.h"
#include "service/Logging.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <mutex>

namespace orvandel::service {

std::optional<QString> ParseHeartbeat(const QByteArray& datagram)
{
    // Empty datagrams and any over the protocol maximum are refused before decoding; the bytes are
    // read as GBK and converted to UTF-8 for the JSON parser.
    if (datagram.isEmpty() || datagram.size() > protocol::kMaxDatagramSize)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(protocol::GbkToUtf8(datagram), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue f = object.value(protocol::field::code);
    const QJsonValue phone = object.value(protocol::field::phone);
    // Only an object whose code field is the number 0 and whose phone field is a string counts; a
    // code given as the string "0" is refused.
    if (!f.isDouble() || f.toDouble() != 0.0 || !phone.isString())
        return std::nullopt;
    const QString account = phone.toString().trimmed();
    // The trimmed phone must have 1 to 32 characters.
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
    std::optional<UdpSocket> socket = UdpSocket::bind(bindAddress, port, error);
    if (!socket)
        return false;
    // The starting thread is recorded for the check in stop; the descriptor is copied out first
    // because the socket then moves under the lock, and the receiver uses only the number.
    owner_ = std::this_thread::get_id();
    const int descriptor = socket->descriptor();
    port_ = socket->port();
    {
        std::unique_lock lock(socketMutex_);
        socket_ = std::move(socket);
    }
    // Cleared before the thread starts, so a start after stop runs its loop again.
    stopping_ = false;
    receiver_ = std::thread([this, descriptor] { run(descriptor); });
    return true;
}

void HeartbeatEndpoint::stop()
{
    Q_ASSERT(!receiver_.joinable() || std::this_thread::get_id() == owner_);
    // The receiver sees this within one 100 ms poll plus the handling of one datagram, which
    // bounds how long the join waits.
    stopping_ = true;
    if (receiver_.joinable())
        receiver_.join();
    // Waits for sends under way; later ones find no socket.
    std::unique_lock lock(socketMutex_);
    socket_.reset();
}

void HeartbeatEndpoint::run(int descriptor)
{
    // One byte more than the largest datagram, so that an oversized one shows as such.
    QByteArray buffer(protocol::kMaxDatagramSize + 1, Qt::Uninitialized);
    while (!stopping_) {
        pollfd p{descriptor, POLLIN, 0};
        // Timeouts and poll errors just loop back to check stopping_.
        const int ready = ::poll(&p, 1, 100);
        if (ready <= 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // With MSG_TRUNC, Linux returns the datagram's full length even when the buffer cut it
        // off, so n above the maximum marks it oversized.
        const ssize_t n = ::recvfrom(descriptor, buffer.data(), static_cast<size_t>(buffer.size()), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            continue;
        // Oversized and non-IPv4 datagrams are counted in dropped_ without parsing.
        if (n > protocol::kMaxDatagramSize || from.sin_family != AF_INET) {
            ++dropped_;
            continue;
        }
        const auto phone = ParseHeartbeat(QByteArray(buffer.constData(), static_cast<qsizetype>(n)));
        const quint32 address = ntohl(from.sin_addr.s_addr);
        // Refused when it does not parse, when no sender check is set, when the check fails or
        // when the registry declines to record it; each of these counts as dropped.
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

bool HeartbeatEndpoint::sendDatagram(int descriptor, const HeartbeatRegistry::Client& client,
                                     const QByteArray& datagram)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(client.address);
    to.sin_port = htons(client.port);
    const ssize_t sent = ::sendto(descriptor, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A partial send counts as a failure.
    return sent == datagram.size();
}

int HeartbeatEndpoint::sendToAll(const QByteArray& datagram)
{
    // Sends share the lock, so several may run at once while stop waits for them all; only clients
    // active at this moment receive.
    std::shared_lock lock(socketMutex_);
    if (!socket_)
        return 0;
    int sent = 0;
    for (const auto& client : registry_.active(HeartbeatRegistry::Clock::now())) {
        if (sendDatagram(socket_->descriptor(), client, datagram))
            ++sent;
    }
    return sent;
}

int HeartbeatEndpoint::sendBatch(int descriptor, const std::vector<QByteArray>& datagrams,
                                 const HeartbeatRegistry::Client* clients, std::size_t count)
{
    // Up to a batch of (client, datagram) pairs per sendmmsg call.
    constexpr std::size_t kBatch = 1024;
    // The three arrays hold one batch and are never resized, so the msg_name and msg_iov pointers
    // into them stay valid until the flush.
    std::vector<sockaddr_in> to(kBatch);
    std::vector<iovec> parts(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    std::size_t filled = 0;
    int sent = 0;
    // flush retries on EINTR and, on any other error, skips the first unsent message without
    // counting it; sent counts only what sendmmsg accepted.
    auto flush = [&] {
        std::size_t done = 0;
        while (done < filled) {
            const int n =
                ::sendmmsg(descriptor, messages.data() + done, static_cast<unsigned>(filled - done), 0);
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
    // Messages go datagram by datagram, each to every client in turn, flushing every 1024: 3
    // datagrams for 1500 clients make 4500 messages, sent as four full batches and a last one of
    // 404.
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
    // Sends what is left; when nothing is filled the loop does not run.
    flush();
    return sent;
}

HeartbeatEndpoint::Sent HeartbeatEndpoint::sendToAll(const std::vector<QByteArray>& datagrams)
{
    Sent sent;
    // Clients are read before the socket lock is taken, and their count is reported even when
    // nothing can be sent.
    const std::vector<HeartbeatRegistry::Client> clients = registry_.active(HeartbeatRegistry::Clock::now());
    sent.clients = static_cast<int>(clients.size());
    std::shared_lock lock(socketMutex_);
    if (!socket_ || datagrams.empty() || clients.empty())
        return sent;
    const int descriptor = socket_->descriptor();
    // A large push is shared between two threads: the kernel's send path for unconnected UDP
    // runs in parallel, and most of a push's time is spent there.
    constexpr std::size_t kShareFrom = 20000;
    // Below 20000 messages, or with one client, this thread sends everything; 5000 clients with 4
    // datagrams make exactly 20000, so a helper sends to clients 2500 to 4999 while this thread
    // sends to 0 to 2499.
    if (clients.size() * datagrams.size() < kShareFrom || clients.size() < 2) {
        sent.datagrams = sendBatch(descriptor, datagrams, clients.data(), clients.size());
        return sent;
    }
    const std::size_t half = clients.size() / 2;
    int other = 0;
    std::thread helper(
        [&] { other = sendBatch(descriptor, datagrams, clients.data() + half, clients.size() - half); });
    sent.datagrams = sendBatch(descriptor, datagrams, clients.data(), half);
    // other is read only after the join, and the shared lock stays held until both halves are
    // done.
    helper.join();
    sent.datagrams += other;
    return sent;
}

bool HeartbeatEndpoint::sendTo(const QString& phone, const QByteArray& datagram)
{
    // False when the phone has no active client, the socket is gone or the send is partial.
    const auto client = registry_.find(phone, HeartbeatRegistry::Clock::now());
    std::shared_lock lock(socketMutex_);
    return client && socket_ && sendDatagram(socket_->descriptor(), *client, datagram);
}

} // namespace orvandel::service
