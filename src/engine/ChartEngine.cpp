/*
 * Turns one chart reply into a ChartResult. RunChart resets both sub-item tables, fills them from
 * the reply's d member, then hands over to RunSeries, which reads the references, the k prices and
 * the b band seed. A first pass over every slot gathers the ranges, the base and the extreme
 * prices, so the vertical scale is known before anything is drawn. Then come the zero line, the
 * two net lines drawn while the tables are totalled, and a second pass of candles, marks and band
 * lines. Every pass shares one ChartRun, and a ReplyFault ends the run but keeps what was already
 * produced.
 */
#include "engine/ChartEngine.h"

#include "engine/ChartDrawing.h"
#include "engine/ChartRun.h"
#include "engine/CommaText.h"
#include "engine/LongShortMarks.h"
#include "engine/Numeric.h"
#include "engine/PatternMarks.h"
#include "engine/ValueStrip.h"

#include <QJsonValue>

#include <algorithm>
#include <cstdlib>

namespace orvandel::engine {

// Each step of frequency below 3 widens both thresholds by 5: frequency 1 gives 75 and 25,
// frequency 3 gives 65 and 35, frequency 4 gives 60 and 40.
AnalysisSettings AnalysisSettings::ForFrequency(int frequency, bool longShortAlertsOn)
{
    AnalysisSettings s;
    s.upperThreshold = 65.0 + 5.0 * (3 - frequency);
    s.lowerThreshold = 35.0 - 5.0 * (3 - frequency);
    s.longShortAlertsOn = longShortAlertsOn;
    return s;
}

namespace {

// A text member of the reply, or empty when it is absent or not text.
QString TextMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// A missing or unreadable item counts as zero and the run goes on, unlike the prices in
// ReadPrices, which throw.
std::int32_t IntegerOrZero(QStringView item)
{
    return ParseInt32(item).value_or(0);
}

// Splits a k entry of more than four characters into open, close, high and low.
void ReadPrices(const QString& entry, SlotRecord& slot)
{
    // Items after the fourth are ignored; a price that is not a 32-bit integer ends the whole run
    // through RunChart's catch.
    const CommaItems items(entry);
    if (items.size() < 4)
        throw ReplyFault("a k entry has fewer than four prices");
    std::int32_t prices[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = ParseInt32(items[i]);
        if (!value)
            throw ReplyFault("a k price is not an integer");
        prices[i] = *value;
    }
    // The entry's order is open, close, high, low.
    slot.open = prices[0];
    slot.close = prices[1];
    slot.high = prices[2];
    slot.low = prices[3];
}

// Sums the five rows of a table into their totals and, while the 净量 row is summed, lets
// `drawSlot` draw each slot.
template <typename DrawSlot> void TablePass(SubItemTable& table, DrawSlot drawSlot)
{
    // Column 0 is not summed; columns 1 to kSlotCount are the slots and their sum goes to
    // kTotalColumn. Drawing happens only while the last row is summed, so each slot is drawn once
    // per table, with the other rows' totals already written.
    for (int row = 0; row < kTableRows; ++row) {
        std::int64_t sum = 0;
        for (int column = 1; column <= kSlotCount; ++column) {
            sum += table.value(row, column);
            if (row == kTableRows - 1)
                drawSlot(column);
        }
        table.value(row, kTotalColumn) = sum;
    }
}

// The window is cleared on every run, so the seed never mixes with an earlier reply. With
// kSlotCount 23, a seed of 5 items fills entries 19 to 23; a seed of 12 fills entries 1 to 12.
// Items past kSlotCount are dropped.
void SeedBandWindow(ChartRun& run, const QString& b)
{
    BandWindow& window = run.out.bandWindow;
    window.clear();
    if (b.isEmpty())
        return;
    const CommaItems items(b);
    const int n = static_cast<int>(items.size());
    if (n <= 10) {
        // A short seed sits at the end; the reply's closes fill the empty entries first.
        for (int j = 1; j <= n; ++j)
            window[kSlotCount - n + j] = IntegerOrZero(items[j - 1]);
    } else {
        for (int j = 1; j <= std::min(n, kSlotCount); ++j)
            window[j] = IntegerOrZero(items[j - 1]);
    }
}

// Candle, blended value, marks and labels of one slot that has a k entry.
void PerSlotStep(ChartRun& run, int n)
{
    // Both directions start at 0, so only the rules below can set them for this slot. The candle
    // and the value strip run first because ComputeSlotSymbols reads what they leave, such as
    // run.shapes. The labels come after the marks so they know whether a mark was drawn.
    SlotRecord& slot = run.table()[n];
    slot.SignalDirection = 0;
    slot.EyeDirection = 0;
    run.fontColour = colour::black;
    run.plainText(Canvas::Chart, n, run.baseLabel, kBaseLabelX, 92);
    DrawCandle(run, n);
    RunValueStrip(run, n);
    const SlotSymbols symbols = ComputeSlotSymbols(run, n);
    const bool marked = RunLongShortMarks(run, symbols);
    DrawSlotLabels(run, n, marked);
    RunPatternMarks(run, symbols);
    run.fontColour = colour::black;
}

void RunSeries(ChartRun& run, const QJsonObject& reply)
{
    ChartResult& out = run.out;
    SlotTable& table = out.table;
    const ChartKind kind = out.state.kind;

    const QJsonValue kValue = reply.value(QStringLiteral("k"));
    const bool kPresent = kValue.isObject();
    const QJsonObject k = kValue.toObject();
    const QString b = TextMember(reply, QStringLiteral("b"));
    // The day chart has no volume references; its typical volume comes from its own slots.
    const QString div = kind == ChartKind::TwentyThreeDay ? QString() : TextMember(reply, QStringLiteral("div"));

    // 1. References.
    if (!div.isEmpty()) {
        // For example, div "1200,15" gives a typical volume of 1200, a volume range of 3000 and a
        // typical gap of 1200.
        const CommaItems items(div);
        if (items.size() < 2)
            throw ReplyFault("div has fewer than two items");
        run.typicalVolume = IntegerOrZero(items[0]);
        run.volumeRange = RoundToInt(run.typicalVolume * 2.5);
        run.typicalGap = Wrap32(std::int64_t{IntegerOrZero(items[1])} * 80);
    } else {
        run.typicalVolume = table.TypicalVolume();
        run.typicalGap = table.TypicalGap();
        run.volumeRange = std::max<std::int64_t>(1000, 2 * std::int64_t{run.typicalVolume});
    }
    run.base = 0;
    run.extremeGap = table.extremeGap();
    run.extremeVolume = table.extremeVolume();

    // 2. First pass: references into every slot, ranges, prices and the base.
    std::array<QString, kSlotCount> entries;
    SlotTexts(k, entries);
    // A reply without k stops at slot 1, after that slot's references and ranges are written.
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotRecord& slot = table[n];
        slot.typicalVolume = run.typicalVolume;
        slot.typicalGap = run.typicalGap;
        run.netRange =
            std::max({run.netRange, Abs64(std::int64_t{slot.mainNet}), Abs64(std::int64_t{slot.retailNet})});
        run.volumeRange = std::max(run.volumeRange, Abs64(std::int64_t{slot.mainVolume}));
        run.largestVolume = std::max(run.largestVolume, Abs64(std::int64_t{slot.mainVolume}));
        if (!kPresent)
            throw ReplyFault("the reply has no k");
        const QString& entry = entries[static_cast<std::size_t>(n - 1)];
        // An entry of four characters or fewer counts as an empty slot: it adds to the ranges but
        // has no prices.
        if (entry.size() <= 4)
            continue;
        ReadPrices(entry, slot);
        // The last positive close wins. The change in the state is updated only when a positive
        // close and a positive base exist; otherwise the previous change stays.
        if (slot.close > 0)
            run.lastClose = slot.close;
        if (slot.high != 0) {
            slot.averagePrice = table.WeightedAveragePrice(n, kind);
            // The base is the open of the first slot with a nonzero high and open. A zero
            // lowestLow means unset, so the first nonzero low seeds it before the minimum is
            // taken.
            if (run.base == 0 && slot.open != 0)
                run.base = slot.open;
            if (run.lowestLow == 0 && slot.low != 0)
                run.lowestLow = slot.low;
            run.highestHigh = std::max(run.highestHigh, slot.high);
            if (slot.low < run.lowestLow)
                run.lowestLow = slot.low;
        }
    }

