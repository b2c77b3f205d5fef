#pragma once

#include "engine/drawing/Colours.h"
#include "stats/GridModel.h"

#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>
#include <vector>

namespace orvandel::stats {

// The grids of the statistics window; each colours its cells by a rule of its own.
enum class GridKind
{
    DailyBoard,    // grid
    VarietyDays,   // grid2
    LongShort,     // grid3
    TurningPoints, // grid4
    Needles,       // grid5
    Breakouts,     // grid6
    MergedLong,    // gd_duo
    MergedShort,   // gd_kong
    ReviewSignals,   // gd_fupan: each signal of the reviewed date and the moves after it
    ReviewKinds,     // gd_fupan_kind: the review summed up per kind of signal
    ReviewVarieties, // gd_fupan_variety: the review summed up per variety
};

// The columns of the review's signal grid that its filler and its colour rule share.
namespace review_column {
inline constexpr int kTime = 0;
inline constexpr int kName = 1;
inline constexpr int kKind = 2;
inline constexpr int kDirection = 3;
inline constexpr int kPrice = 4;
inline constexpr int kFirstMove = 5; // then one column a distance
} // namespace review_column

inline constexpr QRgb kInkPlain = qRgb(0, 0, 0);
inline constexpr QRgb kInkBullish = engine::colour::rising;
inline constexpr QRgb kInkBearish = engine::colour::falling;
inline constexpr QRgb kInkLink = qRgb(0, 0, 255);
// A note where a number would be: a signal the review could not measure.
inline constexpr QRgb kInkNote = qRgb(128, 128, 128);

// How one cell's text is drawn.
struct CellLook
{
    QRgb ink = kInkPlain;
    bool underlined = false;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The column whose names open a chart window, or -1 (the single-variety grid and the review's
// summaries have none).
int LinkColumn(GridKind kind);

// The one drawing rule of every grid: names in the link column are blue and underlined in data
// rows; otherwise the grid's colour rule decides between black, red (long, rising) and green
// (short, falling), and the review's notes are grey. Row 0 is the header row and always black.
CellLook LookOfCell(GridKind kind, int row, int column, const QString& text);

// The font a cell's text is drawn in: the grid's face at 12 points.
QFont CellFont(const QFont& gridFont, bool underlined);

// Clears `rect` to `background` and draws `text` in one line, 2 pixels from the left edge and at
// the top, in `cellFont` with `look`'s ink. The painter's clip keeps it inside the cell.
void PaintCell(QPainter& painter, const QRect& rect, const QFont& cellFont, const QColor& background,
               const CellLook& look, const QString& text);

// The black grid lines on the right and bottom edges of a cell, where the next cells meet it.
void PaintGridLines(QPainter& painter, const QRect& rect);

// Draws the data cells of a grid by the rule, with their grid lines.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CellDelegate(GridKind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    GridKind kind_;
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

// A grid of the statistics window: text cells over a GridModel, fixed header row, fixed column
// widths and row height, no editing, one cell selected at a time, reached by the mouse only.
class GridView : public QTableView
{
    Q_OBJECT

public:
    GridView(const QString& objectName, GridKind kind, const std::vector<int>& columnWidths, int rowHeight,
             int fontPixels, QWidget* parent);

    GridKind kind() const { return kind_; }
    GridModel& cells() { return *model_; }
    const GridModel& cells() const { return *model_; }
    GridHeader* header() const { return header_; }

    // What the grid shows, for readers that look at it as a user would.
    int gridRowCount() const { return model_->gridRowCount(); }
    QString cellText(int row, int column) const { return model_->cell(row, column); }
    CellLook cellLook(int row, int column) const
    {
        return LookOfCell(kind_, row, column, cellText(row, column));
    }

    // The cell of a grid row and column on the screen (row 0: the header), in the view's coordinates.
    QRect cellRect(int row, int column) const;

    // Orders the data rows by the numbers of `column` (see GridModel::sortRowsByNumber) under a
    // busy cursor, then selects the first row's cell in the current column and shows it.
    void sortByNumber(int column);

signals:
    // The user selected a cell of a data row, by the mouse or the keyboard (grid counting: row ≥ 1).
    void cellSelected(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    GridKind kind_;
    GridModel* model_;
    GridHeader* header_;
};

} // namespace orvandel::stats
