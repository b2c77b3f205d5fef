#pragma once

#include "engine/CommaText.h"
#include "engine/Constants.h"
#include "engine/SlotTable.h"

#include <QJsonObject>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace orvandel::engine {

// Raised where a reply cannot be read further; the run stops there and keeps what it made.
class ReplyFault : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kTableRows = 5;     // 多开, 多平, 空开, 空平, 净量
inline constexpr int kTableColumns = 24; // 23 slots and 合计
inline constexpr int kTotalColumn = 24;

// One sub-item table; column 1..23 are the slots, 24 the total. The cells hold integers (the
// table shows them as decimal texts), so a cell can never fail to read as a number.
struct SubItemTable
{
    std::array<std::array<std::int64_t, kTableColumns>, kTableRows> values{};
    std::array<QString, kSlotCount> captions;

    std::int64_t& value(int row, int column)
    {
        return values[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
    }
    std::int64_t value(int row, int column) const
    {
        return values[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
    }
    // The cell as the table shows it.
    QString cell(int row, int column) const { return QString::number(value(row, column)); }

    // Cells 0 and the default captions of the chart kind, as the window's reset leaves them.
    static SubItemTable Reset(ChartKind kind);
};

// One slot of the `d` object: eight counts and an optional caption.
class SlotCommaRecord
{
public:
    explicit SlotCommaRecord(QString text) : text_(std::move(text)), items_(text_) {}
    SlotCommaRecord(const SlotCommaRecord&) = delete;
    SlotCommaRecord& operator=(const SlotCommaRecord&) = delete;

    // Item 1..9; a missing item is a fault, reported by ReplyFault.
    QStringView item(int index) const;
    std::int32_t count(int index) const;
    std::optional<QString> caption() const;

private:
    QString text_;
    CommaItems items_;
};

// The long/short value between 5 and 95, two decimals, of a fifteen-minute slot or of a whole day
// (a slot of the 23-day chart, and the day summary), which is stretched further from 50.
double LongShortValue(std::int32_t total, std::int32_t mainNet, std::int32_t retailNet, ChartKind scale);

// The largest of 0 and rows 0..3 of column `column` of a main-force table.
std::int32_t MainColumnMax(const SubItemTable& mainTable, int column);

// The ink of a table cell: the table's own font colour or a given colour.
struct CellInk
{
    bool fontColour = true;
    QRgb rgb = 0;
    bool operator==(const CellInk&) const = default;
};

inline constexpr QRgb kCellPlain = qRgb(1, 0, 0);
inline constexpr QRgb kCellBearish = qRgb(0, 183, 46);
inline constexpr QRgb kCellBullish = qRgb(255, 19, 19);

// How the cell of row `row` and column `column` (0 = caption, 24 = total) is inked, given
// the maximum of the main-force counts of its column and the cell count of its row.
CellInk CellColour(int row, int column, std::int64_t value, std::int32_t mainColumnMax,
                   int rowCellCount = kTableColumns);
// The same for a cell text as a table shows it; a text that is not a number counts as 0.
CellInk CellColour(int row, int column, const QString& text, std::int32_t mainColumnMax,
                   int rowCellCount = kTableColumns);

// The text members "t1" … "t23" of an object, slot 1 first (a member that is not text reads
// as empty). Returns the slots present, bit 0 for slot 1.
std::uint32_t SlotTexts(const QJsonObject& object, std::array<QString, kSlotCount>& texts);

// How far FillSubItemTables got: a slot whose retail items are unreadable keeps the main-force
// column it had already filled.
struct SubItemProgress
{
    int mainColumns = 0; // columns of the main-force table filled, captions included
    int completed = 0;   // slots completed in both tables and the slot table
};

// Fills the two tables, their captions, the strip's slot labels and fields 1..11 and 13 of
// the slot table from `d`. Throws ReplyFault at the first unreadable record; `progress` then
// tells how far it got.
void FillSubItemTables(const QJsonObject& d, SubItemTable& mainTable, SubItemTable& retailTable,
                       std::array<QString, kSlotCount>& slotLabels, SlotTable& table, ChartKind kind,
                       SubItemProgress& progress);

} // namespace orvandel::engine
