/*
 * Scales nets and volumes to pixel rows against the chart's ranges.
 */
#include "engine/drawing/ChartGeometry.h"

#include "engine/Numeric.h"

namespace orvandel::engine {

int ChartGeometry::netY(std::int64_t net) const
{
    // A net equal to netRange lands at y 0, and minus netRange at y 200.
    return Wrap32(std::int64_t{ChartMidY} -
                  RoundToInt(static_cast<double>(net) / static_cast<double>(netRange_) * 100.0));
}

int ChartGeometry::volumeTop(std::int32_t volume) const
{
    return Wrap32(std::int64_t{VolumeBarBase} -
                  RoundToInt(static_cast<double>(volume) / static_cast<double>(volumeRange_) * 30.0));
}

} // namespace orvandel::engine
