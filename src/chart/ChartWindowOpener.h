#pragma once

#include "features/ChartOpening.h"

#include <QDate>
#include <QString>

class QMdiArea;

namespace orvandel::session {
class Session;
}

namespace orvandel::chart {

class ChartWindow;

// The first chart window of the frame, topmost first, of the variety `varietyCode`; it is
// brought to the front of the frame. nullptr when there is none.
ChartWindow* FindChartWindow(QMdiArea* frame, const QString& varietyCode);

// Activates the variety's open window untouched, or creates one and sets its date as `mode` says.
ChartWindow* OpenChartWindow(QMdiArea* frame, session::Session& session, const QString& varietyName,
                             const QString& varietyCode,
                             const features::ChartDateMode& mode = features::ChartDateMode::none());

} // namespace orvandel::chart
