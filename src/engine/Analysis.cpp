#include "engine/Analysis.h"

#include "engine/CommaText.h"
#include "engine/LongShortRules.h"
#include "engine/Numeric.h"
#include "engine/PatternRules.h"
#include "engine/SlotMeasures.h"
#include "protocol/AlertThresholds.h"

#include <QJsonValue>

#include <algorithm>

namespace orvandel::engine {

AnalysisSettings AnalysisSettings::ForFrequency(int frequency, bool longShortAlertsOn)
{
    AnalysisSettings s;
    const protocol::AlertThresholds thresholds = protocol::ThresholdsForFrequency(frequency);
    s.upperThreshold = thresholds.upper;
    s.lowerThreshold = thresholds.lower;
    s.longShortAlertsOn = longShortAlertsOn;
    return s;
}

double ComputeVerticalScale(std::int32_t base, std::int32_t highestHigh, std::int32_t lowestLow)
{
    constexpr double kPixelsToTheEdge = 86.0;
    constexpr double kLargestScale = 3.5;
    std::int64_t m = Trunc(base * 0.01);
    m = std::max({m, std::int64_t{highestHigh} - base, std::int64_t{base} - lowestLow});
    if (m <= 0)
        return 1.0;
    return std::min(kPixelsToTheEdge / static_cast<double>(m), kLargestScale);
}

namespace {

// A text member of the reply, or empty when it is absent or not text.
QString TextMember(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

std::int32_t IntegerOrZero(QStringView item)
{
    return ParseInt32(item).value_or(0);
}

// Which slots have a k entry of more than four characters: open, close, high and low.
using PricedSlots = std::array<bool, kSlotCount>;

void ReadPrices(const QString& entry, SlotRecord& slot)
{
    std::int32_t plain[4];
    QStringView rest;
    if (ReadPlainIntegers(entry, plain, 4, &rest)) {
        slot.open = plain[0];
        slot.close = plain[1];
        slot.high = plain[2];
        slot.low = plain[3];
        return;
    }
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
    slot.open = prices[0];
    slot.close = prices[1];
    slot.high = prices[2];
    slot.low = prices[3];
}

// The totals column of a table.
void SumRows(SubItemTable& table)
{
    for (int row = 0; row < kTableRows; ++row) {
        std::int64_t sum = 0;
        for (int column = 1; column <= kSlotCount; ++column)
            sum += table.value(row, column);
        table.value(row, kTotalColumn) = sum;
    }
}

// The volume references: from `div` ("typical volume,gap reference") when the reply has it,
// else from the chart's own slots.
void ReadReferences(ChartAnalysis& a, const QString& div)
{
    ChartReferences& r = a.references;
    if (!div.isEmpty()) {
        const CommaItems items(div);
        if (items.size() < 2)
            throw ReplyFault("div has fewer than two items");
        r.typicalVolume = IntegerOrZero(items[0]);
        r.volumeRange = RoundToInt(r.typicalVolume * 2.5);
        r.typicalGap = Wrap32(std::int64_t{IntegerOrZero(items[1])} * 80);
    } else {
        r.typicalVolume = a.table.TypicalVolume();
        r.typicalGap = a.table.TypicalGap();
        r.volumeRange = std::max<std::int64_t>(1000, 2 * std::int64_t{r.typicalVolume});
    }
    r.extremeGap = a.table.extremeGap();
    r.extremeVolume = a.table.extremeVolume();
}

// The references into every slot, the ranges, and the prices of the slots that have them.
// Returns the base: the first open of a slot with a high.
std::int32_t ReadSlots(ChartAnalysis& a, const QJsonValue& k, PricedSlots& priced)
{
    const bool kPresent = k.isObject();
    const QJsonObject kObject = k.toObject();
    const SlotMembers members = FindSlotMembers(kObject);
    ChartReferences& r = a.references;
    std::int32_t base = 0;
    // The fifteen-minute chart's average runs over the whole day so far: kept up slot by slot
    // rather than summed anew for every slot. The day chart's covers five days only.
    const bool wholeDay = a.kind() == ChartKind::FifteenMinute;
    WeightedMidPrice daySoFar;
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotRecord& slot = a.table[n];
        slot.typicalVolume = r.typicalVolume;
        slot.typicalGap = r.typicalGap;
        r.netRange =
            std::max({r.netRange, Abs64(std::int64_t{slot.mainNet}), Abs64(std::int64_t{slot.retailNet})});
        r.volumeRange = std::max(r.volumeRange, Abs64(std::int64_t{slot.mainVolume}));
        r.largestVolume = std::max(r.largestVolume, Abs64(std::int64_t{slot.mainVolume}));
        if (!kPresent)
            throw ReplyFault("the reply has no k");
        // Each entry is parsed and dropped before the next is read.
        const QString entry = MemberText(kObject, members[static_cast<std::size_t>(n - 1)]);
        const bool hasPrices = entry.size() > 4;
        priced[static_cast<std::size_t>(n - 1)] = hasPrices;
        if (hasPrices)
            ReadPrices(entry, slot);
        if (wholeDay)
            daySoFar.add(slot);
        if (!hasPrices)
            continue;
        if (slot.close > 0)
            r.lastClose = slot.close;
        if (slot.high != 0) {
            slot.averagePrice = wholeDay ? daySoFar.mean() : a.table.WeightedAveragePrice(n, a.kind());
            if (base == 0 && slot.open != 0)
                base = slot.open;
            if (r.lowestLow == 0 && slot.low != 0)
                r.lowestLow = slot.low;
            r.highestHigh = std::max(r.highestHigh, slot.high);
            if (slot.low < r.lowestLow)
                r.lowestLow = slot.low;
        }
    }
    return base;
}

// `b` holds closes before the chart's first slot. A short seed (ten at most) sits at the end of
// the window, and the chart's own closes fill the empty entries first.
void SeedBandWindow(BandWindow& window, const QString& b)
{
    window.clear();
    if (b.isEmpty())
        return;
    const CommaItems items(b);
    const int n = static_cast<int>(items.size());
    if (n <= 10) {
        for (int j = 1; j <= n; ++j)
            window[kSlotCount - n + j] = IntegerOrZero(items[j - 1]);
    } else {
        for (int j = 1; j <= std::min(n, kSlotCount); ++j)
            window[j] = IntegerOrZero(items[j - 1]);
    }
}

// The band of every slot with prices. With a seed, a slot's mean is taken before its own close
// joins the window, the spread after; without one, the close goes in first.
void ComputeBands(ChartAnalysis& a, bool seeded, const PricedSlots& priced)
{
    BandWindow& window = a.bandWindow;
    int windowPosition = 1;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (!priced[static_cast<std::size_t>(n - 1)])
            continue;
        SlotRecord& slot = a.table[n];
        std::int32_t mean;
        if (seeded) {
            mean = window.BandStatistics(1);
            if (slot.close > 0 && windowPosition <= kSlotCount) {
                window[windowPosition] = slot.close;
                ++windowPosition;
            }
        } else {
            window[n] = slot.close;
            mean = window.BandStatistics(1);
        }
        // The upper and the lower band share one σ.
        const std::int64_t spread = 2 * std::int64_t{window.BandSigma(mean)};
        slot.bandMean = mean;
        slot.upperBand = Wrap32(mean + spread);
        slot.lowerBand = Wrap32(mean - spread);
    }
}

// Everything decided for one slot with prices, in the order the decisions depend on each other:
// the eye and the blended value first, the long/short direction (which reads the slot before's),
// then the pattern marks.
void AnalyseSlot(ChartAnalysis& a, const AnalysisSettings& settings, int n)
{
    const SlotRecord& slot = a.table[n];
    SlotAnalysis& out = a.slot(n);
    out = {};
    out.analysed = true;
    out.eye = DecideEye(slot, n);
    if (out.eye > 0)
        out.marks.add(Mark::LongEye);
    else if (out.eye < 0)
        out.marks.add(Mark::ShortEye);
    if (HasHeavyVolume(slot))
        out.marks.add(Mark::HeavyVolume);
    out.levels = ComputeBandLevels(slot.bandMean, slot.upperBand, slot.lowerBand, a.kind());
    out.skew = ShadowSkew(slot);
    out.blendedValue = BlendedLongShortValue(slot, out.levels, out.skew);

    const SlotMeasures y = MeasureSlot(a, settings, n);
    const LongShortDecision longShort = DecideLongShort(a.kind(), y, slot);
    out.signal = longShort.signal;
    out.diverging = y.dv;
    for (const Mark m : {Mark::Long, Mark::Short}) {
        if (longShort.marks.has(m))
            out.marks.add(m);
    }
    const MarkSet patterns = DecidePatternMarks(a.kind(), y, a.table);
    for (const Mark m :
         {Mark::NeedleTop, Mark::NeedleBottom, Mark::BreakoutUp, Mark::BreakoutDown, Mark::TurningBottom,
          Mark::TurningTop, Mark::StarLong, Mark::StarShort, Mark::Balance}) {
        if (patterns.has(m))
            out.marks.add(m);
    }
}

void AnalyseSeries(ChartAnalysis& a, const AnalysisSettings& settings, const QJsonObject& reply)
{
    const QJsonValue k = reply.value(QLatin1String("k"));
    const QString b = TextMember(reply, QLatin1String("b"));
    // The day chart has no volume references; its typical volume comes from its own slots.
    const QString div =
        a.kind() == ChartKind::TwentyThreeDay ? QString() : TextMember(reply, QLatin1String("div"));

    ReadReferences(a, div);
    PricedSlots priced{};
    const std::int32_t base = ReadSlots(a, k, priced);

    const ChartReferences& r = a.references;
    a.state.scale = ComputeVerticalScale(base, r.highestHigh, r.lowestLow);
    a.state.base = base;
    a.state.volumeRatio = r.typicalVolume != 0 ? static_cast<double>(r.largestVolume) / r.typicalVolume : 0.0;
    if (r.lastClose > 0 && base > 0)
        a.state.change = PercentChange(base, r.lastClose);

    for (int n = 1; n <= kSlotCount; ++n) {
        SlotRecord& slot = a.table[n];
        if (slot.mainVolume > 0)
            slot.volumeRatio =
                r.typicalVolume != 0 ? static_cast<double>(slot.mainVolume) / r.typicalVolume : 0.0;
    }
    SumRows(a.mainTable);
    SumRows(a.retailTable);

    SeedBandWindow(a.bandWindow, b);
    ComputeBands(a, !b.isEmpty(), priced);
    for (int n = 1; n <= kSlotCount; ++n) {
        if (priced[static_cast<std::size_t>(n - 1)])
            AnalyseSlot(a, settings, n);
    }
}

} // namespace

ChartAnalysis AnalyseChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings,
                           const ChartState& previous)
{
    ChartAnalysis a;
    a.state = previous;
    a.state.kind = kind;
    a.mainTable = SubItemTable::Reset(kind);
    a.retailTable = SubItemTable::Reset(kind);
    a.slotLabels = a.mainTable.captions;

    SubItemProgress progress;
    try {
        FillSubItemTables(reply.value(QLatin1String("d")).toObject(), a.mainTable, a.retailTable,
                          a.slotLabels, a.table, kind, progress);
        a.seriesAnalysed = true;
        AnalyseSeries(a, settings, reply);
    } catch (const ReplyFault& fault) {
        a.stoppedAtFault = true;
        a.fault = QString::fromUtf8(fault.what());
    }
    a.tablesFilled = progress.completed;
    a.mainColumnsFilled = progress.mainColumns;
    return a;
}

} // namespace orvandel::engine
