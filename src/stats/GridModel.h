#pragma once

#include "stats/GridDesign.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace orvandel::stats {

// What a cell's text reads as when the grid sorts or colours by it: a decimal number with a
// point, or 0 for anything else (the empty text included).
double NumericReading(const QString& text);

// Whether a cell's trimmed text holds a number as a spreadsheet reads typed text: an optional
// minus sign, digits and an optional fraction. Dates and words are no numbers, and neither are
// integers too long to keep every digit.
bool IsNumberText(const QString& text);

// One cell of a grid: the text it shows and the number that text reads as, taken once when the
// cell is written, so that sorting and colouring never read the text again.
struct GridCell
{
    GridCell() = default;
    GridCell(QString shown) : text(std::move(shown)), number(NumericReading(text)) {}
    GridCell(const char* shown) : GridCell(QString::fromUtf8(shown)) {}
    // A cell whose number is known from the record it shows: `number` must be what `shown` reads as.
    GridCell(QString shown, double number) : text(std::move(shown)), number(number) {}

    QString text;
    double number = 0;
};

// A data row of a grid, left to right.
using GridRecord = QList<GridCell>;

} // namespace orvandel::stats

// A cell moves as its bytes, as a QString does: rows of tens of thousands of them grow by realloc.
Q_DECLARE_TYPEINFO(orvandel::stats::GridCell, Q_RELOCATABLE_TYPE);

namespace orvandel::stats {

// The data rows of one statistics grid (the header is no row of it: its captions come from the
// grid's design through headerData). Each cell gives its text (Qt::DisplayRole), the colour of the
// grid's rule (Qt::ForegroundRole, a QColor), whether it is a link (LinkRole), its number
// (SortRole), by which a view's sort proxy orders the rows, and, where its text is a number as
// typed (IsNumberText), that number for an export (NumberRole; nothing for any other cell).
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role
    {
        SortRole = Qt::UserRole + 1,
        LinkRole,
        NumberRole,
    };

    explicit GridModel(GridKind kind, QObject* parent = nullptr);

    GridKind kind() const { return kind_; }
    const GridDesign& design() const { return design_; }

    // New rows are empty; rows past the new count are dropped. A new grid has one empty row.
    void setRows(int rows);

    // Empty outside the grid.
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    // Every cell becomes the empty text; the count stays.
    void clear();
    // All rows at once (rows beyond the columns are cut, short ones filled with empty cells; no
    // rows leaves one empty row), with one change for the whole grid: what a grid of many
    // thousand rows written anew needs.
    void setRecords(QList<GridRecord> records);
    // A row's texts, left to right.
    QStringList rowTexts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cell's number without a QVariant, for the sort proxy's many comparisons.
    double number(int row, int column) const;
    CellLook look(int row, int column) const;

private:
    bool contains(int row, int column) const;

    GridKind kind_;
    const GridDesign& design_;
    int columns_;
    QList<GridRecord> rows_;
};

} // namespace orvandel::stats
