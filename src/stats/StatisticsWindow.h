#pragma once

#include "protocol/Wire.h"
#include "session/BusyWindow.h"
#include "stats/GridView.h"

#include <QHash>
#include <QMdiSubWindow>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace orvandel::session {
class FreshnessLabel;
class Session;
}

namespace orvandel::stats {

class SignalReviewTab;

// The statistics window: net-volume rankings of all varieties for a day and of one variety over
// its last trading days, the service's long/short, turning-point, needle and breakout records,
// the day's long and short signals side by side, and how the day's signals did. Each tab queries
// the service by its buttons and fills its grid; a variety name in a grid opens that variety's
// chart window.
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

private:
    QWidget* buildDailyRankingTab();
    QWidget* buildVarietyDaysTab();
    QWidget* newRankingPage(QWidget* top, GridView* grid, const char* hintName);
    QWidget* newHintBar(QWidget* page, const GridView* grid, const char* labelName, const QString& hint);
    QWidget* buildRecordTab(const char* pickerName, GridView* grid, const char* dateButtonName,
                            const char* latestButtonName, protocol::RequestCode code,
                            bool (*fill)(GridModel&, const QJsonValue&), const char* hint);
    QWidget* buildMergedTab();
    QWidget* buildReviewTab();

    void queryDailyRanking();
    void queryVarietyDays();
    void queryRecords(GridView* grid, protocol::RequestCode code, const QString& date,
                      bool (*fill)(GridModel&, const QJsonValue&));
    void queryMergedSignals();
    void emptyGrid(GridView* view);
    void exportDailyRanking();
    void exportVarietyDays();

    void sortDailyRanking(int column);
    void openFromDailyRanking(int row, int column);
    void openFromRecord(const GridView* grid, int row, int column);
    bool heldByReview(const GridView* grid);
    void restoreHints();

    session::Session& session_;
    // One query at a time; an export waits for the grid it would write to be filled.
    session::BusyWindow busy_{this};
    QTabWidget* pages_ = nullptr;
    QDateEdit* dailyDate_ = nullptr;  // dtp1
    QComboBox* varieties_ = nullptr;  // cbb_kindlist
    QDateEdit* mergedDate_ = nullptr; // dtp6
    GridView* dailyGrid_ = nullptr;
    GridView* varietyGrid_ = nullptr;
    GridView* longGrid_ = nullptr;
    GridView* shortGrid_ = nullptr;
    // Each grid's data flag, in its tab's hint bar; the merged lists share one.
    QHash<const GridView*, session::FreshnessLabel*> dataTimes_;
    // Each grid's hint line with the text it shows when it tells nothing else.
    struct HintLine
    {
        QLabel* label;
        QString text;
    };
    QHash<const GridView*, HintLine> hintLines_;
    SignalReviewTab* review_ = nullptr;
};

// The header captions of each grid.
QStringList CaptionsOf(GridKind kind);

// A captioned box of a tab's page holding one grid, its header captions set.
QGroupBox* NewGridBox(QWidget* parent, const char* boxName, const char* caption, GridView* grid);

} // namespace orvandel::stats
