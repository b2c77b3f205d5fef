#pragma once

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace orvandel::service {

// Reply bodies kept by request, each while the `version` it was computed at (what it was computed
// from: the slots traded so far, the signal store's version) stays the same. Safe to use from many
// threads at once; readers of a kept body do not wait for each other.
template <typename Key> class ReplyCache
{
public:
    // The keys are few (requests × dates); far more means that someone walks through dates, and
    // the whole cache goes rather than growing without bound.
    static constexpr std::size_t kMaxEntries = 4096;

    // The body kept for `key` at `version`, or else `compute()`'s, which is then kept.
    QByteArray body(const Key& key, qint64 version, const std::function<QByteArray()>& compute)
    {
        {
            std::shared_lock lock(mutex_);
            const auto it = entries_.find(key);
            if (it != entries_.end() && it->second.version == version)
                return it->second.body;
        }
        QByteArray computed = compute();
        std::unique_lock lock(mutex_);
        if (entries_.size() >= kMaxEntries)
            entries_.clear();
        entries_.insert_or_assign(key, Entry{version, computed});
        return computed;
    }

    std::size_t size() const
    {
        std::shared_lock lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry
    {
        qint64 version;
        QByteArray body;
    };

    mutable std::shared_mutex mutex_;
    std::map<Key, Entry> entries_;
};

} // namespace orvandel::service
