#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace orvandel::stats {

// The text cells of one statistics grid, counted as the grid counts them: row 0 is the header
// row, rows 1 onward the data rows. Views see the data rows as their rows and row 0 as the
// captions of their horizontal header.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    GridModel(int columns, QObject* parent = nullptr);

    // Rows of the grid, the header row included (at least 1).
    int gridRowCount() const { return static_cast<int>(rows_.size()); }
    // New rows are empty; rows past the new count are dropped.
    void setGridRowCount(int rows);
    int gridColumnCount() const { return columns_; }

    // Empty outside the grid.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // Every cell, the header row's included, becomes the empty text; the counts stay.
    void clearCells();
    // Row 0.
    void setHeader(const QStringList& captions);
    // The header row and the data rows at once (rows beyond the columns are cut, short ones
    // filled with empty cells; no rows leaves one empty row), with one change for the whole grid:
    // what a grid of many thousand rows written anew needs.
    void setContents(const QStringList& header, QList<QStringList> rows);
    // A row's cells, left to right.
    QStringList gridRow(int row) const;

    // Orders the data rows ascending by the number each one's cell in `column` reads as; a text
    // that is not wholly a number counts as 0. Whole rows move; rows with equal keys keep their order.
    void sortRowsByNumber(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int columns_;
    QList<QStringList> rows_;
};

// What a cell's text reads as when the grid sorts or colours by it: a decimal number with a
// point, or 0 for anything else (the empty text included).
double NumericReading(const QString& text);

} // namespace orvandel::stats
