/*
 * Keeps a newest-first table model of the signals that reached the user, holding at most kMostKept
 * rows. add() first finds the batch's trading day and resets the model when it differs. It then
 * removes the oldest rows to make room, puts the batch on top in reverse, and adds whatever did
 * not fit to the dropped count. data() and headerData() serve three columns, plus SideRole for the
 * mark's colour.
 */
#include "features/TodaysSignals.h"

#include "platform/Clock.h"
#include "protocol/TradingCalendar.h"

#include <algorithm>

namespace orvandel::features {

TodaysSignals::TodaysSignals(QObject* parent) : QAbstractTableModel(parent) {}

void TodaysSignals::add(const QList<PassedSignal>& passed)
{
    if (passed.isEmpty())
        return;
    const QDate today = platform::Clock::current().now().date();
    // A batch arrives within moments, so its newest signal names the day for all of it.
    const QDate day = protocol::SignalTradingDate(today, passed.last().signal.time);
    if (day != tradingDay_)
        startDay(day);

    // Only what can stay is inserted; the rest is counted straight away.
    const int incoming = static_cast<int>(std::min<qsizetype>(passed.size(), kMostKept));
    // With 1990 rows held and a batch of 30: incoming is 30, skipped 0 and overflow 20, so rows
    // 1970 to 1989 go before the 30 are inserted at the top, and dropped grows by 20. A batch of
    // 2500 keeps its newest 2000, skips 500, and removes every row already held.
    const int skipped = static_cast<int>(passed.size()) - incoming;
    const int overflow = std::max(0, static_cast<int>(entries_.size()) + incoming - kMostKept);
    if (overflow > 0) {
        const int first = static_cast<int>(entries_.size()) - overflow;
        beginRemoveRows({}, first, static_cast<int>(entries_.size()) - 1);
        entries_.remove(first, overflow);
        endRemoveRows();
    }

    beginInsertRows({}, 0, incoming - 1);
    QList<Entry> fresh;
    fresh.reserve(incoming);
    // Walks the batch from its newest end, so the newest signal lands in row 0 and only the newest
    // `incoming` are taken.
    for (auto it = passed.rbegin(); it != passed.rbegin() + incoming; ++it)
        fresh.append({*it, MarkOf(it->signal.direction, it->signal.value)});
    entries_ = fresh + entries_;
    endInsertRows();

    if (overflow + skipped > 0) {
        dropped_ += overflow + skipped;
        emit droppedChanged(dropped_);
    }
}

void TodaysSignals::startDay(const QDate& day)
{
    beginResetModel();
    entries_.clear();
    tradingDay_ = day;
    endResetModel();
    // droppedChanged fires only when the count actually changes.
    if (dropped_ != 0) {
        dropped_ = 0;
        emit droppedChanged(0);
    }
}

int TodaysSignals::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int TodaysSignals::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TodaysSignals::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = entries_.at(index.row());
    if (role == SideRole)
        return static_cast<int>(entry.mark.side);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case TimeColumn:
        return entry.passed.signal.time;
    case VarietyColumn:
        return entry.passed.name;
    case MarkColumn:
        return entry.mark.text;
    default:
        return {};
    }
}

QVariant TodaysSignals::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return QStringLiteral("时间");
    case VarietyColumn:
        return QStringLiteral("品种");
    case MarkColumn:
        return QStringLiteral("信号");
    default:
        return {};
    }
}

} // namespace orvandel::features
