#pragma once

#include "StatisticsEnvironment.h"
#include "chart/ChartWindowOpener.h"

namespace orvandel::test {

// The statistics window's wishes for a chart fulfilled as the main window fulfils them: a chart
// window in the frame the statistics window lives in.
inline void OpenChartsAsTheAppDoes(StatisticsEnvironment& environment)
{
    QObject::connect(environment.window, &stats::StatisticsWindow::chartWanted, environment.window,
                     [&environment](const features::ChartOpening& opening) {
                         chart::OpenChartWindow(&environment.frame, environment.session, opening.varietyName,
                                                opening.varietyCode, opening.mode);
                     });
}

} // namespace orvandel::test
