/*
 * Keeps, under one mutex, the latest address, port and time of each account's heartbeat. record()
 * inserts a new account or overwrites a known one, while active() and find() return only entries
 * seen within kKeepFor. Expired entries are removed only by purge(), which runs inside record()
 * and active().
 */
#include "service/HeartbeatRegistry.h"

namespace orvandel::service {

bool HeartbeatRegistry::record(const QString& phone, quint32 address, quint16 port, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    auto it = clients_.find(phone);
    if (it == clients_.end()) {
        // A new account at the cap first clears expired entries. A known account is updated even
        // when the registry is full.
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

// Callers must already hold mutex_.
void HeartbeatRegistry::purge(Clock::time_point now)
{
    for (auto it = clients_.begin(); it != clients_.end();) {
        // An entry seen exactly 90 seconds ago still counts as live.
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
    // An expired entry is hidden here but stays stored until the next purge.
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

} // namespace orvandel::service
