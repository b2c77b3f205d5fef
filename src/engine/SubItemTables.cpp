/*
 * Reads the `d` object of a reply into a chart's two sub-item tables and its slot table.
 * FillSubItemTables finds the t1..t23 members in one pass and takes each slot's text. It reads the
 * eight counts through a fast plain-integer reader, or, when that fails, item by item through
 * SlotCommaRecord, which throws ReplyFault on the first bad item. Each finished slot gets its
 * long/short value from LongShortValue, and SubItemProgress records how far the run got.
 */
#include "engine/SubItemTables.h"

#include "engine/CommaText.h"
#include "engine/Numeric.h"
#include "protocol/TradingCalendar.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace orvandel::engine {

int SlotOfKey(QStringView key)
{
    // Only 't' followed by one or two digits with no leading zero is accepted, so "t0" and "t05"
    // give 0.
    if (key.size() < 2 || key.size() > 3 || key[0] != QLatin1Char('t') || key[1] == QLatin1Char('0'))
        return 0;
    int n = 0;
    for (qsizetype i = 1; i < key.size(); ++i) {
        // Unsigned arithmetic makes any character below '0' wrap to a large value, so one test
        // rejects both sides of the digit range. "t17" gives 17, while "t24" fails the final
        // check.
        const unsigned digit = key[i].unicode() - u'0';
        if (digit > 9)
            return 0;
        n = n * 10 + static_cast<int>(digit);
    }
    return n <= kSlotCount ? n : 0;
}

SlotMembers FindSlotMembers(const QJsonObject& object)
{
    // One walk over the members is cheaper than 23 look-ups by name.
    SlotMembers positions;
    positions.fill(-1);
    qsizetype position = 0;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it, ++position) {
        const int n = SlotOfKey(it.key());
        if (n != 0)
            positions[static_cast<std::size_t>(n - 1)] = position;
    }
    return positions;
}

QString MemberText(const QJsonObject& object, qsizetype position)
{
    if (position < 0)
        return QString();
    // QJsonValue::toString gives an empty string for a member that is not a string.
    return object.constBegin()[position].toString();
}

SubItemTable SubItemTable::Reset(ChartKind kind)
{
    SubItemTable table;
    for (int i = 0; i < kSlotCount; ++i)
        table.captions[static_cast<std::size_t>(i)] =
            kind == ChartKind::TwentyThreeDay ? kDayCaptionPlaceholder : protocol::SlotCaption(i + 1);
    return table;
}

QStringView SlotCommaRecord::item(int index) const
{
    // Indices are 1-based: item 1 is items_[0].
    if (index < 1 || index > items_.size())
        throw ReplyFault("a sub-item record has too few items");
    return items_[index - 1];
}

std::int32_t SlotCommaRecord::count(int index) const
{
    const auto value = ParseInt32(item(index));
    if (!value)
        throw ReplyFault("a sub-item count is not an integer");
    return *value;
}

std::optional<QString> SlotCommaRecord::caption() const
{
    // The caption is the ninth item, so a record of eight items has none.
    if (items_.size() < 9)
        return std::nullopt;
    return items_[8].toString();
}

double LongShortValue(std::int32_t total, std::int32_t mainNet, std::int32_t retailNet, ChartKind scale)
{
    const double t = total;
    const double m = mainNet;
    const double r = retailNet;
    double f = 0.0;
    // Below a total of 1600, f stays 0, so g is 0.5 and the value is exactly 50 on either chart
    // kind.
    if (total >= 1600) {
        const bool sameSign = (mainNet >= 0 && retailNet >= 0) || (mainNet < 0 && retailNet < 0);
        const double k = sameSign ? 1.8 : 3.3;
        f = (m - k * r) / t;
    }
    double g = f + 0.5;
    // When retail is small against the main force, g is held to 0.2..0.8 before the general
    // 0.05..0.95 bound applies.
    if (std::abs(r) < std::abs(0.2 * m)) {
        if (g > 0.8)
            g = 0.8;
        if (g < 0.2)
            g = 0.2;
    }
    if (g > 0.95)
        g = 0.95;
    if (g < 0.05)
        g = 0.05;
    // Example: total 2000, main 600 and retail −200 have opposite signs, so k = 3.3 and f = (600 +
    // 660) / 2000 = 0.63. Since 200 ≥ 120, g = 1.13 is not held to 0.8; it clamps to 0.95 instead,
    // giving 95.
    double v = 100.0 * g;
    if (scale == ChartKind::TwentyThreeDay) {
        // The stretch grows by 0.1 per 50000 of total from 3 at 400000, bounded to 2..4. For total
        // 2000 it is 2.204, so a value of 61 becomes (61 − 50) · 2.204 + 50 = 74.24.
        double stretch = (t - 400000.0) * 0.1 / 50000.0 + 3.0;
        if (stretch < 2.0)
            stretch = 2.0;
        if (stretch > 4.0)
            stretch = 4.0;
        v = (v - 50.0) * stretch + 50.0;
        if (v > 95.0)
            v = 95.0;
        if (v < 5.0)
            v = 5.0;
    }
    return RoundTo2(v);
}

