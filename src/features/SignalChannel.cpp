#include "features/SignalChannel.h"

#include "features/Logging.h"
#include "features/SignalFeed.h"
#include "protocol/Gbk.h"
#include "protocol/RequestEnvelope.h"
#include "settings/AlertSettings.h"

#include <QHostInfo>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <utility>

namespace orvandel::features {
namespace {

const char* dropReasonText(SignalChannel::Drop reason)
{
    switch (reason) {
    case SignalChannel::Drop::Stranger:
        return "not from the service";
    case SignalChannel::Drop::Oversize:
        return "too large";
    case SignalChannel::Drop::Malformed:
        return "not a signal";
    case SignalChannel::Drop::Filtered:
        return "held back by the alert settings";
    case SignalChannel::Drop::Superseded:
        return "superseded by newer signals";
    }
    return "unknown";
}

// An IPv4 address as the socket reports senders, whatever form the lookup gave.
QHostAddress AsIPv4(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : QHostAddress();
}

} // namespace

SignalChannel::SignalChannel(QObject* parent)
    : QObject(parent), buffer_(protocol::kMaxDatagramSize + 1, Qt::Uninitialized)
{
    heartbeatTimer_ = new QTimer(this);
    heartbeatTimer_->setObjectName(QStringLiteral("tmr_udp"));
    heartbeatTimer_->setInterval(kHeartbeatIntervalMs);
    connect(heartbeatTimer_, &QTimer::timeout, this, &SignalChannel::lookUpService);
    handOnTimer_ = new QTimer(this);
    handOnTimer_->setSingleShot(true);
    connect(handOnTimer_, &QTimer::timeout, this, &SignalChannel::handOn);
}

SignalChannel::~SignalChannel()
{
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
}

bool SignalChannel::open(quint16 port)
{
    if (socket_)
        return socket_->state() == QAbstractSocket::BoundState;
    auto* socket = new QUdpSocket(this);
    socket->setObjectName(QStringLiteral("ips"));
    // Not shared: on Linux a reusable UDP port would let a second copy bind beside the first and
    // take half of its signals.
    if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress)) {
        delete socket;
        return false;
    }
    socket_ = socket;
    connect(socket_, &QUdpSocket::readyRead, this, &SignalChannel::readDatagrams);
    return true;
}

bool SignalChannel::isOpen() const
{
    return socket_ != nullptr;
}

quint16 SignalChannel::localPort() const
{
    return socket_ ? socket_->localPort() : 0;
}

void SignalChannel::setService(const QString& host, quint16 heartbeatPort)
{
    serviceHost_ = host;
    heartbeatPort_ = heartbeatPort;
    serviceAddresses_.clear();
    lookUpService();
}

void SignalChannel::startHeartbeats(const QString& phone)
{
    phone_ = phone;
    sendHeartbeat();
    heartbeatTimer_->start();
}

void SignalChannel::filterBy(const settings::AlertSettings* settings)
{
    settings_ = settings;
}

// What is left after one turn's reads, the socket reports again in the next turn, after the
// window's other events.
void SignalChannel::readDatagrams()
{
    int n = 0;
    for (; n < kReadsPerTurn && socket_->hasPendingDatagrams(); ++n) {
        QHostAddress sender;
        const qint64 size = socket_->readDatagram(buffer_.data(), buffer_.size(), &sender);
        if (size < 0)
            break;
        ++read_;
        take(size, sender);
    }
    if (n == kReadsPerTurn)
        sinceFullTurn_.start();
    scheduleHandOn(true);
}

// Every hand-on opens pop-ups, which takes the window's time. A turn that found more than it
// may read means a flood: until none has for a while, hand-ons come no more often than
// kFloodHandOnIntervalMs. Otherwise the next one comes at once, or in the next turn when one was
// just made.
void SignalChannel::scheduleHandOn(bool mayHandOnNow)
{
    if (kept_.isEmpty() || handOnTimer_->isActive())
        return;
    const bool flood = sinceFullTurn_.isValid() && !sinceFullTurn_.hasExpired(kFloodHandOnIntervalMs);
    const qint64 wait = flood && sinceHandOn_.isValid() ? kFloodHandOnIntervalMs - sinceHandOn_.elapsed() : 0;
    if (wait > 0)
        handOnTimer_->start(static_cast<int>(wait));
    else if (mayHandOnNow)
        handOn();
    else
        handOnTimer_->start(0);
}

// Keeps the datagram now in the buffer if it is a signal from the service that passes the
// settings, in place of the oldest one kept when there are enough.
void SignalChannel::take(qint64 size, const QHostAddress& sender)
{
    if (!serviceAddresses_.contains(AsIPv4(sender)))
        return drop(Drop::Stranger, sender);
    if (size > protocol::kMaxDatagramSize)
        return drop(Drop::Oversize, sender);
    const std::optional<Signal> signal =
        protocol::DecodeSignalDatagram(QByteArray::fromRawData(buffer_.constData(), size));
    if (!signal)
        return drop(Drop::Malformed, sender);
    if (settings_ && !ShouldAlert(signal->value, *settings_))
        return drop(Drop::Filtered, sender);
    if (kept_.size() == kMostKept) {
        kept_.removeFirst();
        drop(Drop::Superseded, sender);
    }
    kept_.append(QByteArray(buffer_.constData(), size)); // its own size, not the buffer's
}

