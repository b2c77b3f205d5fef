#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvandel::service {

// Where each account's client last announced itself: the outside address and port of the
// socket on which it receives signals. One entry per account, for the device of its latest
// login; an entry lives 90 seconds after its last heartbeat.
class HeartbeatRegistry
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kKeepFor{90};
    // A flood of heartbeats cannot grow the registry beyond this.
    static constexpr qsizetype kMaxEntries = 100000;

    struct Client
    {
        QString phone;
        quint32 address = 0; // IPv4, host byte order
        quint16 port = 0;
        Clock::time_point lastSeen;
    };

    // False when the registry is full of live entries and the phone is new.
    bool record(const QString& phone, quint32 address, quint16 port, Clock::time_point now);
    // Live entries; expired ones are dropped on the way.
    std::vector<Client> active(Clock::time_point now);
    std::optional<Client> find(const QString& phone, Clock::time_point now);
    // Drops the account's entry: its device has changed, and the old one gets nothing more.
    void forget(const QString& phone);
    qsizetype size() const;

private:
    void purge(Clock::time_point now);

    mutable std::mutex mutex_;
    QHash<QString, Client> clients_;
};

// What a heartbeat datagram says: the account, when it is a well-formed `f` 0 object.
std::optional<QString> ParseHeartbeat(const QByteArray& datagram);

// The UDP socket of the service: heartbeats come in on it and signals go out from it, so
// they reach clients behind a NAT at the address their heartbeats came from. Only a heartbeat
// that the sender check accepts registers: the service lets an account's heartbeats come only
// from the address it logged in from, so that nobody else who knows a number receives its
// signals or sends them to a third party.
class HeartbeatEndpoint
{
public:
    // Whether `address` (IPv4, host byte order) may announce the account.
    using SenderCheck = std::function<bool(const QString& phone, quint32 address)>;
    static constexpr int kMaxDatagram = 20480;

    HeartbeatEndpoint(HeartbeatRegistry& registry, SenderCheck mayAnnounce);
    ~HeartbeatEndpoint();
    HeartbeatEndpoint(const HeartbeatEndpoint&) = delete;
    HeartbeatEndpoint& operator=(const HeartbeatEndpoint&) = delete;

    // Binds and starts the receiving thread; port 0 picks a free port.
    bool start(const QString& bindAddress, quint16 port, QString* error);
    void stop();
    quint16 port() const { return port_; }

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
    void run();
    bool sendDatagram(const HeartbeatRegistry::Client& client, const QByteArray& datagram);
    int sendBatch(const std::vector<QByteArray>& datagrams, const HeartbeatRegistry::Client* clients,
                  std::size_t count);

    HeartbeatRegistry& registry_;
    SenderCheck mayAnnounce_;
    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> dropped_{0};
    std::thread thread_;
};

} // namespace orvandel::service
