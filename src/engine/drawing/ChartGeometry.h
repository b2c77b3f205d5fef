#pragma once

#include "engine/Analysis.h"
#include "engine/Numeric.h"
#include "engine/drawing/Colours.h"

#include <cstdint>

namespace orvandel::engine {

// Where the values of one chart go on its images: slots across, prices around the base on the
// chart image, nets around the zero line, volumes up from the bottom of the volume image.
class ChartGeometry
{
public:
    explicit ChartGeometry(const ChartAnalysis& analysis)
        : state_(analysis.state), netRange_(analysis.references.netRange),
          volumeRange_(analysis.references.volumeRange)
    {
    }

    // x of slot n on both images.
    static int slotX(int n) { return kSlotStep * n; }
    // y of a price on the chart image: the base on the zero line, `scale` pixels a price unit.
    int priceY(std::int32_t price) const
    {
        const double offset = (static_cast<double>(price) - state_.base) * state_.scale;
        return Wrap32(std::int64_t{ChartMidY} - RoundToInt(offset));
    }
    // y of a net count: the largest net of the chart reaches 100 pixels from the zero line.
    int netY(std::int64_t net) const;
    // The top of a volume bar: the volume range fills the volume image's 30 pixels.
    int volumeTop(std::int32_t volume) const;

private:
    const ChartState& state_;
    std::int64_t netRange_;
    std::int64_t volumeRange_;
};

} // namespace orvandel::engine
