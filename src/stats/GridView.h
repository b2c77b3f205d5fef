#pragma once

#include "stats/GridModel.h"

#include <QColor>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>

namespace orvandel::stats {

// The font a cell's text is drawn in: the grid's face at 12 points.
QFont CellFont(const QFont& gridFont, bool underlined);

// Clears `rect` to `background` and draws `text` in one line, 2 pixels from the left edge and at
// the top, in `cellFont` with `look`'s ink. The painter's clip keeps it inside the cell.
void PaintCell(QPainter& painter, const QRect& rect, const QFont& cellFont, const QColor& background,
               const CellLook& look, const QString& text);

// The black grid lines on the right and bottom edges of a cell, where the next cells meet it.
void PaintGridLines(QPainter& painter, const QRect& rect);

// Draws the data cells of a grid in the colour and with the underline their model gives, with
// their grid lines.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // The fonts of the last grid font seen, so that a repaint does not build them per cell.
    mutable std::optional<QFont> fontsOf_;
    mutable QFont plainFont_;
    mutable QFont linkFont_;
};

// The fixed header row of a grid, drawn by the same rule as the cells. Any mouse button
// released over a caption reports its column.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeader(QWidget* parent);

signals:
    void captionReleased(int column);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The order a grid shows its model's rows in: ascending by the cells' numbers (GridModel::SortRole)
// of the sorted column, rows with equal numbers in the order they were shown in before (the
// proxy's sort is stable over its current order); no column, the model's own order. It only
// reorders when told, never by itself when the cells change.
class GridOrder : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GridOrder(GridModel* source, QObject* parent);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const GridModel* source_;
};

// A grid of the statistics window, as its GridDesign describes it (object name, captions, column
// widths, row height, font): text cells over a GridModel shown through a GridOrder, fixed header
// row, no editing, one cell selected at a time, reached by the mouse only.
class GridView : public QTableView
{
    Q_OBJECT

public:
    GridView(GridKind kind, QWidget* parent);

    GridKind kind() const { return model_->kind(); }
    GridModel& cells() { return *model_; }
    const GridModel& cells() const { return *model_; }
    GridHeader* header() const { return header_; }

    // What the grid shows, in the order it shows it, for readers that look at it as a user would:
    // row 0 is the header row, rows 1 onward the data rows.
    int gridRowCount() const { return order_->rowCount() + 1; }
    QString cellText(int row, int column) const;
    QStringList rowTexts(int row) const;
    // The number a data cell holds where its text is one as typed (GridModel::NumberRole); nothing
    // for the header and any other cell.
    std::optional<double> cellNumber(int row, int column) const;
    CellLook cellLook(int row, int column) const;

    // The cell of a grid row and column on the screen (row 0: the header), in the view's coordinates.
    QRect cellRect(int row, int column) const;

    // Orders the data rows ascending by the numbers of `column` under a busy cursor, then selects
    // the first row's cell in the current column and shows it.
    void sortByNumber(int column);
    // The model's rows as written, then, for a column of 0 or more, sorted by it: what a grid
    // written anew shows.
    void showInOrder(int column);

signals:
    // The user selected a cell of a data row, by the mouse or the keyboard (grid counting: row ≥ 1).
    void cellSelected(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    GridModel* model_;
    GridOrder* order_;
    GridHeader* header_;
};

} // namespace orvandel::stats
