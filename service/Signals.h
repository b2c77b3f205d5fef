#pragma once

#include "engine/Analysis.h"
#include "protocol/SignalWire.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace orvandel::service {

using protocol::SignalKind;
using protocol::SignalLevel;

// One signal of one variety, as the service derives, records and pushes it.
struct RecordedSignal
{
    QDate tradingDate;
    // When it formed: a moment inside its slot, after the slot's start and at or before its end
    // (night slots: the evening before the trading date); a daily one at 15:00 of its date.
    QDateTime time;
    int variety = 0; // catalogue index
    int slot = 0;    // 1..23 of the fifteen-minute chart; 23 for the daily level
    SignalLevel level = SignalLevel::FifteenMinute;
    SignalKind kind = SignalKind::LongShort;
    int direction = 0; // 1 long (bullish), 0 short (bearish)
    int value = 0;     // the datagram's `dv` (protocol::SignalValue)

    bool bullish() const { return direction != 0; }
    // The text of the merged lists.
    QString hint() const;
    // The record of its kind's list: with score and level for a long/short signal.
    protocol::SignalRecord record() const;
    // The record of the merged lists.
    protocol::SignalRecord mergedRecord() const;
    bool operator==(const RecordedSignal&) const = default;
};

// The engine's analysis settings the service derives its signals with: the most sensitive
// signal frequency, so that every signal any client may want is sent; each client filters by its
// own thresholds.
engine::AnalysisSettings SignalAnalysisSettings();

// The signals that slot `slot` of an analysed chart shows: its 多/空 marks, needles, breakouts and
// turning points. The chart's kind decides the level.
std::vector<RecordedSignal> SignalsOfSlot(const engine::ChartAnalysis& analysis, int variety,
                                          const QDate& tradingDate, int slot);

// The datagram pushed to clients: {"pcode":…,"s":…,"dv":…,"time":"HH:mm"}, ASCII JSON. The time is
// the hour and minute at which the signal formed, inside its slot, which the client's trading-date
// rule (from 21:00 the next day) maps back to the signal's trading date: no slot spans 21:00.
QByteArray SignalDatagram(const RecordedSignal& signal);

} // namespace orvandel::service
