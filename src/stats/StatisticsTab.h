#pragma once

#include "features/ChartOpening.h"
#include "protocol/Wire.h"
#include "stats/GridView.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QJsonObject;
class QLabel;

namespace orvandel::protocol {
class RequestEnvelope;
}
namespace orvandel::features {
class StatisticsFeed;
}
namespace orvandel::session {
class BusyWindow;
class FreshnessLabel;
class Session;
} // namespace orvandel::session

namespace orvandel::stats {

// What the tabs of the statistics window share: the session, the window's one request, and
// whether the signal review holds that request.
struct TabContext
{
    session::Session& session;
    session::BusyWindow& busy;
    std::function<bool()> reviewRunning;
};

// A tab of the statistics window: its bar on top (the tab's form), its grids in the middle, and
// the hint line with the data flag of its grids at the bottom. A variety name in its grids asks
// for that variety's chart by chartWanted.
class StatisticsTab : public QWidget
{
    Q_OBJECT

public:
    explicit StatisticsTab(TabContext& context);

    // The hint line shows its own hint again (after the review told it that it held the request).
    virtual void restoreHint();

signals:
    void chartWanted(const features::ChartOpening& opening);

protected:
    // The bar for the tab's form to fill.
    QWidget* topBar() const { return top_; }
    // The page: the top bar, `middle` with the height that is left, and the hint line named
    // `hintName` showing `hint`, with the data flag at its right end.
    void layOut(QWidget* middle, const char* hintName, const QString& hint);
    // Whether a query may start now. A review holds the window's one request for as long as it
    // runs, which can be minutes: a press meanwhile is answered in the hint line rather than
    // passing in silence.
    bool mayQuery();
    // A record's variety name (in a grid's link column) asks for its chart at the record's time.
    void openFromRecord(const GridView* grid, int row, int column);

    TabContext& context_;
    // The tab's requests; their outcome shows in the data flag.
    features::StatisticsFeed* feed_ = nullptr;
    QLabel* hintLine_ = nullptr;
    QString hint_;
    session::FreshnessLabel* dataTime_ = nullptr;

private:
    QWidget* top_;
};

// Before a query: the grid shows empty cells, and the rows of the reply will come in its order.
void EmptyGrid(GridView* view);

// A captioned box of a tab's page holding one grid.
QGroupBox* NewGridBox(QWidget* parent, const char* boxName, const char* caption, GridView* grid);

// The net-volume ranking of all varieties for a day; a name opens the variety's chart at that date.
class DailyRankingTab : public StatisticsTab
{
    Q_OBJECT

public:
    explicit DailyRankingTab(TabContext& context);

private:
    void query();
    // The request and its reply: the grid is filled from the reply.
    void requestRanking(const QDate& date);
    void exportGrid();
    void openChart(int row, int column);

    QDateEdit* date_ = nullptr; // dtp1
    GridView* grid_ = nullptr;  // grid
};

// The net-volume ranking of one variety over its last trading days.
class VarietyDaysTab : public StatisticsTab
{
    Q_OBJECT

public:
    explicit VarietyDaysTab(TabContext& context);

private:
    void query();
    // The request and its reply: the grid is filled from the reply.
    void requestDays(const QString& varietyCode);
    void exportGrid();

    QComboBox* varieties_ = nullptr; // cbb_kindlist
    GridView* grid_ = nullptr;       // grid2
};

// The service's records of one kind of signal (long/short, turning points, needles, breakouts):
// of a date, or the latest.
class RecordTab : public StatisticsTab
{
    Q_OBJECT

public:
    // `kind` is one of the four record grids.
    RecordTab(TabContext& context, GridKind kind);

    // The tab's caption in the window's tab bar.
    QString caption() const;

private:
    struct Design;
    static const Design& DesignOf(GridKind kind);

    void query(const QString& date);
    // The request and its reply: the grid is filled from the reply.
    void requestRecords(const QString& date);

    const Design& design_;
    GridView* grid_ = nullptr;
};

// The day's long and short signals side by side.
class MergedTab : public StatisticsTab
{
    Q_OBJECT

public:
    explicit MergedTab(TabContext& context);

private:
    void query();
    // The request and its reply: both lists are filled from the reply.
    void requestMerged(const QDate& date);

    QDateEdit* date_ = nullptr;     // dtp6
    GridView* longGrid_ = nullptr;  // gd_duo
    GridView* shortGrid_ = nullptr; // gd_kong
};

} // namespace orvandel::stats
