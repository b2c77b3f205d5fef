#pragma once

#include "chart/SubItemTableModel.h"

#include <QColor>
#include <QTableView>

namespace orvandel::chart {

// One of the four count tables under a chart, drawn from its model: fixed rows of 11 pixels,
// columns of 32, 23 × 42 and 48 pixels, no selection, no editing and no focus. Only the
// main-force tables show the column captions.
class SubItemTableView : public QTableView
{
    Q_OBJECT

public:
    // Made by the chart section's form, empty until it is handed its numbers.
    explicit SubItemTableView(QWidget* parent = nullptr);
    // Shows `model`, the counts of a chart of this kind, for the rest of the view's life.
    void showCounts(engine::ChartKind kind, SubItemTableModel* model);
    // A view made outside a form: named, and showing `model` at once.
    SubItemTableView(const QString& objectName, engine::ChartKind kind, SubItemTableModel* model,
                     QWidget* parent);

    const SubItemTableModel& counts() const { return *model_; }

    // What the table shows, for readers that look at it as a user would.
    bool hasCells() const { return model_->hasCells(); }
    QString cellText(int row, int column) const { return model_->cellText(row, column); }
    QString slotCaption(int slot) const { return model_->slotCaption(slot); }
    // The colour a cell's text is drawn in.
    QColor cellColour(int row, int column) const;

private:
    SubItemTableModel* model_ = nullptr;
};

} // namespace orvandel::chart