    // 3. Chart state.
    out.state.scale = ComputeVerticalScale(run.base, run.highestHigh, run.lowestLow);
    out.state.base = run.base;
    // The ratio of the largest main volume to the typical volume, or 0 when no typical volume is
    // known.
    out.state.volumeRatio =
        run.typicalVolume != 0 ? static_cast<double>(run.largestVolume) / run.typicalVolume : 0.0;
    if (run.lastClose > 0 && run.base > 0)
        out.state.change = PercentChange(run.base, run.lastClose);

    run.baseLabel = kOpenPrefix + QString::number(run.base);

    // 4. - 6. Zero line, net lines with the volume bars, table totals.
    DrawZeroLine(run);
    NetLinePoint mainPoint;
    TablePass(out.mainTable, [&](int n) { DrawMainNetSlot(run, n, mainPoint); });
    NetLinePoint retailPoint;
    TablePass(out.retailTable, [&](int n) { DrawRetailNetSlot(run, n, retailPoint); });

    // 7. Band window seed.
    SeedBandWindow(run, b);

    // 8. Drawing pass.
    BandLineState bandLines;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (entries[static_cast<std::size_t>(n - 1)].size() > 4) {
            SlotRecord& slot = table[n];
            BandWindow& window = out.bandWindow;
            std::int32_t mean;
            // With a seed, closes go in at windowPosition, which starts at 1. Without one, slot
            // n's own close goes to window[n] before the mean is taken, so it counts in its own
            // mean.
            if (!b.isEmpty()) {
                // The mean is taken before the slot's own close joins the window, the spread after.
                mean = window.BandStatistics(1);
                // windowPosition stops at kSlotCount, so the window stays in bounds and later
                // closes are not added.
                if (slot.close > 0 && run.windowPosition <= kSlotCount) {
                    window[run.windowPosition] = slot.close;
                    ++run.windowPosition;
                }
            } else {
                window[n] = slot.close;
                mean = window.BandStatistics(1);
            }
            // Modes 2 and 3 of the band statistics share one σ.
            const std::int64_t spread = 2 * std::int64_t{window.BandSigma(mean)};
            // For example, a mean of 3500 and a σ of 20 give bands at 3540 and 3460.
            slot.bandMean = mean;
            slot.upperBand = Wrap32(mean + spread);
            slot.lowerBand = Wrap32(mean - spread);
            out.hasEntry[static_cast<std::size_t>(n - 1)] = true;
            PerSlotStep(run, n);
        }
        // The band lines are extended for every slot, including slots without a k entry.
        DrawBandSegment(run, n, bandLines);
    }

