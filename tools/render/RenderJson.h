#pragma once

#include "engine/drawing/ChartEngine.h"

#include <QByteArray>

namespace orvandel::render {

// The JSON object orvandel-render prints for a chart run: state, slots, value boxes, tables,
// captions, every text and every eye, volume dot and turning-point mark, in drawing order.
// Reals are written with 17 significant digits so that they read back exactly.
QByteArray RenderJson(const engine::ChartResult& result);

} // namespace orvandel::render
