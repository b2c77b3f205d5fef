#pragma once

#include "engine/SubItemTables.h"

#include <QAbstractTableModel>
#include <QRgb>

#include <array>
#include <cstdint>
#include <optional>

namespace orvandel::chart {

inline constexpr QRgb kCellPlain = qRgb(1, 0, 0); // black to the eye, yet told apart from the font colour
inline constexpr QRgb kCellBearish = qRgb(0, 183, 46);
inline constexpr QRgb kCellBullish = qRgb(255, 19, 19);

// The ink of the cell at `row` and `column` (0 the row caption, 1..23 the slots, 24 the total)
// holding `value`, given the largest of 0 and the main-force counts of its slot column. Nothing
// means the table's own font colour. The largest action of a slot shows red when it is bullish
// (opening long, closing short) and green when bearish; ties ink every row that reaches it.
std::optional<QRgb> SubItemCellInk(int row, int column, std::int64_t value, std::int64_t mainColumnMax,
                                   bool rowHasCells);

// The numbers of one count table under a chart, as the window shows them: a caption column
// ("-": 多开, 多平, 空开, 空平, 净量), the 23 slot columns and "合计". A retail table is inked
// against the main-force table of the same chart, so it is built with that table's model.
class SubItemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kCaptionColumn = 0;
    static constexpr int kColumnCount = engine::kTableColumns + 1;

    // `mainForce` is the main-force model of the same chart; nullptr for the main-force model itself.
    SubItemTableModel(engine::ChartKind kind, const SubItemTableModel* mainForce, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isMainForce() const { return mainForce_ == nullptr; }

    // Before the first reset a row has no cells and nothing is drawn; the first reset gives every
    // cell an empty text and every later one "0".
    void resetCells();
    bool hasCells() const { return hasCells_; }
    // The chart kind's captions of the slot columns: slot times, or "----" for the days.
    void resetCaptions();
    // Slot columns 1..`filledSlots` of `table` with their captions, and its totals when `withTotals`;
    // the other columns keep what they show.
    void showColumns(const engine::SubItemTable& table, int filledSlots, bool withTotals);

    // The text of a cell; column 0 is the row caption.
    QString cellText(int row, int column) const;
    // The number a cell of columns 1..24 shows; an empty cell counts as 0.
    std::int64_t number(int row, int column) const;
    QString slotCaption(int slot) const { return shown_.captions[static_cast<std::size_t>(slot - 1)]; }
    // The largest of 0 and rows 0..3 of a slot column.
    std::int64_t columnMax(int column) const;
    // The ink of a cell; nothing for the table's own font colour.
    std::optional<QRgb> cellInk(int row, int column) const;

private:
    void announceColumns(int first, int last);

    engine::ChartKind kind_;
    const SubItemTableModel* mainForce_;
    engine::SubItemTable shown_;
    std::array<bool, engine::kTableColumns> blank_{}; // columns 1..24 whose cells show an empty text
    bool hasCells_ = false;
};

} // namespace orvandel::chart
