#pragma once

#include "engine/drawing/Colours.h"
#include "protocol/SignalWire.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace orvandel::stats {

// The grids of the statistics window; each has its columns and colour rule in GridDesignOf.
enum class GridKind
{
    DailyBoard,      // grid
    VarietyDays,     // grid2
    LongShort,       // grid3
    TurningPoints,   // grid4
    Needles,         // grid5
    Breakouts,       // grid6
    MergedLong,      // gd_duo
    MergedShort,     // gd_kong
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

// What colours the text of a column's data cells (a link column's names are blue whatever the rule).
enum class InkRule
{
    Plain,
    SignOfNumber,     // red above 0, green below, black for 0 and for what is no number
    DirectionOfGrid,  // the direction words of the grid's kind of signal: red long, green short
    AnyDirection,     // the direction words of every kind of signal
    Bullish,          // always red
    Bearish,          // always green
    NoteUnlessNumber, // grey for a text that is no number (the review's notes), else black
};

struct ColumnDesign
{
    QString caption;
    int width;
    bool link = false; // its names open a chart window: blue and underlined
    InkRule ink = InkRule::Plain;
};

// One grid of the statistics window: its object name, its columns, the height of its rows
// (the header row's too) and the pixel size of its font.
struct GridDesign
{
    const char* objectName;
    const char* accessibleName; // what a screen reader calls the grid

    std::vector<ColumnDesign> columns;
    int rowHeight;
    int fontPixels;
    // The kind of signal whose direction words DirectionOfGrid colours.
    std::optional<protocol::SignalKind> kindListed;

    int columnCount() const { return static_cast<int>(columns.size()); }
    QString caption(int column) const;
    // The column whose names open a chart window, or -1.
    int linkColumn() const;
};

const GridDesign& GridDesignOf(GridKind kind);

// The column whose names open a chart window, or -1 (the single-variety grid and the review's
// summaries have none).
int LinkColumn(GridKind kind);

// The one drawing rule of the data cells of every grid: names in the link column are blue and
// underlined; otherwise the column's ink rule decides between black, red (long, rising) and green
// (short, falling), and the review's notes are grey. `number` is what the text reads as
// (NumericReading). The header row is always black.
CellLook LookOfCell(GridKind kind, int column, const QString& text, double number);
CellLook LookOfCell(GridKind kind, int column, const QString& text);

} // namespace orvandel::stats
