/*
 * Holds the cells of one statistics grid as a list of rows, each cell keeping its text and the
 * number that text reads as, and offers them to Qt views as a flat table. The column count is
 * fixed at construction from the grid's design, and rows written through setRows or setRecords are
 * brought to that length. Writers either change single cells (setText, clear) or replace every row
 * at once (setRecords), each announcing the change with the model signals that proxies and views
 * need. data() answers the custom roles with the cell's link flag and its number for sorting and
 * for export, and the foreground role with the colour that LookOfCell picks.
 */
#include "stats/GridModel.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvandel::stats {

// design_ refers into GridDesignOf's static array; columns_ is at least 1, so a design without
// columns still gives each row one cell.
GridModel::GridModel(GridKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), design_(GridDesignOf(kind)),
      columns_(std::max(1, design_.columnCount()))
{
    rows_.push_back(GridRecord(columns_));
}

void GridModel::setRows(int rows)
{
    // A negative count is taken as 0.
    rows = std::max(0, rows);
    const int current = rowCount();
    if (rows == current)
        return;
    if (rows > current) {
        // Growth is announced before the rows are added: going from 1 to 4 rows announces rows 1
        // to 3.
        beginInsertRows({}, current, rows - 1);
        while (rows_.size() < rows)
            rows_.push_back(GridRecord(columns_));
        endInsertRows();
    } else {
        // Shrinking from 5 to 2 rows announces rows 2 to 4 as removed before they are dropped.
        beginRemoveRows({}, rows, current - 1);
        rows_.resize(rows);
        endRemoveRows();
    }
}

bool GridModel::contains(int row, int column) const
{
    // Every accessor goes through this check, so reads outside the grid give the empty text, 0 or
    // the default look, and writes there are ignored.
    return row >= 0 && row < rowCount() && column >= 0 && column < columns_;
}

QString GridModel::text(int row, int column) const
{
    return contains(row, column) ? rows_[row][column].text : QString();
}

double GridModel::number(int row, int column) const
{
    return contains(row, column) ? rows_[row][column].number : 0.0;
}

CellLook GridModel::look(int row, int column) const
{
    if (!contains(row, column))
        return {};
    const GridCell& cell = rows_[row][column];
    return LookOfCell(kind_, column, cell.text, cell.number);
}

void GridModel::setText(int row, int column, const QString& text)
{
    if (!contains(row, column))
        return;
    // The one-argument GridCell constructor takes the cell's number from the new text, so sorting
    // and colouring follow the write.
    rows_[row][column] = GridCell(text);
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
}

void GridModel::clear()
{
    for (GridRecord& row : rows_)
        row.fill(GridCell());
    // With no rows nothing is announced; otherwise one change covers the whole grid.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columns_ - 1));
}

void GridModel::setRecords(QList<GridRecord> records)
{
    // No rows become one row, filled out to the column count by the loop below, so this path never
    // leaves the grid without rows.
    if (records.isEmpty())
        records.push_back(GridRecord());
    // Rows of the right length are kept as they are, shared with the caller's copy.
    for (GridRecord& row : records) {
        if (row.size() != columns_)
            row.resize(columns_);
    }
    const int before = rowCount();
    const int after = static_cast<int>(records.size());
    // The insert or removal is announced around the swap of rows_; the rows that stay in place are
    // covered by the change emitted after. Replacing 3 rows by 10 announces rows 3 to 9 as
    // inserted, then rows 0 to 9 as changed.
    if (after > before)
        beginInsertRows({}, before, after - 1);
    else if (after < before)
        beginRemoveRows({}, after, before - 1);
    rows_ = std::move(records);
    if (after > before)
        endInsertRows();
    else if (after < before)
        endRemoveRows();
    // `after` is at least 1 here, so the changed range is never empty.
    emit dataChanged(index(0, 0), index(after - 1, columns_ - 1));
}

QStringList GridModel::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= rowCount())
        return texts;
    for (const GridCell& cell : rows_[row])
        texts << cell.text;
    return texts;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !contains(index.row(), index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ForegroundRole:
        return QColor::fromRgb(look(index.row(), index.column()).ink);
    case LinkRole:
        return design_.columns[static_cast<std::size_t>(index.column())].link;
    case SortRole:
        return number(index.row(), index.column());
    case NumberRole:
        // Only text in plain number form gives a number for an export: "12.50" gives 12.5, while
        // "1e3", which sorts as 1000, gives nothing here.
        return IsNumberText(text(index.row(), index.column()).trimmed())
                   ? QVariant(number(index.row(), index.column()))
                   : QVariant();
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return design_.caption(section);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

double NumericReading(const QString& text)
{
    // Most cells are words, names and times: a text with a character that no decimal number has
    // is 0 without a conversion (inf and nan, which a conversion would take, count as 0 as well).
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The characters a decimal number with a point and an exponent may use; "12.5 " goes on to
        // the conversion, while a text with a letter or a CJK character returns 0 at once.
        const bool numeric =
            (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' || u == u'e' || u == u'E';
        if (!numeric && !c.isSpace())
            return 0.0;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok); // the C locale: a point, no group separators
    // "inf" and "nan" are no numbers to a reader of the grid, and would break the ordering.
    return ok && std::isfinite(value) ? value : 0.0;
}

bool IsNumberText(const QString& text)
{
    // A spreadsheet keeps 15 significant digits: a longer integer (an id, a long code) would lose
    // its last ones, so it stays text.
    constexpr qsizetype kMostDigits = 15;
    // Anchored at both ends: no plus sign, no exponent, no spaces, so callers pass trimmed text.
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+)(\\.[0-9]+)?$"));
    const QRegularExpressionMatch match = number.match(text);
    // The digits counted are those before the point plus those after it, the second capture
    // holding the point too, hence the −1: "1234567890.12345" has 10 + 5 = 15 digits and is a
    // number, a 16-digit integer is not.
    return match.hasMatch() &&
           match.capturedLength(1) + std::max<qsizetype>(0, match.capturedLength(2) - 1) <= kMostDigits;
}

} // namespace orvandel::stats
