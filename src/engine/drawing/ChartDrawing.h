#pragma once

#include "engine/Analysis.h"
#include "engine/drawing/DisplayList.h"

namespace orvandel::engine {

// Draws a complete analysis: both images as one display list, in the order the painter plays
// it (later primitives cover earlier ones). Only reads the analysis; `settings` say whether the
// 多 and 空 glyphs are shown.
DisplayList DrawChart(const ChartAnalysis& analysis, const AnalysisSettings& settings);

} // namespace orvandel::engine
