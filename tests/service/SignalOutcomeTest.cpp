// What the stand-in's signals foretell. Its prices follow the main force's flows only loosely, so
// a signal is a lean and not a prophecy: measured as the client's signal review measures it (the
// close of the signal's slot against the close a few slots later, in the signal's direction), no
// kind of signal wins nearly always or nearly never.
#include "protocol/VarietyCatalogue.h"
#include "service/MarketData.h"
#include "service/MarketReplies.h"
#include "service/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using namespace orvandel;
using namespace orvandel::service;

namespace {

struct Tally
{
    int measured = 0;
    int gains = 0;
    double share() const { return measured > 0 ? gains * 100.0 / measured : 0.0; }
};

constexpr std::array<SignalKind, 4> kKinds{SignalKind::LongShort, SignalKind::TurningPoint,
                                           SignalKind::Needle, SignalKind::Breakout};
constexpr std::array<const char*, 4> kKindNames{"多空", "拐点", "针", "突"};

// Per kind, how often the close `ahead` slots later moved the signal's way (a move above zero),
// over the fifteen-minute signals of every variety on `days` trading days up to `lastDay`.
struct Outcomes
{
    std::array<Tally, 4> afterOne;
    std::array<Tally, 4> afterFour;
};

Outcomes MeasureSignals(const QDate& lastDay, int days)
{
    MarketData market;
    const MarketReplies replies(market);
    const QDateTime now(MarketData::nextTradingDate(lastDay), QTime(16, 0));

    Outcomes out;
    QDate date = lastDay;
    for (int day = 0; day < days; ++day, date = MarketData::previousTradingDate(date)) {
        for (int v = 0; v < protocol::VarietyCatalogue::kSize; ++v) {
            const engine::ChartAnalysis analysis = engine::AnalyseChart(
                replies.fifteenMinuteChart(v, date, now), engine::ChartKind::FifteenMinute,
                SignalAnalysisSettings(), engine::ChartState{});
            const auto full = market.fullDay(v, date);
            auto closeOf = [&](int slot) {
                return slot <= kSlotCount ? full->periods[static_cast<size_t>(slot - 1)].close : 0;
            };
            for (int slot = 1; slot <= kSlotCount; ++slot) {
                for (const RecordedSignal& signal : SignalsOfSlot(analysis, v, date, slot)) {
                    const int from = closeOf(slot);
                    const int sign = signal.bullish() ? 1 : -1;
                    const auto kind = static_cast<size_t>(signal.kind);
                    for (auto [ahead, tallies] :
                         {std::pair{1, &out.afterOne}, std::pair{4, &out.afterFour}}) {
                        const int to = closeOf(slot + ahead);
                        if (from <= 0 || to <= 0)
                            continue;
                        Tally& tally = (*tallies)[kind];
                        ++tally.measured;
                        tally.gains += sign * (to - from) > 0 ? 1 : 0;
                    }
                }
            }
        }
    }
    return out;
}

} // namespace

TEST(ServiceSignalOutcomes, NoKindOfSignalForetellsTheNextSlot)
{
    // The twenty trading days up to the demo's Thursday.
    const Outcomes outcomes = MeasureSignals(QDate(2026, 12, 10), 20);
    for (size_t k = 0; k < kKinds.size(); ++k) {
        const Tally& one = outcomes.afterOne[k];
        const Tally& four = outcomes.afterFour[k];
        std::printf("%s: %d signals, gains after one slot %.1f %%, after four %.1f %%\n", kKindNames[k],
                    one.measured, one.share(), four.share());
        SCOPED_TRACE(kKindNames[k]);
        ASSERT_GE(one.measured, 30) << "enough signals to judge";
        EXPECT_GE(one.share(), 40.0);
        EXPECT_LE(one.share(), 70.0);
    }
}
