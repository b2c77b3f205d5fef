#include "chart/ChartWindowOpener.h"

#include "chart/ChartWindow.h"
#include "chart/Logging.h"
#include "protocol/TradingCalendar.h"

#include <QMdiArea>

namespace orvandel::chart {

ChartWindow* FindChartWindow(QMdiArea* frame, const QString& varietyCode)
{
    if (!frame)
        return nullptr;
    const QList<QMdiSubWindow*> windows = frame->subWindowList(QMdiArea::StackingOrder);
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
                             const QString& varietyCode, const ChartDateMode& mode)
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
    if (mode.kind == ChartDateMode::Kind::None)
        window->resize(ChartWindow::kDesignedWidth, 800);
    if (frame) {
        frame->addSubWindow(window);
        const QSize area = frame->viewport()->size();
        window->move(std::max(0, (area.width() - window->width()) / 2),
                     std::max(0, (area.height() - window->height()) / 2));
    }
    window->show();
    if (frame)
        frame->setActiveSubWindow(window);

    switch (mode.kind) {
    case ChartDateMode::Kind::None:
        break;
    case ChartDateMode::Kind::GivenDate:
        window->setDate(mode.date);
        window->query();
        break;
    case ChartDateMode::Kind::SignalTime:
        window->setDate(protocol::SignalTradingDate(mode.date, mode.timeOfDay));
        window->query();
        break;
    }
    return window;
}

} // namespace orvandel::chart
