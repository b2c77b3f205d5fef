/*
 * Binds the UDP socket on which the service pushes signals, looks up the service's host, and sends
 * heartbeats from that same socket. setService fills the address list. The thirty-second timer
 * does not send heartbeats itself: it runs lookUpService, and a heartbeat goes out only once
 * addresses are known. Those same addresses decide which incoming datagrams are kept.
 * readDatagrams emits everything that one readyRead delivers as a single batch.
 */
#include "alerts/SignalChannel.h"

#include "alerts/Signal.h"
#include "protocol/Gbk.h"
#include "protocol/RequestEnvelope.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace orvandel::alerts {
namespace {

// An IPv4 address as the socket reports senders, whatever form the lookup gave.
QHostAddress AsIPv4(const QHostAddress& address)
{
    // toIPv4Address also converts IPv4-mapped IPv6 forms, so a lookup that returns one of those
    // still compares equal to the sender the IPv4 socket reports. A pure IPv6 address becomes a
    // null address.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : QHostAddress();
}

} // namespace

SignalChannel::SignalChannel(QObject* parent) : QObject(parent)
{
    // The timer is parented to the channel. It starts only in startHeartbeats, and each timeout
    // goes through lookUpService, so the host is resolved again before every heartbeat.
    heartbeatTimer_ = new QTimer(this);
    heartbeatTimer_->setObjectName(QStringLiteral("tmr_udp"));
    heartbeatTimer_->setInterval(kHeartbeatIntervalMs);
    connect(heartbeatTimer_, &QTimer::timeout, this, &SignalChannel::lookUpService);
}

SignalChannel::~SignalChannel()
{
    // A lookup that has not finished is cancelled, so its result is never delivered to a channel
    // that is going away.
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
}

bool SignalChannel::open(quint16 port)
{
    // A second call never rebinds. Only a bound socket is ever stored, so it reports the existing
    // socket's state, whatever `port` it is given.
    if (socket_)
        return socket_->state() == QAbstractSocket::BoundState;
    auto* socket = new QUdpSocket(this);
    socket->setObjectName(QStringLiteral("ips"));
    // Not shared: on Linux a reusable UDP port would let a second copy bind beside the first and
    // take half of its signals.
    if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress)) {
        // The unbound socket is discarded, so socket_ stays null and isOpen() stays false.
        delete socket;
        return false;
    }
    socket_ = socket;
    // Datagrams are read only after the bind has succeeded, so readDatagrams can rely on socket_.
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
    // Clearing at once stops datagrams from the previous host being accepted. It also stops
    // heartbeats going to that host until the new lookup fills the list.
    serviceAddresses_.clear();
    lookUpService();
}

void SignalChannel::startHeartbeats(const QString& phone)
{
    phone_ = phone;
    // The first heartbeat is attempted at once. If the host is still being looked up it is skipped
    // silently, and onServiceLookedUp sends it when the addresses arrive.
    sendHeartbeat();
    heartbeatTimer_->start();
}

void SignalChannel::readDatagrams()
{
    // Everything read in this one readyRead is emitted together, in arrival order, so listeners
    // see a burst as one batch.
    QList<QByteArray> accepted;
    while (socket_->hasPendingDatagrams()) {
        const qint64 size = socket_->pendingDatagramSize();
        // An oversized datagram is dropped rather than truncated. A UDP read takes the whole
        // datagram off the queue, so reading one byte discards all of it.
        if (size > kMaxDatagramSize) {
            char discard = 0;
            socket_->readDatagram(&discard, 1); // takes it off the queue unread
            continue;
        }
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDatagramSize);
        if (!datagram.isValid())
            continue;
        // Senders are compared as IPv4 addresses. A datagram from any address other than the
        // service's is read and dropped, so it does not stay queued.
        if (serviceAddresses_.contains(AsIPv4(datagram.senderAddress())))
            accepted.append(datagram.data());
    }
    if (!accepted.isEmpty())
        emit datagramsArrived(accepted);
}

void SignalChannel::lookUpService()
{
    if (serviceHost_.isEmpty())
        return;
    // A literal address needs no lookup. For example, an IPv4 literal is stored directly and a
    // heartbeat follows at once, while a host name goes to QHostInfo.
    const QHostAddress literal(serviceHost_);
    if (!literal.isNull()) {
        serviceAddresses_ = {AsIPv4(literal)};
        sendHeartbeat();
        return;
    }
    // This tick sends no heartbeat of its own; the pending lookup's callback sends one when it
    // completes.
    if (lookupId_ >= 0)
        return; // the previous lookup is still under way
    lookupId_ = QHostInfo::lookupHost(serviceHost_, this, &SignalChannel::onServiceLookedUp);
}

void SignalChannel::onServiceLookedUp(const QHostInfo& info)
{
    // The id is reset before anything else, so the next timer tick can start a lookup even after
    // this one failed.
    lookupId_ = -1;
    if (info.error() != QHostInfo::NoError)
        return; // keep the addresses of the last lookup that worked
    QList<QHostAddress> addresses;
    // IPv6-only results are dropped and duplicates are merged. For example, an IPv6 address plus
    // the same IPv4 address twice gives a list of one.
    for (const QHostAddress& address : info.addresses()) {
        const QHostAddress v4 = AsIPv4(address);
        if (!v4.isNull() && !addresses.contains(v4))
            addresses.append(v4);
    }
    // A lookup that returned no IPv4 address also keeps the previous list.
    if (addresses.isEmpty())
        return;
    serviceAddresses_ = addresses;
    sendHeartbeat();
}

void SignalChannel::sendHeartbeat()
{
    if (!socket_ || phone_.isEmpty() || serviceAddresses_.isEmpty() || heartbeatPort_ == 0)
        return;
    // The heartbeat carries only the phone, as a serialized request envelope encoded in GBK.
    const QString heartbeat = protocol::RequestEnvelope(protocol::RequestCode::PresenceHeartbeat, phone_).serialize();
    // The heartbeat goes to the first address only, although datagrams from any address in the
    // list are accepted. The result of the write is not checked.
    socket_->writeDatagram(protocol::ToGbk(heartbeat), serviceAddresses_.first(), heartbeatPort_);
}

} // namespace orvandel::alerts
