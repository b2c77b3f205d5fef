#include "stats/GridModel.h"

#include <algorithm>
#include <cmath>

namespace orvandel::stats {

GridModel::GridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::max(1, columns))
{
    rows_.fill(QStringList(columns_, QString()), 2); // the header row and one empty row
}

void GridModel::setGridRowCount(int rows)
{
    rows = std::max(1, rows);
    const int current = gridRowCount();
    if (rows == current)
        return;
    if (rows > current) {
        beginInsertRows({}, current - 1, rows - 2);
        while (rows_.size() < rows)
            rows_.push_back(QStringList(columns_, QString()));
        endInsertRows();
    } else {
        beginRemoveRows({}, rows - 1, current - 2);
        rows_.resize(rows);
        endRemoveRows();
    }
}

QString GridModel::cell(int row, int column) const
{
    if (row < 0 || row >= gridRowCount() || column < 0 || column >= columns_)
        return {};
    return rows_[row][column];
}

void GridModel::setCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= gridRowCount() || column < 0 || column >= columns_)
        return;
    rows_[row][column] = text;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else {
        const QModelIndex at = index(row - 1, column);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

void GridModel::clearCells()
{
    for (QStringList& row : rows_)
        row.fill(QString());
    emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    if (gridRowCount() > 1)
        emit dataChanged(index(0, 0), index(gridRowCount() - 2, columns_ - 1), {Qt::DisplayRole});
}

void GridModel::setHeader(const QStringList& captions)
{
    for (int column = 0; column < columns_; ++column)
        rows_[0][column] = captions.value(column);
    emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void GridModel::setContents(const QStringList& header, QList<QStringList> rows)
{
    if (rows.isEmpty())
        rows.push_back(QStringList());
    // Rows of the right length are kept as they are, shared with the caller's copy.
    for (QStringList& row : rows) {
        if (row.size() != columns_)
            row.resize(columns_);
    }
    QStringList captions = header;
    captions.resize(columns_);

    const int before = rowCount();
    const int after = static_cast<int>(rows.size());
    if (after > before)
        beginInsertRows({}, before, after - 1);
    else if (after < before)
        beginRemoveRows({}, after, before - 1);
    rows_.clear();
    rows_.reserve(after + 1);
    rows_.push_back(std::move(captions));
    rows_.append(std::move(rows));
    if (after > before)
        endInsertRows();
    else if (after < before)
        endRemoveRows();
    emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
    emit dataChanged(index(0, 0), index(after - 1, columns_ - 1), {Qt::DisplayRole});
}

QStringList GridModel::gridRow(int row) const
{
    return row >= 0 && row < gridRowCount() ? rows_[row] : QStringList();
}

void GridModel::sortRowsByNumber(int column)
{
    if (column < 0 || column >= columns_ || gridRowCount() < 3)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<double, int>> keys; // key and the row's place before sorting
    keys.reserve(static_cast<std::size_t>(gridRowCount() - 1));
    for (int row = 1; row < gridRowCount(); ++row)
        keys.emplace_back(NumericReading(rows_[row][column]), row);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<QStringList> sorted;
    sorted.reserve(rows_.size());
    sorted.push_back(rows_[0]);
    std::vector<int> newPlace(static_cast<std::size_t>(gridRowCount()), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sorted.push_back(rows_[keys[i].second]);
        newPlace[static_cast<std::size_t>(keys[i].second)] = static_cast<int>(i) + 1;
    }
    rows_ = std::move(sorted);

    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.push_back(old.isValid()
                            ? index(newPlace[static_cast<std::size_t>(old.row() + 1)] - 1, old.column())
                            : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : gridRowCount() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cell(index.row() + 1, index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return cell(0, section);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

double NumericReading(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok); // the C locale: a point, no group separators
    // "inf" and "nan" are no numbers to a reader of the grid, and would break the ordering.
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace orvandel::stats
