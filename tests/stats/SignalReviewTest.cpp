// The signal review's arithmetic on a small day with a known outcome.
#include "stats/SignalReview.h"

#include <gtest/gtest.h>

using namespace orvandel::stats;

namespace {

// A variety without night trading: slots 9 to 23 have prices.
SlotCloses DayCloses()
{
    SlotCloses c{};
    const std::int32_t day[] = {1000, 1010, 1005, 990, 1000, 1020, 1030, 1040, 1000,
                                1000, 1000, 1000, 1000, 1000, 1050};
    for (int slot = 9; slot <= 23; ++slot)
        c[static_cast<std::size_t>(slot - 1)] = day[slot - 9];
    return c;
}

void ExpectMoves(const SignalMoves& got, std::int32_t price, std::array<std::optional<double>, kMoveCount> moves)
{
    EXPECT_EQ(got.price, price);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(got.moves[i].has_value(), moves[i].has_value());
        if (moves[i]) {
            EXPECT_NEAR(*got.moves[i], *moves[i], 1e-9);
        }
    }
}

} // namespace

TEST(SignalReview, TheSlotOfARecordsTime)
{
    EXPECT_EQ(SlotEndingAt(QTime(21, 15)), 1);
    EXPECT_EQ(SlotEndingAt(QTime(23, 0)), 8);
    EXPECT_EQ(SlotEndingAt(QTime(9, 15)), 9);
    EXPECT_EQ(SlotEndingAt(QTime(15, 0)), 23);
    EXPECT_EQ(SlotEndingAt(QTime(10, 30)), 0); // the morning break
    EXPECT_EQ(SlotEndingAt(QTime(14, 31)), 0);
    EXPECT_EQ(SlotEndingAt(QTime()), 0);
}

TEST(SignalReview, MovesInTheSignalsDirection)
{
    const SlotCloses closes = DayCloses();
    // A long at 09:15 (1000): 1.0 % after one slot, flat after four and eight, 5 % to the close.
    ExpectMoves(MeasureSignal(closes, 9, true), 1000, {1.0, 0.0, 0.0, 5.0});
    // The same slot read as a short: every move the other way.
    ExpectMoves(MeasureSignal(closes, 9, false), 1000, {-1.0, -0.0, -0.0, -5.0});
    // A short at 10:45 (1020) that fell after four and eight slots (1000) but not by the close (1050).
    ExpectMoves(MeasureSignal(closes, 14, false), 1020,
                {-1000.0 / 1020, 2000.0 / 1020, 2000.0 / 1020, -3000.0 / 1020});
    // Eight slots after 14:15 is past the day's last slot.
    ExpectMoves(MeasureSignal(closes, 20, true), 1000, {0.0, std::nullopt, std::nullopt, 5.0});
    // The last slot: nothing comes after it.
    ExpectMoves(MeasureSignal(closes, 23, true), 1050, {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    // A slot without a price (a night slot of a variety without night trading), and no slot at all.
    ExpectMoves(MeasureSignal(closes, 5, true), 0, {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    ExpectMoves(MeasureSignal(closes, 0, true), 0, {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
}

TEST(SignalReview, ADayStillTrading)
{
    // Only 09:15 to 10:00 traded so far: the close is the latest slot's, later slots are unknown.
    SlotCloses closes{};
    closes[8] = 1000;
    closes[9] = 1010;
    closes[10] = 1005;
    closes[11] = 990;
    ExpectMoves(MeasureSignal(closes, 10, true), 1010, {-500.0 / 1010, std::nullopt, std::nullopt, -2000.0 / 1010});
}

TEST(SignalReview, TalliesOfAGroup)
{
    const SlotCloses closes = DayCloses();
    ReviewGroup group;
    group.add(MeasureSignal(closes, 9, true));   // +1, 0, 0, +5
    group.add(MeasureSignal(closes, 14, false)); // -0.98, +1.96, +1.96, -2.94
    group.add(MeasureSignal(closes, 23, true));  // nothing measurable
    EXPECT_EQ(group.count, 3);

    const MoveTally& oneSlot = group.tallies[0];
    EXPECT_EQ(oneSlot.measured, 2);
    EXPECT_EQ(oneSlot.gains, 1);
    EXPECT_DOUBLE_EQ(*oneSlot.gainShare(), 50.0);
    EXPECT_NEAR(*oneSlot.averageMove(), (1.0 - 1000.0 / 1020) / 2, 1e-9);

    const MoveTally& fourSlots = group.tallies[1];
    EXPECT_EQ(fourSlots.measured, 2);
    EXPECT_EQ(fourSlots.gains, 1); // a flat move is no gain
    const MoveTally& eightSlots = group.tallies[2];
    EXPECT_EQ(eightSlots.measured, 2);
    EXPECT_EQ(eightSlots.gains, 1);
    EXPECT_NEAR(*eightSlots.averageMove(), 1000.0 / 1020, 1e-9);

    const MoveTally& toTheClose = group.tallies[kToTheClose];
    EXPECT_EQ(toTheClose.measured, 2);
    EXPECT_NEAR(*toTheClose.averageMove(), (5.0 - 3000.0 / 1020) / 2, 1e-9);

    EXPECT_FALSE(ReviewGroup{}.tallies[0].gainShare().has_value());
    EXPECT_FALSE(ReviewGroup{}.tallies[0].averageMove().has_value());
}
