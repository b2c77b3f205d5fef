#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>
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

} // namespace orvandel::service
