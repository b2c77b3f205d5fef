#pragma once

#include "chart/ChartSection.h"

#include <QMdiSubWindow>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace orvandel::chart {

// The chart window of one variety: a date, a query button, the two charts with their value
// strips and count tables, and a one-line summary of the day. At most one per variety lives
// in the main window's frame; closing it frees it.
class ChartWindow : public QMdiSubWindow {
    Q_OBJECT

public:
    static constexpr int kDesignedWidth = 1086;
    static constexpr int kDesignedHeight = 784;
    static constexpr int kTopBarHeight = 41;

    explicit ChartWindow(QWidget* parent = nullptr);

    bool AutoRefresh = false;
    QString VarietyCode;
    QString VarietyName;

    ChartSection* section15() const { return pnl_table1; }
    ChartSection* section23() const { return pnl_table2; }

    QDateEdit* dtp1 = nullptr;
    QPushButton* btn_qry = nullptr;
    QCheckBox* chk_refresh = nullptr;
    QLabel* lbl_time = nullptr;
    QCheckBox* chk_hidetable = nullptr;
    QLabel* lbl_currtime = nullptr;
    QPushButton* btn_querybs = nullptr;
    QPlainTextEdit* mmo_bs = nullptr;
    QLabel* lbl_pingzhonghint = nullptr;
    QLabel* lbl_jiaoyihint = nullptr;
    QTimer* tmr_btn_jg = nullptr;
    QTimer* tmr_auto = nullptr;
    QTimer* tmr_currtime = nullptr;
    QScrollArea* scroller() const { return scroll_; }

    // The query of the date in the picker; other windows call it after setting the date.
    void btn_qryClick();
    void ResetCharts();
    void HideHoverMarks();

    void tmr_btn_jgTimer();
    void tmr_autoTimer();
    void tmr_currtimeTimer();
    void chk_refreshClick();
    void chk_hidetableClick();
    void btn_querybsClick();

    // A line of text handed over by another program; appended to the hidden batch list.
    void CopyDataReceived(const QByteArray& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildTopBar(QWidget* parent);
    QWidget* buildLegend(QWidget* parent);
    void layoutContent();

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    ChartSection* pnl_table1 = nullptr; // fifteen-minute chart
    ChartSection* pnl_table2 = nullptr; // 23-day chart
    int btnTag_ = 0;
    int autoTag_ = 0;
};

} // namespace orvandel::chart
