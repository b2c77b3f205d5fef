// Random and damaged replies must never crash the engine or the painter; every run either
// completes or says where it stopped. Seeded, so a failure can be replayed.

#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/Painter.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>

using namespace orvandel::engine;

namespace {

// Builds random reply objects from one Mersenne Twister, so a given seed always yields the same
// sequence of replies. Every call to chance or pick advances rng_, so adding, removing or
// reordering a draw changes every later reply for that seed.
class RandomReply
{
public:
    explicit RandomReply(std::uint32_t seed) : rng_(seed) {}

    // Each top-level key d, k, b and div is included on its own roll, so some replies lack d or k
    // entirely. div is occasionally the bare number 7 instead of text. b gets 0 to 30 items
    // between 1400 and 1600.
    QJsonObject make()
    {
        // About a third of the replies carry damaged numbers; the rest only odd shapes.
        damaged_ = chance(0.3);
        QJsonObject reply;
        if (chance(0.98))
            reply.insert(QStringLiteral("d"), slotObject([this] { return countRecord(); }));
        if (chance(0.97))
            reply.insert(QStringLiteral("k"), slotObject([this] { return priceEntry(); }));
        if (chance(0.7))
            reply.insert(QStringLiteral("b"), list(pick(0, 30), 1400, 1600));
        if (chance(0.7))
            reply.insert(QStringLiteral("div"),
                         chance(0.05) ? QJsonValue(7) : QJsonValue(list(pick(0, 3), -10, 20000)));
        return reply;
    }

private:
    std::mt19937 rng_;
    bool damaged_ = false;

    // chance(p) is true when a uniform draw in [0, 1) falls below p. pick includes both ends of
    // its range.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    QString number(int lo, int hi)
    {
        // An undamaged reply fixes the roll at 99, so only a plain number in [lo, hi] comes out.
        // In a damaged reply each of the five odd items below has a 1-in-100 chance per number.
        const int roll = damaged_ ? pick(0, 99) : 99;
        if (roll == 0)
            return QStringLiteral("2147483647");
        if (roll == 1)
            return QStringLiteral("-2147483648");
        if (roll == 2)
            return QStringLiteral("x");
        if (roll == 3)
            return QString();
        if (roll == 4)
            return QStringLiteral("\"1,2\"");
        return QString::number(pick(lo, hi));
    }

    QString list(int items, int lo, int hi)
    {
        QStringList parts;
        for (int i = 0; i < items; ++i)
            parts << number(lo, hi);
        // Nine times in ten the items are joined by commas, otherwise by spaces, so a whole record
        // can reach the engine as a single unsplit item.
        return parts.join(chance(0.9) ? QStringLiteral(",") : QStringLiteral(" "));
    }

    QJsonValue countRecord()
    {
        if (chance(0.02))
            return QJsonValue(QJsonArray{1, 2});
        // Almost always 8 or 9 items: eight counts, or eight plus one more. Rarely it is anywhere
        // from 0 to 12 items. Before that, 2% of records are a JSON array instead of text.
        const int items = chance(0.998) ? pick(8, 9) : pick(0, 12);
        return list(items, -50, 40000);
    }

    QJsonValue priceEntry()
    {
        if (chance(0.05))
            return QStringLiteral("0");
        if (chance(0.1))
            return QStringLiteral("0,0,0,0");
        // open and close are drawn before the rare list branch, even when that branch is taken, so
        // the draw sequence stays the same either way. In the usual entry, high is at least
        // max(open, close) and low is at most min. For example, open 1500 and close 1530 give a
        // high of 1530 to 1560 and a low of 1470 to 1500.
        const int open = pick(1000, 2000);
        const int close = open + pick(-60, 60);
        if (chance(0.005))
            return list(pick(0, 6), -5, 3000);
        return QStringLiteral("%1,%2,%3,%4")
            .arg(open)
            .arg(close)
            .arg(std::max(open, close) + pick(0, 30))
            .arg(std::min(open, close) - pick(0, 30));
    }

    // Each key t1 to tkSlotCount is present with probability 0.999, so a slot key is occasionally
    // missing. make is called once for each slot that is present.
    template <typename Make> QJsonObject slotObject(Make make)
    {
        QJsonObject object;
        for (int i = 1; i <= kSlotCount; ++i)
            if (chance(0.999))
                object.insert(QStringLiteral("t%1").arg(i), make());
        return object;
    }
};

} // namespace

TEST(RandomReplies, NeverCrashAndAlwaysSayWhereTheyStopped)
{
    RandomReply random(20261212);
    int completed = 0;
    for (int i = 0; i < 400; ++i) {
        const QJsonObject reply = random.make();
        for (const ChartKind kind : {ChartKind::FifteenMinute, ChartKind::TwentyThreeDay}) {
            // The frequency cycles 1, 2, 3 and the flag alternates between replies, so the
            // settings combinations vary across the 400 replies.
            const ChartResult r =
                RunChart(reply, kind, AnalysisSettings::ForFrequency(1 + i % 3, i % 2 == 0));
            // Runs are counted two per reply, so the final bound of 200 is out of 800 runs.
            if (!r.stoppedAtFault)
                ++completed;
            EXPECT_EQ(r.stoppedAtFault, !r.fault.isEmpty());
            if (!r.seriesAnalysed) {
                EXPECT_TRUE(r.displayList.empty());
            }
            for (const Primitive& p : r.displayList)
                EXPECT_TRUE(p.slot >= 0 && p.slot <= kSlotCount);
            // Only every 25th reply is passed to the painter, for both chart kinds.
            if (i % 25 == 0)
                PaintChart(r.displayList);
        }
    }
    // The generator mostly makes readable replies, so most runs must complete.
    EXPECT_GT(completed, 200);
}
