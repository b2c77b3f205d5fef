#pragma once

#include "engine/drawing/DisplayList.h"

#include <QFont>
#include <QImage>

namespace orvandel::engine {

// The chart font at size 8, with faces that can show 多 空 开 针 突 ★ ≡ ←.
QFont ChartFont();

// A white 1032 × 200 chart image and a white 1020 × 30 volume image.
QImage BlankChartImage();
QImage BlankVolumeImage();

// Plays the primitives of one canvas onto an image, in order.
void PaintDisplayList(const DisplayList& list, Canvas canvas, QImage& image);

struct ChartImages
{
    QImage chart;
    QImage volume;
};

// Both images of a chart, painted from blank.
ChartImages PaintChart(const DisplayList& list);

} // namespace orvandel::engine
