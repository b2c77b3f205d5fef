#pragma once

#include "service/HeartbeatRegistry.h"
#include "service/UdpSocket.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace orvandel::service {

// The UDP socket of the service: heartbeats come in on it and signals go out from it, so
// they reach clients behind a NAT at the address their heartbeats came from. Only a heartbeat
// that the sender check accepts registers: the service lets an account's heartbeats come only
// from the address it logged in from, so that nobody else who knows a number receives its
// signals or sends them to a third party.
//
// Threads: the thread that owns the endpoint starts and stops it. The socket is made by start()
// and closed by stop() once the receiving thread has ended; in between the receiving thread reads
// from it, and any thread may send through it (the signal publisher's, a test's). Senders hold
// the socket's lock shared while they send, so that stop() cannot close it under them.
class HeartbeatEndpoint
{
public:
    // Whether `address` (IPv4, host byte order) may announce the account.
    using SenderCheck = std::function<bool(const QString& phone, quint32 address)>;

    HeartbeatEndpoint(HeartbeatRegistry& registry, SenderCheck mayAnnounce);
    ~HeartbeatEndpoint();
    HeartbeatEndpoint(const HeartbeatEndpoint&) = delete;
    HeartbeatEndpoint& operator=(const HeartbeatEndpoint&) = delete;

    // Binds and starts the receiving thread; port 0 picks a free port.
    bool start(const QString& bindAddress, quint16 port, QString* error);
    void stop();
    // The bound port; 0 before the start.
    quint16 port() const { return port_.load(); }

    // Sends the datagram to every client with a live heartbeat; returns how many were sent.
    int sendToAll(const QByteArray& datagram);
    struct Sent
    {
        int clients = 0;   // live clients at the time of sending
        int datagrams = 0; // datagrams the socket took
    };
    // Sends every datagram to every client with a live heartbeat, in as few system calls as the
    // kernel allows.
    Sent sendToAll(const std::vector<QByteArray>& datagrams);
    // Sends to one account's client; false when it has no live heartbeat or sending failed.
    bool sendTo(const QString& phone, const QByteArray& datagram);
    // Datagrams received so far that were dropped (malformed, oversized, unknown account,
    // refused sender).
    int droppedCount() const { return dropped_.load(); }

private:
    void run(int descriptor);
    static bool sendDatagram(int descriptor, const HeartbeatRegistry::Client& client,
                             const QByteArray& datagram);
    static int sendBatch(int descriptor, const std::vector<QByteArray>& datagrams,
                         const HeartbeatRegistry::Client* clients, std::size_t count);

    HeartbeatRegistry& registry_;
    SenderCheck mayAnnounce_;
    std::thread::id owner_; // the thread that started the endpoint

    mutable std::shared_mutex socketMutex_; // shared by senders, unique to make or close the socket
    std::optional<UdpSocket> socket_;
    std::atomic<quint16> port_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int> dropped_{0};
    std::thread receiver_;
};

// What a heartbeat datagram says: the account, when it is a well-formed `f` 0 object.
std::optional<QString> ParseHeartbeat(const QByteArray& datagram);

} // namespace orvandel::service
