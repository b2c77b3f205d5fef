#pragma once

#include "features/ChartOpening.h"
#include "session/BusyWindow.h"
#include "stats/StatisticsTab.h"

#include <QList>
#include <QMdiSubWindow>

class QTabWidget;

namespace orvandel::session {
class Session;
}

namespace orvandel::stats {

class SignalReviewTab;

// The statistics window: net-volume rankings of all varieties for a day and of one variety over
// its last trading days, the service's long/short, turning-point, needle and breakout records,
// the day's long and short signals side by side, and how the day's signals did. Each tab is a
// widget of its own that queries the service by its buttons and fills its grids; a variety name
// in a grid asks for that variety's chart window by chartWanted, which the window that owns the
// chart windows fulfils.
// At most one lives in the main window's frame; closing it frees it.
class StatisticsWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    static constexpr int kWidth = 765;
    static constexpr int kHeight = 941;

    explicit StatisticsWindow(session::Session& session, QWidget* parent = nullptr);

    // "期货主连 主力与散户净量统计 数据由-Orvandel <home page>-提供".
    static QString Caption();

signals:
    void chartWanted(const features::ChartOpening& opening);

private:
    void addTab(StatisticsTab* tab, const QString& caption);
    void restoreHints();

    // One query at a time; an export waits for the grid it would write to be filled.
    session::BusyWindow busy_{this};
    TabContext context_;
    QTabWidget* pages_ = nullptr;
    QList<StatisticsTab*> tabs_;
    SignalReviewTab* review_ = nullptr;
};

} // namespace orvandel::stats