namespace {

// 多开, 多平, 空开, 空平 of one side of a slot.
using Counts = std::array<std::int32_t, 4>;

Counts ReadCounts(const SlotCommaRecord& record, int firstItem)
{
    Counts counts{};
    for (int k = 0; k < 4; ++k)
        counts[static_cast<std::size_t>(k)] = record.count(firstItem + k);
    return counts;
}

// 多开 − 多平 − 空开 + 空平, as 32-bit arithmetic leaves it.
std::int32_t NetOf(const Counts& c)
{
    return Wrap32(std::int64_t{c[0]} - c[1] - c[2] + c[3]);
}

// One slot column of a table: the four counts, the net and, when the reply names it, the caption.
void FillColumn(SubItemTable& table, int column, const Counts& counts, std::int32_t net,
                const QString& caption)
{
    for (int row = 0; row < 4; ++row)
        table.value(row, column) = counts[static_cast<std::size_t>(row)];
    table.value(4, column) = net;
    // An empty caption leaves the default caption that Reset put in the column.
    if (!caption.isEmpty())
        table.captions[static_cast<std::size_t>(column - 1)] = caption;
}

} // namespace

void FillSubItemTables(const QJsonObject& d, SubItemTable& mainTable, SubItemTable& retailTable,
                       std::array<QString, kSlotCount>& slotLabels, SlotTable& table, ChartKind kind,
                       SubItemProgress& progress)
{
    // progress is cleared first, so after a throw it reflects only this run.
    progress = {};
    const SlotMembers members = FindSlotMembers(d);
    for (int i = 1; i <= kSlotCount; ++i) {
        const qsizetype member = members[static_cast<std::size_t>(i - 1)];
        // Every slot must be present; a missing one throws before anything of that slot is
        // written.
        if (member < 0)
            throw ReplyFault("a slot of d is missing");
        SlotRecord& slot = table[i];
        const auto fillMain = [&](const Counts& main, const QString& caption) {
            slot.mainLongOpen = main[0];
            slot.mainLongClose = main[1];
            slot.mainShortOpen = main[2];
            slot.mainShortClose = main[3];
            slot.mainNet = NetOf(main);
            slot.mainVolume = Wrap32(std::int64_t{main[0]} + main[1] + main[2] + main[3]);
            FillColumn(mainTable, i, main, slot.mainNet, caption);
            // This is set only after the main column and its caption are written, so it counts
            // whole columns.
            progress.mainColumns = i;
        };
        const auto fillRetail = [&](const Counts& retail, const QString& caption) {
            slot.retailLongOpen = retail[0];
            slot.retailLongClose = retail[1];
            slot.retailShortOpen = retail[2];
            slot.retailShortClose = retail[3];
            slot.retailNet = NetOf(retail);
            FillColumn(retailTable, i, retail, slot.retailNet, caption);
            if (!caption.isEmpty())
                slotLabels[static_cast<std::size_t>(i - 1)] = caption;
        };

        QString text = MemberText(d, member);
        std::array<std::int32_t, 8> counts;
        QStringView captionItem;
        // When ReadPlainIntegers takes all eight counts and the caption item in one pass, no
        // SlotCommaRecord is built.
        if (ReadPlainIntegers(text, counts.data(), counts.size(), &captionItem)) {
            const QString caption = captionItem.toString();
            fillMain({counts[0], counts[1], counts[2], counts[3]}, caption);
            fillRetail({counts[4], counts[5], counts[6], counts[7]}, caption);
        } else {
            // Main-force items first: a bad retail item leaves the main-force column filled.
            const SlotCommaRecord record(std::move(text));
            const QString caption = record.caption().value_or(QString());
            fillMain(ReadCounts(record, 1), caption);
            fillRetail(ReadCounts(record, 5), caption);
        }
        // The slot value needs both nets, so it is computed only once the retail side has
        // succeeded; a slot that throws gets no new value.
        slot.slotValue = LongShortValue(slot.mainVolume, slot.mainNet, slot.retailNet, kind);
        progress.completed = i;
    }
}

} // namespace orvandel::engine
