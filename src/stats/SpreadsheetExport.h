#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvandel::stats {

class GridView;

// A cell of the exported sheet: its text, and the number it holds, if it holds one (then it goes
// in as a number, not as text).
struct ExportCell
{
    QString text;
    std::optional<double> number;
};
using ExportRow = QList<ExportCell>;

// What goes into the exported sheet: a title over the table, then the grid's rows (header
// first) in the order the grid shows them, and the grid's column widths in pixels.
struct ExportTable
{
    QString title;
    QList<ExportRow> rows;
    std::vector<int> columnPixels;
};

ExportTable TableOfGrid(const QString& title, const GridView& grid);

// A spreadsheet column is as wide as its grid column's pixels times this (character units).
inline constexpr double kPixelsToCharacters = 0.1188;
// The most characters a spreadsheet cell holds.
inline constexpr int kMostCellCharacters = 32767;
// `text` cut to the most a cell holds, never between the two halves of a character beyond the
// basic plane.
QString FitCell(const QString& text);

// Writes `table` as one sheet to `path`: title row merged and centred in 宋体 bold 20 points
// (row height 28); the table below with hairline borders, 12 points, wrapping, rows 18 high. A
// text longer than a cell holds is cut (and the log says so). False with `error` set when the
// workbook could not be written; a file may be left at `path`.
bool WriteWorkbook(const QString& path, const ExportTable& table, QString* error);

// The folder the exports go to: "orvandel/exports" in the user's cache folder. The export refuses
// it when either of the two is a symlink.
QString ExportFolder();

// A file name for `title` in `folder` that no earlier export holds: "<title>.xlsx", then
// "<title> (2).xlsx" and so on. Characters a file name cannot hold become "_".
QString FreeExportPath(const QString& folder, const QString& title);

// The export as the user sees it: "表中无数据" for a grid without a data row under its header
// and first row, otherwise the workbook written to a new file of the export folder and handed to
// the desktop's program for spreadsheets. "出现错误" and the error when the file cannot be
// written, also past the file-size limit (nothing is left behind then), or when the export folder
// is a symlink; "可能未安装excel!" and the file's path on a new line when no program takes it.
// Returns the path written, or nothing.
QString ExportGrid(const QString& title, const GridView& grid);

} // namespace orvandel::stats
