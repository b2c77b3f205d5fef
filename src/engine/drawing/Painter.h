#pragma once

#include "engine/drawing/DisplayList.h"

#include <QFont>
#include <QImage>

namespace orvandel::engine {

// The chart font at size 8, with faces that can show 多 空 开 针 突 ★ ≡ ←.
QFont ChartFont();

// A white 1032 × 200 chart image and a white 1020 × 30 volume image. The sizes are logical: at a
// device pixel ratio of 2 (a high-density screen) the image holds twice the pixels each way and
// says so with its devicePixelRatio, so that it still shows at its logical size.
QImage BlankChartImage(qreal ratio = 1);
QImage BlankVolumeImage(qreal ratio = 1);

// Plays the primitives of one canvas onto an image, in order, in the logical coordinates of the
// display list: the image's own device pixel ratio decides how many pixels each one gets.
void PaintDisplayList(const DisplayList& list, Canvas canvas, QImage& image);

struct ChartImages
{
    QImage chart;
    QImage volume;
};

// Both images of a chart, painted from blank at the device pixel ratio.
ChartImages PaintChart(const DisplayList& list, qreal ratio = 1);

} // namespace orvandel::engine
