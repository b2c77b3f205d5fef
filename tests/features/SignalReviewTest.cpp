// The signal review's arithmetic on a small day with a known outcome.
#include "features/SignalReview.h"

#include <gtest/gtest.h>

using namespace orvandel::features;

namespace {

// A variety without night trading: slots 9 to 23 have prices.
SlotCloses DayCloses()
{
    SlotCloses c{};
    const std::int32_t day[] = {1000, 1010, 1005, 990,  1000, 1020, 1030, 1040,
                                1000, 1000, 1000, 1000, 1000, 1000, 1050};
    for (int slot = 9; slot <= 23; ++slot)
        c[static_cast<std::size_t>(slot - 1)] = day[slot - 9];
    return c;
}

void ExpectMoves(const SignalMoves& got, std::int32_t price,
                 std::array<std::optional<double>, kMoveCount> moves)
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

TEST(SignalReview, TheSlotOfARecordsMoment)
{
    // Thursday 2026-12-10: its night session is Wednesday evening's; Monday 2026-12-14's is Friday's.
    const QDate thursday(2026, 12, 10);
    const QDate monday(2026, 12, 14);
    const struct
    {
        QDate tradingDate;
        const char* moment;
        int slot;
    } cases[] = {
        {thursday, "2026-12-10 09:15:00", 9},  // a slot's end is its own
        {thursday, "2026-12-10 09:21:07", 10}, // inside a slot
        {thursday, "2026-12-10 09:00:01", 9},  // the session's first second
        {thursday, "2026-12-10 15:00:00", 23},
        {thursday, "2026-12-09 21:15:00", 1}, // the night session of the evening before
        {thursday, "2026-12-09 22:59:59", 8},
        {thursday, "2026-12-10 10:20:00", 0}, // the morning break
        {thursday, "2026-12-10 12:00:00", 0}, // lunch
        {thursday, "2026-12-09 20:59:59", 0}, // before the night session opens
        {thursday, "2026-12-10 15:00:01", 0}, // after the close
        {thursday, "2026-12-10 23:00:00", 0}, // that evening belongs to Friday
        {thursday, "2026-12-03 10:15:00", 0}, // a week earlier
        {thursday, "2027-01-05 21:15:00", 0}, // another year
        {monday, "2026-12-11 21:05:00", 1},   // Friday night is Monday's
        {monday, "2026-12-13 21:05:00", 0},   // Sunday evening is no session
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlotOfRecord(c.tradingDate, QString::fromLatin1(c.moment)), c.slot) << c.moment;
    // Texts that are no time of the service's form lie in no slot.
    for (const char* text :
         {"", "2026-12-10 09:15", "2026-12-10 9:15:00", "2026-12-10T09:15:00", "2026-12-10 09:15:00 ",
          "2026-13-10 09:15:00", "2026-12-10 24:00:00", "2026-12-1a 09:15:00", "２026-12-10 09:15:00"})
        EXPECT_EQ(SlotOfRecord(thursday, QString::fromUtf8(text)), 0) << text;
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
    ExpectMoves(MeasureSignal(closes, 23, true), 1050,
                {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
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
    ExpectMoves(MeasureSignal(closes, 10, true), 1010,
                {-500.0 / 1010, std::nullopt, std::nullopt, -2000.0 / 1010});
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

namespace {

// A record as the lists send it; a null text is a member the record lacks.
orvandel::protocol::SignalRecord Record(const char* time, const char* name, const char* direction,
                                        const char* level = nullptr)
{
    const auto member = [](const char* s) {
        return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
    };
    return {member(time), member(name), member(direction), std::nullopt, member(level), std::nullopt};
}

} // namespace

TEST(SignalReview, TheSignalOfARecord)
{
    using orvandel::protocol::SignalKind;
    using State = ReviewedSignal::State;
    const char* const kAt0915 = "2026-12-10 09:15:00";
    const char* const kAtClose = "2026-12-10 15:00:00";
    const struct
    {
        const char* name;
        SignalKind kind;
        orvandel::protocol::SignalRecord record;
        bool listed;
        bool bullish;
        int slot;
        State state;
    } cases[] = {
        {"fifteen-minute long", SignalKind::LongShort, Record(kAt0915, "玻璃", "1", "0"), true, true, 9,
         State::Waiting},
        {"daily long/short", SignalKind::LongShort, Record(kAtClose, "玻璃", "0", "1"), true, false, 23,
         State::Daily},
        {"long/short without level", SignalKind::LongShort, Record(kAtClose, "玻璃", "1"), true, true, 23,
         State::Daily},
        {"turning point at the close", SignalKind::TurningPoint, Record(kAtClose, "纯碱", "0"), true, false,
         23, State::Waiting},
        {"night slot", SignalKind::Needle, Record("2026-12-09 21:15:00", "纯碱", "2"), true, true, 1,
         State::Waiting},
        {"inside a slot", SignalKind::TurningPoint, Record("2026-12-10 14:23:41", "纯碱", "1"), true, true,
         21, State::Waiting},
        {"the morning break", SignalKind::Breakout, Record("2026-12-10 10:30:00", "纯碱", "1"), true, true, 0,
         State::NoSlot},
        {"another day", SignalKind::Breakout, Record("2026-12-03 10:15:00", "纯碱", "1"), true, true, 0,
         State::NoSlot},
        {"the evening after", SignalKind::LongShort, Record("2026-12-10 23:00:00", "纯碱", "1", "0"), true,
         true, 0, State::NoSlot},
        {"unreadable time", SignalKind::Breakout, Record("10:45", "纯碱", "1"), true, true, 0, State::NoSlot},
        {"no time", SignalKind::Breakout, Record(nullptr, "纯碱", "1"), false, true, 0, State::Waiting},
        {"no variety", SignalKind::Breakout, Record(kAt0915, nullptr, "1"), false, true, 0, State::Waiting},
        {"no direction", SignalKind::Breakout, Record(kAt0915, "纯碱", nullptr), false, true, 0,
         State::Waiting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ReviewedSignal> signal = ReviewedSignalOf(c.kind, c.record, QDate(2026, 12, 10));
        ASSERT_EQ(signal.has_value(), c.listed);
        if (!signal)
            continue;
        EXPECT_EQ(signal->kind, c.kind);
        EXPECT_EQ(signal->bullish, c.bullish);
        EXPECT_EQ(signal->slot, c.slot);
        EXPECT_EQ(signal->state, c.state);
        EXPECT_EQ(signal->measurable(), c.state == State::Waiting);
    }
}

TEST(SignalReview, GroupsLeaveOutWhatWasNotMeasured)
{
    using orvandel::protocol::SignalKind;
    using State = ReviewedSignal::State;
    const SlotCloses closes = DayCloses();
    auto signal = [&](SignalKind kind, const char* variety, State state) {
        ReviewedSignal s;
        s.kind = kind;
        s.varietyName = QString::fromUtf8(variety);
        s.slot = 9;
        s.state = state;
        if (state == State::Measured)
            s.moves = MeasureSignal(closes, 9, true);
        return s;
    };
    const std::vector<ReviewedSignal> day{
        signal(SignalKind::Breakout, "纯碱", State::Measured),
        signal(SignalKind::LongShort, "玻璃", State::ChartFailed),
        signal(SignalKind::LongShort, "玻璃", State::Daily),
        signal(SignalKind::Needle, "铁矿", State::Waiting),
        signal(SignalKind::LongShort, "纯碱", State::Measured),
        signal(SignalKind::Needle, "豆一", State::Measured),
    };
    const std::vector<ReviewGroup> kinds = GroupByKind(day);
    ASSERT_EQ(kinds.size(), 4u);
    const std::pair<const char*, int> kindCounts[] = {
        {"多空信号", 1}, {"拐点信号", 0}, {"避雷针与探底针", 1}, {"放量突破", 1}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i].name, QString::fromUtf8(kindCounts[i].first));
        EXPECT_EQ(kinds[i].count, kindCounts[i].second) << kindCounts[i].first;
    }
    EXPECT_EQ(kinds[0].tallies[kToTheClose].measured, 1);

    const std::vector<ReviewGroup> varieties = GroupByVariety(day);
    ASSERT_EQ(varieties.size(), 2u); // 玻璃 and 铁矿 had nothing measured
    EXPECT_EQ(varieties[0].name, QStringLiteral("纯碱"));
    EXPECT_EQ(varieties[0].count, 2);
    EXPECT_EQ(varieties[1].name, QStringLiteral("豆一"));
    EXPECT_EQ(varieties[1].count, 1);
}

TEST(SignalReview, PercentText)
{
    const struct
    {
        const char* name;
        std::optional<double> value;
        const char* text;
    } cases[] = {
        {"none", std::nullopt, ""},
        {"gain", 1.0, "1.00"},
        {"loss", -3000.0 / 990, "-3.03"},
        {"two thirds", 200.0 / 3, "66.67"},
        {"tiny loss", -0.001, "0.00"},
        {"negative zero", -0.0, "0.00"},
        {"a hundred", 100.0, "100.00"},
        {"a loss under one per cent", -0.456, "-0.46"},
        {"a hundredth", 0.01, "0.01"},
        {"many digits", 123456.789, "123456.79"},
        {"past what whole hundredths hold", -1e20, "-100000000000000000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentText(c.value), QString::fromUtf8(c.text)) << c.name;
}
