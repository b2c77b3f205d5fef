/*
 * Turns one slot of an engine chart analysis into recorded signals, and renders those signals for
 * clients. SignalsOfSlot reads the slot's marks and makes one RecordedSignal per mark. The chart's
 * kind sets the level, and MarketData supplies the moment each signal formed. record and
 * mergedRecord build the two list records, and hint supplies the merged text. SignalDatagram
 * encodes one signal for a push.
 */
#include "service/Signals.h"

#include "protocol/VarietyCatalogue.h"
#include "service/MarketData.h"

#include <algorithm>
#include <cmath>

namespace orvandel::service {

engine::AnalysisSettings SignalAnalysisSettings()
{
    return engine::AnalysisSettings::ForFrequency(3, true);
}

QString RecordedSignal::hint() const
{
    return protocol::MergedHint(kind, level, bullish(), value);
}

protocol::SignalRecord RecordedSignal::record() const
{
    protocol::SignalRecord record;
    record.time = time.toString(protocol::kDateTimeFormat);
    record.varietyName = protocol::VarietyCatalogue::instance().nameAt(variety);
    record.direction = QString::number(direction);
    // Only a long/short record carries a score and a level; the other kinds leave them unset.
    if (kind == SignalKind::LongShort) {
        record.score = QString::number(value);
        record.level = QString::number(static_cast<int>(level));
    }
    return record;
}

protocol::SignalRecord RecordedSignal::mergedRecord() const
{
    protocol::SignalRecord record;
    record.time = time.toString(protocol::kDateTimeFormat);
    record.varietyName = protocol::VarietyCatalogue::instance().nameAt(variety);
    record.hint = hint();
    return record;
}

std::vector<RecordedSignal> SignalsOfSlot(const engine::ChartAnalysis& analysis, int variety,
                                          const QDate& tradingDate, int slot)
{
    std::vector<RecordedSignal> out;
    // A slot outside 1..kSlotCount, an incomplete analysis or an unanalysed slot yields an empty
    // list.
    if (slot < 1 || slot > engine::kSlotCount || !analysis.complete())
        return out;
    const engine::SlotAnalysis& s = analysis.slot(slot);
    if (!s.analysed)
        return out;
    const bool daily = analysis.kind() == engine::ChartKind::TwentyThreeDay;
    RecordedSignal base;
    base.tradingDate = tradingDate;
    base.variety = variety;
    base.slot = slot;
    base.level = daily ? SignalLevel::Daily : SignalLevel::FifteenMinute;

    // A long/short value is above 0 on the wire (0 and below name the other kinds), so a short
    // signal whose value rounds to 0 still goes out as 1.
    const int longShortValue = std::clamp(static_cast<int>(std::nearbyint(s.blendedValue)), 1, 100);
    // Each signal copies base, so all the signals of one call share their date, variety, slot and
    // level. The value comes from the clamped long/short value, which protocol::SignalValue sets
    // per kind: 87.6 rounds to 88 and 130 clamps to 100. The moment index is 2k+d for kind value k
    // and direction d, so a kind's two directions get the adjacent indices 2k and 2k+1.
    auto add = [&](SignalKind kind, int direction) {
        RecordedSignal signal = base;
        signal.kind = kind;
        signal.direction = direction;
        signal.value = protocol::SignalValue(kind, longShortValue);
        // A fifteen-minute signal forms at a moment of its own inside its slot; the daily ones
        // when the day closes.
        signal.time = daily ? QDateTime(tradingDate, QTime(15, 0))
                            : MarketData::signalMoment(variety, tradingDate, slot,
                                                       static_cast<int>(kind) * 2 + direction);
        out.push_back(signal);
    };
    using engine::Mark;
    // The order of these checks is the order of the output: long/short, then turning points,
    // needles and breakouts. A slot marked both Long and Short yields both signals.
    if (s.marks.has(Mark::Long))
        add(SignalKind::LongShort, 1);
    if (s.marks.has(Mark::Short))
        add(SignalKind::LongShort, 0);
    if (s.marks.has(Mark::TurningBottom))
        add(SignalKind::TurningPoint, 1);
    if (s.marks.has(Mark::TurningTop))
        add(SignalKind::TurningPoint, 0);
    if (s.marks.has(Mark::NeedleBottom))
        add(SignalKind::Needle, 1);
    if (s.marks.has(Mark::NeedleTop))
        add(SignalKind::Needle, 0);
    if (s.marks.has(Mark::BreakoutUp))
        add(SignalKind::Breakout, 1);
    if (s.marks.has(Mark::BreakoutDown))
        add(SignalKind::Breakout, 0);
    return out;
}

// The datagram's text field is left empty, and only the hour and minute of the time go out.
QByteArray SignalDatagram(const RecordedSignal& signal)
{
    const protocol::PushedSignal pushed{protocol::VarietyCatalogue::instance().codeAt(signal.variety),
                                        signal.direction, QString(), signal.value,
                                        signal.time.toString(QStringLiteral("HH:mm"))};
    return protocol::EncodeSignalDatagram(pushed);
}

} // namespace orvandel::service
