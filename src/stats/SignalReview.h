#pragma once

// The arithmetic of the signal review: how far the price went after each signal of a day, in the
// signal's direction, and how each kind and each variety did on the whole.

#include "protocol/TradingCalendar.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvandel::stats {

// The moves measured after a signal: 1, 4 and 8 slots on, then to the day's close.
inline constexpr std::array<int, 3> kSlotsAhead{1, 4, 8};
inline constexpr int kMoveCount = 4;
inline constexpr int kToTheClose = 3;

// A variety's fifteen-minute closes of one trading date, slot 1 first; 0 where a slot has no
// price (not traded yet, or no night session).
using SlotCloses = std::array<std::int32_t, protocol::kSlotCount>;

// One signal measured against its day.
struct SignalMoves {
    std::int32_t price = 0; // the close of the signal's slot; 0 when that slot has no price
    // Per cent of the price, positive when the price went the signal's way (a long that rose, a
    // short that fell). Empty where the day has no price that far on, or none after the signal.
    std::array<std::optional<double>, kMoveCount> moves;
};

// The slot that ends at `time` (a record's time of day), or 0 when none does.
int SlotEndingAt(const QTime& time);

SignalMoves MeasureSignal(const SlotCloses& closes, int slot, bool bullish);

// The moves of a group of signals at one distance: how many could be measured, how many went the
// signal's way, and their sum.
struct MoveTally {
    int measured = 0;
    int gains = 0;
    double sum = 0.0;

    // Share of gains in per cent, and the average move; empty when nothing was measured.
    std::optional<double> gainShare() const;
    std::optional<double> averageMove() const;
};

// A kind or a variety: its signals and their tallies.
struct ReviewGroup {
    QString name;
    int count = 0; // signals in the group
    std::array<MoveTally, kMoveCount> tallies;

    void add(const SignalMoves& moves);
};

} // namespace orvandel::stats
