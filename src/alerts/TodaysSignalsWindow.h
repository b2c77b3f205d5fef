#pragma once

#include "features/SignalFeed.h"

#include <QWidget>

class QLabel;
class QTableView;

namespace orvandel::features {
class TodaysSignals;
}

namespace orvandel::alerts {

// 今日提醒: the day's signals that reached the user, newest first, each mark in its pop-up's
// colour. A click on a row asks for that variety's chart at the signal's time.
class TodaysSignalsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TodaysSignalsWindow(features::TodaysSignals& todays, QWidget* parent = nullptr);

    QTableView* grid() const { return grid_; }
    // The line under the list: how many signals, and how many were given up in a flood.
    QString countText() const;

signals:
    void chartWanted(const features::PassedSignal& signal);

private:
    void showCount();

    features::TodaysSignals& todays_;
    QTableView* grid_ = nullptr;
    QLabel* count_ = nullptr;
};

} // namespace orvandel::alerts