    // 9. Price labels.
    DrawPriceLabels(run);
}

} // namespace

// The previous state is copied and only its kind is replaced, so the scale, base and change carry
// over until RunSeries sets them.
ChartResult RunChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings,
                           const ChartState& previous)
{
    ChartResult out;
    out.state = previous;
    out.state.kind = kind;
    out.mainTable = SubItemTable::Reset(kind);
    out.retailTable = SubItemTable::Reset(kind);
    out.slotLabels = out.mainTable.captions;

    out.displayList.reserve(512);
    ChartRun run(out, settings);
    SubItemProgress progress;
    try {
        FillSubItemTables(reply.value(QStringLiteral("d")).toObject(), out.mainTable, out.retailTable,
                          out.slotLabels, out.table, kind, progress);
        // seriesRendered is set before RunSeries, so it stays true even when the series part stops
        // at a fault.
        out.seriesRendered = true;
        RunSeries(run, reply);
    } catch (const ReplyFault& fault) {
        out.stoppedAtFault = true;
        out.fault = QString::fromUtf8(fault.what());
    }
    // The progress counts are read after the catch, so a run stopped inside FillSubItemTables
    // still reports how far it got.
    out.tablesFilled = progress.completed;
    out.mainColumnsFilled = progress.mainColumns;
    return out;
}

// Starts from a fresh state whose only set member is the kind.
ChartResult RunChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings)
{
    ChartState state;
    state.kind = kind;
    return RunChart(reply, kind, settings, state);
}

} // namespace orvandel::engine
