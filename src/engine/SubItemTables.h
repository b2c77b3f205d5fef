#pragma once

#include "engine/CommaText.h"
#include "engine/Constants.h"
#include "engine/SlotTable.h"

#include <QJsonObject>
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

// Where the members "t1" … "t23" stand among the members of an object, slot 1 first; -1 for a
// slot the object lacks.
using SlotMembers = std::array<qsizetype, kSlotCount>;
SlotMembers FindSlotMembers(const QJsonObject& object);

// The text of the member at `position` (from FindSlotMembers): empty when the member is not text
// or the position is -1. Callers read one slot's text at a time and drop it once parsed: holding
// all 23 made every one of them a fresh allocation.
QString MemberText(const QJsonObject& object, qsizetype position);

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
