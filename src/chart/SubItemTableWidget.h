#pragma once

#include "engine/SubItemTables.h"

#include <QTableWidget>

namespace orvandel::chart {

// One of the four count tables under a chart: a caption column "-", 23 slot columns and
// "合计", and the rows 多开, 多平, 空开, 空平, 净量. Every cell is inked at draw time from the
// counts of the main-force table of the same chart, so a retail cell lights up only when it
// equals that table's column maximum.
class SubItemTableWidget : public QTableWidget {
    Q_OBJECT

public:
    // `mainTable` is the main-force table of the same chart; nullptr for the main-force table itself.
    SubItemTableWidget(const QString& objectName, engine::ChartKind kind, SubItemTableWidget* mainTable, QWidget* parent);

    // Before the first query a row has no cells; the first reset gives it 24 empty ones and
    // every later reset "0" in all 24.
    void resetCells();
    bool hasCells() const { return hasCells_; }

    // Slot columns 1..23 and the total column 24.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    void setSlotCaption(int slot, const QString& caption);
    QString slotCaption(int slot) const;

    // The largest of 0 and rows 0..3 of a slot column, as the cell colours need it.
    std::int32_t columnMax(int column) const;
    // The colour a cell is drawn in.
    QColor cellColour(int row, int column) const;

    SubItemTableWidget* mainTable() { return mainTable_ ? mainTable_ : this; }
    const SubItemTableWidget* mainTable() const { return mainTable_ ? mainTable_ : this; }

private:
    SubItemTableWidget* mainTable_;
    bool hasCells_ = false;
};

} // namespace orvandel::chart
