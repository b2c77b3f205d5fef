#pragma once

#include "features/SignalReviewRun.h"
#include "stats/GridModel.h"
#include "stats/StatisticsTab.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <vector>

class QDateEdit;
class QProgressBar;
class QPushButton;

namespace orvandel::stats {

class GridView;

// The signal review tab: a date, 查询 and 取消 with a progress bar, and three grids: every signal
// of the date with the moves after it, and the same summed up per kind and per variety. The
// grids show what the run has measured so far, also after a cancel. A variety name in the
// signal grid asks for its chart at the signal's time. The hint line under the grids says what
// the review measures and how the last run went; the tab's data flag, when the last run ended,
// red when a list or a chart of it failed.
class SignalReviewTab : public StatisticsTab
{
    Q_OBJECT

public:
    // The run holds the window's one request while it goes.
    explicit SignalReviewTab(TabContext& context);

    static QString Hint();
    // The run, which holds the window's one request while it goes.
    const features::SignalReviewRun& run() const { return run_; }
    // The review writes its own hint line.
    void restoreHint() override {}

private:
    void query();
    void cancel();
    void exportSignals();
    void runProgressed();
    void showProgress();
    void catchUpGrids();
    void showGrids();
    void followSignals();
    void showSignals();
    void showGroups(GridView* grid, const std::vector<features::ReviewGroup>& groups);
    void runFinished(features::SignalReviewRun::Outcome outcome);
    void showStatus(const QString& status);
    void sortBy(int gridIndex, int column);

    features::SignalReviewRun run_;
    QDateEdit* date_ = nullptr;           // dtp7
    QPushButton* cancelButton_ = nullptr; // btn_fupan_cancel
    QProgressBar* progress_ = nullptr;    // fupan_progress
    GridView* signalGrid_ = nullptr;      // gd_fupan
    GridView* kindGrid_ = nullptr;        // gd_fupan_kind
    GridView* varietyGrid_ = nullptr;     // gd_fupan_variety
    // The signal grid's rows in the run's order, and what each was written from.
    struct RowSource
    {
        features::ReviewedSignal::State state;
        bool runOver;
        bool operator==(const RowSource&) const = default;
    };
    QList<GridRecord> signalRows_;
    std::vector<RowSource> signalRowsFrom_;
    // While it runs, the grids are written at most once per interval.
    static constexpr int kGridIntervalMs = 250;
    QTimer gridPause_;
    QElapsedTimer sinceGridsShown_; // invalid before the first time
    bool gridsBehind_ = false;      // the run moved on since the grids were last written
    // The column each grid was last sorted by, or -1: a grid written anew keeps its order.
    std::array<int, 3> sortedBy_{-1, -1, -1};
};

} // namespace orvandel::stats
