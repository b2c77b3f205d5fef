#pragma once

// The arithmetic of the signal review: how far the price went after each signal of a day, in the
// signal's direction, and how each kind and each variety did on the whole.

#include "protocol/SignalWire.h"
#include "protocol/TradingCalendar.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvandel::features {

// The moves measured after a signal: 1, 4 and 8 slots on, then to the day's close.
inline constexpr std::array<int, 3> kSlotsAhead{1, 4, 8};
inline constexpr int kMoveCount = 4;
inline constexpr int kToTheClose = 3;

// A variety's fifteen-minute closes of one trading date, slot 1 first; 0 where a slot has no
// price (not traded yet, or no night session).
using SlotCloses = std::array<std::int32_t, protocol::kSlotCount>;

// One signal measured against its day.
struct SignalMoves
{
    std::int32_t price = 0; // the close of the signal's slot; 0 when that slot has no price
    // Per cent of the price, positive when the price went the signal's way (a long that rose, a
    // short that fell). Empty where the day has no price that far on, or none after the signal.
    std::array<std::optional<double>, kMoveCount> moves;
};

// The slot of `tradingDate` in which a record's time ("yyyy-MM-dd HH:mm:ss", as the service writes
// it) lies (slots 1-8 on the evening before), or 0 when it lies in none: outside every session, on
// another day, or a text that is no such time.
int SlotOfRecord(const QDate& tradingDate, QStringView recordTime);

SignalMoves MeasureSignal(const SlotCloses& closes, int slot, bool bullish);

// The moves of a group of signals at one distance: how many could be measured, how many went the
// signal's way, and their sum.
struct MoveTally
{
    int measured = 0;
    int gains = 0;
    double sum = 0.0;

    // Share of gains in per cent, and the average move; empty when nothing was measured.
    std::optional<double> gainShare() const;
    std::optional<double> averageMove() const;
};

// A kind or a variety: its signals and their tallies.
struct ReviewGroup
{
    QString name;
    int count = 0; // signals in the group
    std::array<MoveTally, kMoveCount> tallies;

    void add(const SignalMoves& moves);
};

// One signal of the reviewed date: listed from its record, measured once its variety's chart is in.
struct ReviewedSignal
{
    enum class State
    {
        Waiting,     // its variety's chart has not come (yet)
        Measured,    // `moves` holds what its chart says
        ChartFailed, // its variety's chart did not come or could not be read
        Daily,       // a daily signal: a fifteen-minute chart does not measure it
        NoSlot,      // its date and time lie in no fifteen-minute slot of the reviewed day
    };

    QString time; // the record's time, as the service wrote it
    QString varietyName;
    protocol::SignalKind kind = protocol::SignalKind::LongShort;
    bool bullish = true;
    int slot = 0; // the slot of the reviewed day holding its time, 0 for none
    State state = State::Waiting;
    SignalMoves moves;

    // A fifteen-minute signal inside a slot of the day, which its variety's chart can measure.
    bool measurable() const { return state != State::Daily && state != State::NoSlot; }
};

// The signal of a record of `kind` in the list of `tradingDate`, or nothing for a record without
// time, variety or direction. Only long/short records tell their level; the other kinds are taken as
// fifteen-minute signals.
std::optional<ReviewedSignal>
ReviewedSignalOf(protocol::SignalKind kind, const protocol::SignalRecord& record, const QDate& tradingDate);

// What the review calls each kind, as the window's record tabs are named.
QString KindCaption(protocol::SignalKind kind);

// The measured signals by kind (all four, in the order of the record requests, also those
// without a signal) and by variety (in the order each first appears). Signals not measured are
// left out of every group.
std::vector<ReviewGroup> GroupByKind(const std::vector<ReviewedSignal>& signalList);
std::vector<ReviewGroup> GroupByVariety(const std::vector<ReviewedSignal>& signalList);

// A move or a share in per cent with two decimals ("-0.00" never shows), empty for none.
QString PercentText(const std::optional<double>& value);

} // namespace orvandel::features
