#pragma once

#include "stats/SignalReviewRun.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <vector>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace orvandel::session {
class FreshnessLabel;
}

namespace orvandel::stats {

class GridView;

// The signal review tab: a date, 查询 and 取消 with a progress bar, and three grids: every signal
// of the date with the moves after it, and the same summed up per kind and per variety. The
// grids show what the run has measured so far, also after a cancel.
class SignalReviewTab : public QObject
{
    Q_OBJECT

public:
    // Fills `top` with the tab's bar and builds the grids into a widget of `page`. The run holds
    // `busy`, the window's one request, while it goes.
    SignalReviewTab(session::Session& session, session::BusyWindow& busy, QWidget* top, QWidget* page);

    // The widget holding the three grids, for the page's middle.
    QWidget* grids() const { return grids_; }
    // The grid whose variety names open a chart window at the signal's time.
    GridView* signalGrid() const { return signalGrid_; }
    // The hint line under the grids: what the review measures, and how the last run went; and
    // the tab's data flag: when the last run ended, red when a list or a chart of it failed.
    void showStatusIn(QLabel* hintLine, session::FreshnessLabel* dataTime);
    static QString Hint();
    // The run, which holds the window's one request while it goes.
    const SignalReviewRun& run() const { return run_; }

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
    void showGroups(GridView* grid, const std::vector<ReviewGroup>& groups);
    void runFinished(SignalReviewRun::Outcome outcome);
    void showStatus(const QString& status);
    void sortBy(int gridIndex, int column);

    session::BusyWindow& busy_;
    SignalReviewRun run_;
    QDateEdit* date_ = nullptr;          // dtp7
    QPushButton* cancelButton_ = nullptr; // btn_fupan_cancel
    QProgressBar* progress_ = nullptr;    // fupan_progress
    QWidget* grids_ = nullptr;
    GridView* signalGrid_ = nullptr;   // gd_fupan
    GridView* kindGrid_ = nullptr;     // gd_fupan_kind
    GridView* varietyGrid_ = nullptr;  // gd_fupan_variety
    QLabel* hintLine_ = nullptr;       // lbl8
    session::FreshnessLabel* dataTime_ = nullptr;
    // The signal grid's rows in the run's order, and what each was written from.
    struct RowSource {
        ReviewedSignal::State state;
        bool runOver;
        bool operator==(const RowSource&) const = default;
    };
    QList<QStringList> signalRows_;
    std::vector<RowSource> signalRowsFrom_;
    // While it runs, the grids are written at most once per interval.
    static constexpr int kGridIntervalMs = 250;
    QTimer gridPause_;
    QElapsedTimer sinceGridsShown_; // invalid before the first time
    bool gridsBehind_ = false; // the run moved on since the grids were last written
    // The column each grid was last sorted by, or -1: a grid written anew keeps its order.
    std::array<int, 3> sortedBy_{-1, -1, -1};
};

} // namespace orvandel::stats
