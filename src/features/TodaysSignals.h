#pragma once

#include "features/SignalFeed.h"
#include "features/SignalMark.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>

namespace orvandel::features {

// The signals of the trading day that reached the user (a pop-up or a notification), newest
// first, so that none is lost when its pop-up was closed or its notification dismissed. A
// signal of another trading day starts the list afresh. Under a flood it keeps the newest
// kMostKept and counts the others.
class TodaysSignals : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kMostKept = 2000;

    enum Column
    {
        TimeColumn,
        VarietyColumn,
        MarkColumn,
        ColumnCount,
    };
    enum Role
    {
        // The mark's side (MarkSide as an int), for the colour the view gives it.
        SideRole = Qt::UserRole + 1,
    };

    explicit TodaysSignals(QObject* parent = nullptr);

    // Signals that reached the user together, oldest first, on the date the clock gives now.
    void add(const QList<PassedSignal>& passed);

    const PassedSignal& signalAt(int row) const { return entries_.at(row).passed; }
    // The trading day listed; invalid while the list is empty from the start.
    QDate tradingDay() const { return tradingDay_; }
    // Signals of this trading day no longer in the list, the oldest given up for newer ones.
    int dropped() const { return dropped_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The count of dropped signals changed (a new day sets it back to zero).
    void droppedChanged(int dropped);

private:
    struct Entry
    {
        PassedSignal passed;
        Mark mark;
    };

    void startDay(const QDate& day);

    QList<Entry> entries_; // newest first
    QDate tradingDay_;
    int dropped_ = 0;
};

} // namespace orvandel::features
