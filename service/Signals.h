#pragma once

#include "engine/Analysis.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace orvandel::service {

// How far a signal looks: one fifteen-minute slot, or one trading day of the 23-day chart.
enum class SignalLevel : int
{
    FifteenMinute = 0,
    Daily = 1,
};

// What a signal says, as the statistics tabs group them.
enum class SignalKind : int
{
    LongShort = 0,
    TurningPoint = 1,
    Needle = 2,
    Breakout = 3,
};

// One signal of one variety, as it is recorded and pushed.
struct Signal
{
    QDate tradingDate;
    QDateTime time;  // when its slot ended (night slots: the evening before the trading date)
    int variety = 0; // catalogue index
    int slot = 0;    // 1..23 of the fifteen-minute chart; 23 for the daily level
    SignalLevel level = SignalLevel::FifteenMinute;
    SignalKind kind = SignalKind::LongShort;
    int direction = 0; // 1 long (bullish), 0 short (bearish)
    // The datagram's `dv`: the long/short value (1..100) of a long/short signal, else the kind's
    // code: 0 turning point, −1 needle, −2 breakout.
    int value = 0;

    // The text of the merged lists.
    QString hint() const;
    bool operator==(const Signal&) const = default;
};

// The engine's analysis settings the service derives its signals with: the most sensitive
// signal frequency, so that every signal any client may want is sent; each client filters by its
// own thresholds.
engine::AnalysisSettings SignalAnalysisSettings();

// The signals that slot `slot` of an analysed chart shows: its 多/空 marks, needles, breakouts and
// turning points. The chart's kind decides the level.
std::vector<Signal> SignalsOfSlot(const engine::ChartAnalysis& analysis, int variety,
                                  const QDate& tradingDate, int slot);

// The datagram pushed to clients: {"pcode":…,"s":…,"dv":…,"time":"HH:mm"}, ASCII JSON. The time is
// the slot's end, which the client's trading-date rule (from 21:00 the next day) maps back to the
// signal's trading date.
QByteArray SignalDatagram(const Signal& signal);

} // namespace orvandel::service
