#include "service/Signals.h"

#include "protocol/VarietyCatalogue.h"
#include "service/MarketData.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace orvandel::service {

engine::AnalysisSettings SignalAnalysisSettings()
{
    return engine::AnalysisSettings::ForFrequency(3, true);
}

QString Signal::hint() const
{
    const bool up = direction != 0;
    const bool daily = level == SignalLevel::Daily;
    // The merged lists show a hint in a column 70 pixels wide, four characters of their font:
    // a daily hint says its level with 日 and uses the short words a trader reads at a glance.
    switch (kind) {
    case SignalKind::LongShort:
        return QStringLiteral("%1%2 %3")
            .arg(daily ? QStringLiteral("日") : QString(), up ? QStringLiteral("多") : QStringLiteral("空"))
            .arg(value);
    case SignalKind::TurningPoint:
        return (daily ? QStringLiteral("日") : QString()) +
               (up ? QStringLiteral("上拐") : QStringLiteral("下拐"));
    case SignalKind::Needle:
        return (daily ? QStringLiteral("日") : QString()) +
               (up ? QStringLiteral("探底针") : QStringLiteral("避雷针"));
    case SignalKind::Breakout:
        if (daily)
            return up ? QStringLiteral("日上破") : QStringLiteral("日下破");
        return up ? QStringLiteral("向上突破") : QStringLiteral("向下突破");
    }
    return {};
}

std::vector<Signal> SignalsOfSlot(const engine::ChartAnalysis& analysis, int variety,
                                  const QDate& tradingDate, int slot)
{
    std::vector<Signal> out;
    if (slot < 1 || slot > engine::kSlotCount || !analysis.complete())
        return out;
    const engine::SlotAnalysis& s = analysis.slot(slot);
    if (!s.analysed)
        return out;
    const bool daily = analysis.kind() == engine::ChartKind::TwentyThreeDay;
    Signal base;
    base.tradingDate = tradingDate;
    base.time = daily ? QDateTime(tradingDate, QTime(15, 0)) : MarketData::slotEnd(tradingDate, slot);
    base.variety = variety;
    base.slot = slot;
    base.level = daily ? SignalLevel::Daily : SignalLevel::FifteenMinute;

    auto add = [&](SignalKind kind, int direction, int value) {
        Signal signal = base;
        signal.kind = kind;
        signal.direction = direction;
        signal.value = value;
        out.push_back(signal);
    };
    // A long/short value is above 0 on the wire (0 and below name the other kinds), so a short
    // signal whose value rounds to 0 still goes out as 1.
    const int value = std::clamp(static_cast<int>(std::nearbyint(s.blendedValue)), 1, 100);
    using engine::Mark;
    if (s.marks.has(Mark::Long))
        add(SignalKind::LongShort, 1, value);
    if (s.marks.has(Mark::Short))
        add(SignalKind::LongShort, 0, value);
    if (s.marks.has(Mark::TurningBottom))
        add(SignalKind::TurningPoint, 1, 0);
    if (s.marks.has(Mark::TurningTop))
        add(SignalKind::TurningPoint, 0, 0);
    if (s.marks.has(Mark::NeedleBottom))
        add(SignalKind::Needle, 1, -1);
    if (s.marks.has(Mark::NeedleTop))
        add(SignalKind::Needle, 0, -1);
    if (s.marks.has(Mark::BreakoutUp))
        add(SignalKind::Breakout, 1, -2);
    if (s.marks.has(Mark::BreakoutDown))
        add(SignalKind::Breakout, 0, -2);
    return out;
}

QByteArray SignalDatagram(const Signal& signal)
{
    const QJsonObject object{
        {QStringLiteral("pcode"), protocol::VarietyCatalogue::instance().codeAt(signal.variety)},
        {QStringLiteral("s"), signal.direction},
        {QStringLiteral("dv"), signal.value},
        {QStringLiteral("time"), signal.time.toString(QStringLiteral("HH:mm"))},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace orvandel::service