// Each drop is a debug line (off unless asked for, so that a flood does not flood the log); the
// first of each kind is also a warning, except signals the user chose not to see.
void SignalChannel::drop(Drop reason, const QHostAddress& sender)
{
    const QString from = sender.toString();
    qCDebug(lcSignals).noquote() << "signal datagram from" << from << "dropped:" << dropReasonText(reason);
    if (++dropped_[static_cast<std::size_t>(reason)] > 1)
        return;
    switch (reason) {
    case Drop::Stranger: {
        QStringList service;
        for (const QHostAddress& address : std::as_const(serviceAddresses_))
            service.append(address.toString());
        qCWarning(lcSignals).noquote() << "signal datagram from" << from << "dropped: not from the service at"
                                       << (service.isEmpty() ? QStringLiteral("(not looked up yet)")
                                                             : service.join(QStringLiteral(", ")))
                                       << "(further ones are only counted)";
        break;
    }
    case Drop::Oversize:
        qCWarning(lcSignals).noquote()
            << "signal datagram from" << from << "dropped: larger than" << protocol::kMaxDatagramSize
            << "bytes (further ones are only counted)";
        break;
    case Drop::Malformed:
        qCWarning(lcSignals).noquote()
            << "signal datagram from" << from << "dropped: not a signal (further ones are only counted)";
        break;
    case Drop::Superseded:
        qCWarning(lcSignals).noquote() << "signals arrive faster than they are shown: only the newest"
                                       << kMostKept << "of a batch are kept (further ones are only counted)";
        break;
    case Drop::Filtered:
        break;
    }
}

void SignalChannel::handOn()
{
    if (kept_.isEmpty())
        return;
    sinceHandOn_.start();
    const qsizetype count = std::min<qsizetype>(kept_.size(), kMostHandedOnAtOnce);
    const QList<QByteArray> batch = kept_.first(count);
    kept_.remove(0, count);
    emit datagramsArrived(batch);
    scheduleHandOn(false);
}

void SignalChannel::lookUpService()
{
    if (serviceHost_.isEmpty())
        return;
    const QHostAddress literal(serviceHost_);
    if (!literal.isNull()) {
        serviceAddresses_ = {AsIPv4(literal)};
        sendHeartbeat();
        return;
    }
    if (lookupId_ >= 0)
        return; // the previous lookup is still under way
    lookupId_ = QHostInfo::lookupHost(serviceHost_, this, &SignalChannel::onServiceLookedUp);
}

void SignalChannel::onServiceLookedUp(const QHostInfo& info)
{
    lookupId_ = -1;
    if (info.error() != QHostInfo::NoError) {
        qCWarning(lcSignals).noquote()
            << "looking up the service host" << serviceHost_ << "failed:" << info.errorString()
            << "(the last addresses found stay in use)";
        return; // keep the addresses of the last lookup that worked
    }
    QList<QHostAddress> addresses;
    for (const QHostAddress& address : info.addresses()) {
        const QHostAddress v4 = AsIPv4(address);
        if (!v4.isNull() && !addresses.contains(v4))
            addresses.append(v4);
    }
    if (addresses.isEmpty()) {
        qCWarning(lcSignals).noquote() << "the service host" << serviceHost_ << "has no IPv4 address";
        return;
    }
    QStringList found;
    for (const QHostAddress& address : std::as_const(addresses))
        found.append(address.toString());
    qCDebug(lcSignals).noquote() << "service host" << serviceHost_ << "is at"
                                 << found.join(QStringLiteral(", "));
    serviceAddresses_ = addresses;
    sendHeartbeat();
}

void SignalChannel::sendHeartbeat()
{
    if (!socket_ || phone_.isEmpty() || serviceAddresses_.isEmpty() || heartbeatPort_ == 0)
        return;
    const QString heartbeat =
        protocol::RequestEnvelope(protocol::RequestCode::PresenceHeartbeat, phone_).serialize();
    const QString to = QStringLiteral("%1:%2").arg(serviceAddresses_.first().toString()).arg(heartbeatPort_);
    if (socket_->writeDatagram(protocol::ToGbk(heartbeat), serviceAddresses_.first(), heartbeatPort_) < 0)
        qCWarning(lcSignals).noquote() << "heartbeat to" << to << "not sent:" << socket_->errorString();
    else
        qCDebug(lcSignals).noquote() << "heartbeat sent to" << to;
}

} // namespace orvandel::features
