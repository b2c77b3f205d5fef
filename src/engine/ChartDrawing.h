#pragma once

#include <cstdint>

namespace orvandel::engine {

class ChartRun;

// A point carried from one slot to the next while a net line is walked.
struct NetLinePoint
{
    int x = 0;
    int y = 100;
};

// What the band and average lines remember between slots.
struct BandLineState
{
    int previousX = 0;
    int upperY = 0;
    int meanY = 0;
    int lowerY = 0;
    int averageY = 0;
};

void DrawZeroLine(ChartRun& run);

// One slot of the main-force net line, with the slot's volume bar and labels.
void DrawMainNetSlot(ChartRun& run, int slot, NetLinePoint& remembered);

// One slot of the retail net line.
void DrawRetailNetSlot(ChartRun& run, int slot, NetLinePoint& remembered);

// The candle of a slot with its divergence fill, LongShortEye and VolumeDot.
void DrawCandle(ChartRun& run, int slot);

// Body or wick of a candle, from (x1, y1) to (x2, y2); a wick when x1 equals x2.
void CandleSegment(ChartRun& run, int x1, int y1, int x2, int y2, int direction, int slot);

// High, low and close labels; `marked` tells whether a 多 or 空 mark was drawn for the slot.
void DrawSlotLabels(ChartRun& run, int slot, bool marked);

// Extends the upper band, lower band and average line to a slot.
void DrawBandSegment(ChartRun& run, int slot, BandLineState& state);

// The prices at the top and bottom edges of the chart.
void DrawPriceLabels(ChartRun& run);

// Pixels per price unit: the larger of the rise and fall from the base (at least 1 % of the
// base) reaches 86 pixels from the zero line.
double ComputeVerticalScale(std::int32_t base, std::int32_t highestHigh, std::int32_t lowestLow);

} // namespace orvandel::engine
