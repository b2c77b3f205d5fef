#pragma once

#include <QString>

#include <functional>

class QMdiArea;

namespace orvandel::app {

// Where the main window's variety menus hand over: open (or bring forward) the chart window
// of a variety inside the main window's frame. The chart window module installs the opener;
// until one is installed a pick changes nothing.
using ChartWindowOpener = std::function<void(QMdiArea* frame, const QString& name, const QString& code)>;
void SetChartWindowOpener(ChartWindowOpener opener);

void OpenChartWindowFromMenu(QMdiArea* frame, const QString& name, const QString& code);

} // namespace orvandel::app
