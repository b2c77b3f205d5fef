/*
 * Finds or opens the chart window of a variety inside an MDI frame. OpenChartWindow first asks
 * FindChartWindow for a window with the same code and, if there is one, restores and activates it
 * with its date left alone. Otherwise it builds a new window, centres it in the viewport and shows
 * it, and only then sets the date and queries when the mode asks for it. A null frame is allowed:
 * the window is then shown on its own.
 */
#include "chart/ChartWindowOpener.h"

#include "chart/ChartWindow.h"
#include "chart/Logging.h"

#include <QMdiArea>

namespace orvandel::chart {

ChartWindow* FindChartWindow(QMdiArea* frame, const QString& varietyCode)
{
    if (!frame)
        return nullptr;
    const QList<QMdiSubWindow*> windows = frame->subWindowList(QMdiArea::StackingOrder);
    // Walks the stacking order backwards, so the topmost window of the variety wins when more than
    // one matches.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        auto* window = qobject_cast<ChartWindow*>(*it);
        if (window && window->varietyCode() == varietyCode) {
            window->raise();
            return window;
        }
    }
    return nullptr;
}

ChartWindow* OpenChartWindow(QMdiArea* frame, session::Session& session, const QString& varietyName,
                             const QString& varietyCode, const features::ChartDateMode& mode)
{
    if (ChartWindow* open = FindChartWindow(frame, varietyCode)) {
        if (open->isMinimized())
            open->showNormal();
        frame->setActiveSubWindow(open);
        open->raise();
        return open;
    }

    auto* window = new ChartWindow(session);
    window->setVariety(varietyName, varietyCode);
    qCInfo(lcChart).noquote() << "chart window of" << varietyCode << "opened";
    // A window that does not query at once keeps the designed width but is 800 pixels tall instead
    // of the designed 784.
    if (!mode.queries())
        window->resize(ChartWindow::kDesignedWidth, 800);
    if (frame) {
        frame->addSubWindow(window);
        const QSize area = frame->viewport()->size();
        // Clamped at 0, so a window larger than the viewport starts at its top-left corner rather
        // than off the visible area.
        window->move(std::max(0, (area.width() - window->width()) / 2),
                     std::max(0, (area.height() - window->height()) / 2));
    }
    window->show();
    if (frame)
        frame->setActiveSubWindow(window);

    if (mode.queries()) {
        window->setDate(mode.chartDate());
        window->query();
    }
    return window;
}

} // namespace orvandel::chart
