// The service's market data run through the client's own chart engine: every reply is read
// without a fault, and across a sample of days every kind of mark the engine draws shows up.
#include "engine/drawing/ChartEngine.h"
#include "protocol/VarietyCatalogue.h"
#include "service/MarketData.h"
#include "service/MarketReplies.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvandel;
using namespace orvandel::service;

namespace {

// Tallies, for each glyph, how many chart-canvas text primitives contain it, plus how many shapes
// carry the eye and turning-point roles.
struct MarkCount
{
    std::map<QString, int> glyphs; // 多, 空, 针, 突, ★, ≡
    int eyes = 0;
    int turningPoints = 0;
};

// Only primitives on the chart canvas count, and a text holding several glyphs adds one to each of
// them.
void countMarks(const engine::ChartResult& result, MarkCount* count)
{
    for (const engine::Primitive& p : result.displayList) {
        if (p.canvas != engine::Canvas::Chart)
            continue;
        if (p.kind == engine::Primitive::Kind::Text) {
            for (const QString glyph : {"多", "空", "针", "突", "★", "≡"}) {
                if (p.text.contains(glyph))
                    ++count->glyphs[glyph];
            }
        }
        count->eyes += p.role == engine::ShapeRole::LongShortEye ? 1 : 0;
        count->turningPoints += p.role == engine::ShapeRole::TurningPoint ? 1 : 0;
    }
}

} // namespace

TEST(ServiceChartData, TheEngineReadsEveryReplyAndDrawsEveryKindOfMark)
{
    MarketData market;
    const QDateTime now(QDate(2026, 12, 11), QTime(16, 0));
    const MarketReplies replies(market);

    MarkCount fifteen;
    QDate date(2026, 11, 2);
    // Twelve trading days, advanced by the market's own rule, and every third variety keep the run
    // short while still sampling across varieties.
    for (int day = 0; day < 12; ++day, date = MarketData::nextTradingDate(date)) {
        for (int v = 0; v < protocol::VarietyCatalogue::kSize; v += 3) {
            const QJsonObject reply = replies.fifteenMinuteChart(v, date, now);
            ASSERT_EQ(reply.value("zt").toInt(), 0);
            const engine::ChartResult result =
                engine::RunChart(reply, engine::ChartKind::FifteenMinute, engine::AnalysisSettings{});
            ASSERT_FALSE(result.stoppedAtFault) << result.fault.toStdString();
            // Every reply must fill all 23 slot tables, analyse the series and yield a positive
            // scale.
            ASSERT_EQ(result.tablesFilled, 23);
            ASSERT_TRUE(result.seriesAnalysed);
            EXPECT_GT(result.state.scale, 0.0);
            countMarks(result, &fifteen);
        }
    }
    for (const char* glyph : {"多", "空", "针", "突", "★", "≡"})
        EXPECT_GT(fifteen.glyphs[QString::fromUtf8(glyph)], 0) << glyph;
    EXPECT_GT(fifteen.eyes, 0);
    EXPECT_GT(fifteen.turningPoints, 0);

    MarkCount days;
    for (int v = 0; v < protocol::VarietyCatalogue::kSize; ++v) {
        const engine::ChartResult result =
            engine::RunChart(replies.twentyThreeDayChart(v, now), engine::ChartKind::TwentyThreeDay,
                             engine::AnalysisSettings{});
        ASSERT_FALSE(result.stoppedAtFault) << result.fault.toStdString();
        ASSERT_EQ(result.tablesFilled, 23);
        // The last of the 23 day labels must be the now date, written as month and day.
        EXPECT_EQ(result.slotLabels[22], "12-11");
        countMarks(result, &days);
    }
    // Day charts need only one of the first two glyphs somewhere across all varieties, not every
    // kind of mark.
    EXPECT_GT(days.glyphs[QStringLiteral("多")] + days.glyphs[QStringLiteral("空")], 0);
}
