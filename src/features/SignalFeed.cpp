/*
 * Decides which pushed signals reach the user. ShouldAlert maps a value to its kind and checks
 * that kind's switch, and for long/short values also the thresholds. listen opens a SignalChannel
 * that filters with the same settings and feeds its batches to handle. handle decodes and filters
 * each datagram again, rings the beep gate, and names known varieties before emitting one
 * signalsPassed per batch.
 */
#include "features/SignalFeed.h"

#include "features/SignalChannel.h"
#include "protocol/VarietyCatalogue.h"
#include "settings/AlertSettings.h"

namespace orvandel::features {

using protocol::SignalKind;

bool ShouldAlert(int value, const settings::AlertSettings& settings)
{
    const std::optional<SignalKind> kind = protocol::KindOfValue(value);
    // A value of no known kind never alerts.
    if (!kind)
        return false;
    switch (*kind) {
    case SignalKind::LongShort:
        // With an upper threshold of 80 and a lower one of 20, the values 85 and 15 alert but 50
        // does not.
        return settings.longShortAlertsOn() &&
               (value >= settings.upperThreshold() || value <= settings.lowerThreshold());
    case SignalKind::Needle:
        return settings.longShortAlertsOn();
    case SignalKind::TurningPoint:
    case SignalKind::Breakout:
        return settings.turningPointAlertsOn();
    }
    return false;
}
SignalFeed::SignalFeed(const settings::AlertSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings)
{
}

void SignalFeed::handle(const QList<QByteArray>& datagrams)
{
    QList<PassedSignal> passed;
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    for (const QByteArray& datagram : datagrams) {
        std::optional<Signal> signal = protocol::DecodeSignalDatagram(datagram);
        // Filtered here too, because handle can be called directly with datagrams that did not
        // pass through the channel.
        if (!signal || !ShouldAlert(signal->value, settings_))
            continue;
        // The beep comes first: a signal of a variety the catalogue lacks still rings.
        if (beep_.pass())
            emit beepDue();
        const int index = catalogue.indexOfCode(signal->code);
        if (index < 0)
            continue;
        passed.append({std::move(*signal), catalogue.nameAt(index)});
    }
    if (!passed.isEmpty())
        emit signalsPassed(passed);
}

bool SignalFeed::listen(quint16 port, const QString& serviceHost, quint16 heartbeatPort,
                        const QString& account, bool announce)
{
    channel_ = new SignalChannel(this);
    // On failure the closed channel stays in channel_.
    if (!channel_->open(port))
        return false;
    connect(channel_, &SignalChannel::datagramsArrived, this,
            qOverload<const QList<QByteArray>&>(&SignalFeed::handle));
    channel_->filterBy(&settings_);
    channel_->setService(serviceHost, heartbeatPort);
    if (announce)
        channel_->startHeartbeats(account);
    return true;
}

} // namespace orvandel::features
