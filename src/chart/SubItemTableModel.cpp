/*
 * Holds the numbers of one count table under a chart and serves them to a Qt view, deciding each
 * cell's colour from the main-force table of the same chart. The window resets cells and captions,
 * then copies columns in with showColumns; each change is announced through dataChanged or
 * headerDataChanged so views redraw. A retail model listens to its main-force model's dataChanged
 * and re-announces the foreground of the same columns, because its ink depends on the other
 * table's column maxima. SubItemCellInk holds the colour rule by itself, so it can be called
 * without a model.
 */
#include "chart/SubItemTableModel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace orvandel::chart {
namespace {

// Indexed directly by row in data() and cellText(), so rows must stay within 0..engine::kTableRows
// - 1.
const QString kRowCaptions[engine::kTableRows] = {QStringLiteral("多开"), QStringLiteral("多平"),
                                                  QStringLiteral("空开"), QStringLiteral("空平"),
                                                  QStringLiteral("净量")};

bool isSlotColumn(int column)
{
    return column >= 1 && column <= engine::kSlotCount;
}

} // namespace

std::optional<QRgb> SubItemCellInk(int row, int column, std::int64_t value, std::int64_t mainColumnMax,
                                   bool rowHasCells)
{
    // The caption column and tables not yet reset keep the view's own font colour.
    if (column == SubItemTableModel::kCaptionColumn || !rowHasCells)
        return std::nullopt;
    // The total column is never highlighted, only drawn plain.
    if (column == engine::kTotalColumn)
        return kCellPlain;
    // Only a cell equal to a positive column maximum stands out; an empty column with maximum 0
    // stays plain. Example: main-force maximum 30 in a slot; a retail 空平 cell of 30 is red, one of
    // 29 is plain.
    if (value != mainColumnMax || mainColumnMax <= 0)
        return kCellPlain;
    switch (row) {
    case 1: // 多平
    case 2: // 空开
        return kCellBearish;
    case 0: // 多开
    case 3: // 空平
        return kCellBullish;
    default: // 净量 is a balance, not an action: it never stands out
        return std::nullopt;
    }
}

SubItemTableModel::SubItemTableModel(engine::ChartKind kind, const SubItemTableModel* mainForce,
                                     QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), mainForce_(mainForce),
      shown_(engine::SubItemTable::Reset(kind))
{
    if (mainForce_) {
        // The main-force counts decide which retail cells stand out.
        connect(mainForce_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    // Widens the main table's changed range to all rows of the same columns, and
                    // names only the foreground role, since this table's numbers did not change.
                    emit dataChanged(index(0, topLeft.column()),
                                     index(engine::kTableRows - 1, bottomRight.column()),
                                     {Qt::ForegroundRole});
                });
    }
}

int SubItemTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : engine::kTableRows;
}

int SubItemTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SubItemTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == kCaptionColumn)
            return kRowCaptions[row];
        if (!hasCells_)
            return {};
        return cellText(row, column);
    case Qt::TextAlignmentRole:
        if (column == kCaptionColumn || !hasCells_)
            return {};
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (const std::optional<QRgb> ink = cellInk(row, column))
            return QBrush(QColor::fromRgb(*ink));
        return {};
    default:
        return {};
    }
}

QVariant SubItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == kCaptionColumn)
        return QStringLiteral("-");
    if (section == engine::kTotalColumn)
        return QStringLiteral("合计");
    if (isSlotColumn(section))
        return slotCaption(section);
    return {};
}

Qt::ItemFlags SubItemTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SubItemTableModel::resetCells()
{
    // blank_ takes the state from before hasCells_ turns true, so the first reset shows every
    // column as empty text and later resets show zeros.
    const bool blank = !hasCells_;
    for (auto& row : shown_.values)
        row.fill(0);
    blank_.fill(blank);
    hasCells_ = true;
    // Announces columns 1..24, every number column; the caption column never changes.
    announceColumns(1, engine::kTotalColumn);
}

void SubItemTableModel::resetCaptions()
{
    shown_.captions = engine::SubItemTable::Reset(kind_).captions;
    emit headerDataChanged(Qt::Horizontal, 1, engine::kSlotCount);
}

void SubItemTableModel::showColumns(const engine::SubItemTable& table, int filledSlots, bool withTotals)
{
    // A count outside 0..23 is clamped: 30 copies 23 columns, a negative count copies none.
    filledSlots = std::clamp(filledSlots, 0, engine::kSlotCount);
    auto copyColumn = [&](int column) {
        for (int row = 0; row < engine::kTableRows; ++row)
            shown_.value(row, column) = table.value(row, column);
        // blank_ starts at column 1, hence column - 1; a copied column shows its numbers, zeros
        // included.
        blank_[static_cast<std::size_t>(column - 1)] = false;
    };
    for (int slot = 1; slot <= filledSlots; ++slot) {
        copyColumn(slot);
        shown_.captions[static_cast<std::size_t>(slot - 1)] =
            table.captions[static_cast<std::size_t>(slot - 1)];
    }
    // Header and cell signals for the slots are skipped when no slot was copied.
    if (filledSlots > 0) {
        announceColumns(1, filledSlots);
        emit headerDataChanged(Qt::Horizontal, 1, filledSlots);
    }
    if (withTotals) {
        copyColumn(engine::kTotalColumn);
        announceColumns(engine::kTotalColumn, engine::kTotalColumn);
    }
}

QString SubItemTableModel::cellText(int row, int column) const
{
    if (column == kCaptionColumn)
        return kRowCaptions[row];
    // A blank column shows nothing even though its stored numbers are zero.
    if (!hasCells_ || blank_[static_cast<std::size_t>(column - 1)])
        return {};
    return QString::number(shown_.value(row, column));
}

std::int64_t SubItemTableModel::number(int row, int column) const
{
    // Columns outside 1..24, the caption column included, count as 0, so columnMax and cellInk can
    // be asked about any column.
    return column >= 1 && column <= engine::kTotalColumn ? shown_.value(row, column) : 0;
}

std::int64_t SubItemTableModel::columnMax(int column) const
{
    std::int64_t best = 0;
    // Only rows 0..3, the four actions, count; row 4, 净量, is left out of the maximum.
    for (int row = 0; row < 4; ++row)
        best = std::max(best, number(row, column));
    return best;
}

std::optional<QRgb> SubItemTableModel::cellInk(int row, int column) const
{
    // The main-force model compares against itself, a retail model against its main-force partner,
    // which it holds by raw pointer and so must outlive it.
    const SubItemTableModel& mainForce = mainForce_ ? *mainForce_ : *this;
    // Non-slot columns pass a maximum of 0; SubItemCellInk returns for them before the maximum
    // matters.
    const std::int64_t max = isSlotColumn(column) ? mainForce.columnMax(column) : 0;
    return SubItemCellInk(row, column, number(row, column), max, hasCells_);
}

void SubItemTableModel::announceColumns(int first, int last)
{
    emit dataChanged(index(0, first), index(engine::kTableRows - 1, last));
}

} // namespace orvandel::chart
