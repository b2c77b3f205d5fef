#pragma once

#include "engine/drawing/ChartEngine.h"

#include <QDate>
#include <QList>
#include <QMdiSubWindow>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace orvandel::features {
class ChartFeed;
}
namespace orvandel::session {
class FreshnessLabel;
class Session;
} // namespace orvandel::session

namespace orvandel::chart {

class ChartSection;

// The chart window of one variety: a date, a query button, the two charts with their value
// strips and count tables, and a one-line summary of the day. At most one per variety lives
// in the main window's frame; closing it frees it.
class ChartWindow : public QMdiSubWindow
{
    Q_OBJECT

public:
    static constexpr int kDesignedWidth = 1086;
    static constexpr int kDesignedHeight = 784;
    static constexpr int kTopBarHeight = 41;

    explicit ChartWindow(session::Session& session, QWidget* parent = nullptr);
    ~ChartWindow() override;

    // The variety the window shows; its caption is the name and the product's line.
    void setVariety(const QString& name, const QString& code);
    const QString& varietyName() const { return varietyName_; }
    const QString& varietyCode() const { return varietyCode_; }

    // The date in the picker.
    void setDate(const QDate& date);
    QDate date() const;

    // Queries the date in the picker: both charts, their tables and the day's summary.
    void query();

    // What the window shows: its charts' requests, refresh and rest.
    features::ChartFeed& feed() const { return *feed_; }

    // The clock in the top bar shows the time, and the data flag reads its age again: the window's
    // clock timer calls it every two seconds, and a test instead of waiting.
    void showClock();

    // A line of text handed over by another program; appended to the hidden batch list.
    void receiveCopyData(const QByteArray& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildTopBar(QWidget* parent);
    void layoutContent();
    void fitContentWidth();
    void connectFeed();
    void resetCharts();
    void hideHoverMarks();
    void showDaySummary();
    void showChart(engine::ChartKind kind, const engine::ChartResult& result, bool replacing);
    void showCooldown(int secondsLeft);

    void onAutoRefreshToggled();
    void rereadDataFlag();
    void onHideTablesToggled();
    void onDayChosen(int slot);
    void queryBatch();

    QString varietyName_;
    QString varietyCode_;
    features::ChartFeed* feed_ = nullptr;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* legend_ = nullptr;
    ChartSection* fifteenMinuteSection_ = nullptr;
    ChartSection* dayChartSection_ = nullptr; // the last 23 trading days
    QDateEdit* datePicker_ = nullptr;
    QPushButton* queryButton_ = nullptr;
    QCheckBox* autoRefreshBox_ = nullptr;
    QLabel* refreshCountdown_ = nullptr;
    QCheckBox* hideTablesBox_ = nullptr;
    QLabel* clock_ = nullptr;
    // When the charts on show were fetched; red when a refresh failed or none came for too long.
    session::FreshnessLabel* dataTime_ = nullptr;
    QPlainTextEdit* batchList_ = nullptr;
    QLabel* changeSummary_ = nullptr;
    QLabel* valueSummary_ = nullptr;
    QTimer* clockTimer_ = nullptr;
};

} // namespace orvandel::chart
