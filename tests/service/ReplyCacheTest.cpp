/*
 * Checks ReplyCache through a wrapper that counts how often the compute callback runs. A body is
 * reused while both its key and its version match. It is replaced in place when the version
 * changes. A new key arriving while kMaxEntries entries are held empties the cache, and that key
 * becomes the only entry.
 */
#include "service/ReplyCache.h"

#include <gtest/gtest.h>

#include <compare>

using orvandel::service::ReplyCache;

namespace {

struct Key
{
    int request = 0;
    qint64 day = 0;
    // The defaulted comparison looks at request first and then at day, so two keys that differ in
    // either member are distinct.
    auto operator<=>(const Key&) const = default;
};

// A cache whose computations are counted and say what they were computed for.
struct CountedCache
{
    ReplyCache<Key> cache;
    int computed = 0;

    QByteArray body(Key key, qint64 version)
    {
        // The callback runs only when the cache has no body for this key and version. That makes
        // computed the measure of a kept body versus a new one, and the returned text shows which
        // key and version it was built for.
        return cache.body(key, version, [&] {
            ++computed;
            return QByteArray::number(key.request) + '/' + QByteArray::number(key.day) + '@' +
                   QByteArray::number(version);
        });
    }
};

} // namespace

TEST(ReplyCache, KeepsABodyWhileItsVersionHolds)
{
    CountedCache c;
    EXPECT_EQ(c.body({7, 100}, 3), "7/100@3");
    EXPECT_EQ(c.body({7, 100}, 3), "7/100@3");
    EXPECT_EQ(c.computed, 1);

    EXPECT_EQ(c.body({7, 100}, 4), "7/100@4") << "a new version computes anew";
    EXPECT_EQ(c.body({7, 100}, 4), "7/100@4");
    EXPECT_EQ(c.computed, 2);
    EXPECT_EQ(c.cache.size(), 1u) << "the new version takes the old one's place";
}

TEST(ReplyCache, EveryMemberOfTheKeyCounts)
{
    CountedCache c;
    EXPECT_EQ(c.body({7, 100}, 0), "7/100@0");
    EXPECT_EQ(c.body({8, 100}, 0), "8/100@0");
    EXPECT_EQ(c.body({7, 101}, 0), "7/101@0");
    // Keys that a packed integer could confuse stay apart.
    EXPECT_EQ(c.body({0, 7 + 16 * 100}, 0), "0/1607@0");
    EXPECT_EQ(c.computed, 4);
    EXPECT_EQ(c.cache.size(), 4u);
}

TEST(ReplyCache, StartsAfreshWhenFull)
{
    CountedCache c;
    for (qint64 day = 0; day < static_cast<qint64>(ReplyCache<Key>::kMaxEntries); ++day)
        c.body({1, day}, 0);
    EXPECT_EQ(c.cache.size(), ReplyCache<Key>::kMaxEntries);
    c.body({1, 0}, 0);
    EXPECT_EQ(c.cache.size(), ReplyCache<Key>::kMaxEntries) << "a kept body is no new entry";

    // {2, 0} is a new key arriving while the cache is full, so the cache is emptied and only this
    // entry remains. That is why {1, 0} below is computed again.
    c.body({2, 0}, 0);
    EXPECT_EQ(c.cache.size(), 1u);
    const int before = c.computed;
    c.body({1, 0}, 0);
    EXPECT_EQ(c.computed, before + 1) << "what was kept before is gone";
}
