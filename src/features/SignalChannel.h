#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <array>

class QTimer;
class QUdpSocket;
class QHostInfo;

namespace orvandel::settings {
class AlertSettings;
}

namespace orvandel::features {

// The UDP socket on which the data service pushes signals. The same socket announces the
// account to the service every thirty seconds, so the service learns the address and port at
// which this computer is reached from outside and sends its signals there. Only datagrams from
// the service's own address are taken: anyone else who can reach the port is ignored.
//
// A flood must neither stall the program nor fill its memory: each turn of the event loop reads
// a bounded number of datagrams into one buffer, and of those that are signals the user's settings
// let through only the newest twenty (as many pop-ups as can be open) are kept until they are
// handed on, a few at a time.
// Every datagram that is not handed on is counted by the reason it was dropped.
class SignalChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHeartbeatIntervalMs = 30000;
    // The most datagrams read in one turn of the event loop.
    static constexpr int kReadsPerTurn = 64;
    // The most datagrams kept to be handed on: as many pop-ups as can be open.
    static constexpr int kMostKept = 20;
    // The most handed on in one turn, oldest first; the rest follow in later turns.
    static constexpr int kMostHandedOnAtOnce = 5;
    // While datagrams come faster than a turn may read them, hand-ons come at most this often;
    // otherwise at the end of the turn that read them.
    static constexpr int kFloodHandOnIntervalMs = 250;

    // Why a datagram was not handed on.
    enum class Drop
    {
        Stranger,   // not from the service's address
        Oversize,   // larger than protocol::kMaxDatagramSize
        Malformed,  // no signal
        Filtered,   // a signal that the user's alert settings hold back
        Superseded, // kept, but newer ones took its place before it was handed on
    };
    static constexpr int kDropReasons = 5;

    explicit SignalChannel(QObject* parent = nullptr);
    ~SignalChannel() override;

    // Binds the socket on all local IPv4 addresses at `port`, not shared with another socket.
    // False (and the channel stays closed, silently) when the port is taken, for example by a
    // first copy of the program.
    bool open(quint16 port);
    bool isOpen() const;
    quint16 localPort() const;

    // Where the service is: its host name or address, and its heartbeat port. The host is
    // looked up without blocking, again before every heartbeat.
    void setService(const QString& host, quint16 heartbeatPort);

    // Announces `phone` now and every thirty seconds after. Failures are silent; the next
    // heartbeat follows on time.
    void startHeartbeats(const QString& phone);

    // The settings whose filter signals must pass to be kept (read at each datagram); without
    // them every signal passes. They must outlive the channel.
    void filterBy(const settings::AlertSettings* settings);

    // Datagrams read since the channel opened, and how many of them were dropped for `reason`.
    quint64 datagramsRead() const { return read_; }
    quint64 dropped(Drop reason) const { return dropped_[static_cast<std::size_t>(reason)]; }

signals:
    // Signals from the service that pass the settings, oldest first: of those that came in a
    // flood, only the newest kMostKept; at most kMostHandedOnAtOnce in one turn.
    void datagramsArrived(const QList<QByteArray>& datagrams);

private:
    void readDatagrams();
    void take(qint64 size, const QHostAddress& sender);
    void drop(Drop reason, const QHostAddress& sender);
    void scheduleHandOn(bool mayHandOnNow);
    void handOn();
    void lookUpService();
    void onServiceLookedUp(const QHostInfo& info);
    void sendHeartbeat();

    QUdpSocket* socket_ = nullptr;
    QTimer* heartbeatTimer_ = nullptr;
    QTimer* handOnTimer_ = nullptr; // the next hand-on while a flood lasts
    QString serviceHost_;
    quint16 heartbeatPort_ = 0;
    QList<QHostAddress> serviceAddresses_; // IPv4 addresses of the service host
    QString phone_;
    int lookupId_ = -1;

    const settings::AlertSettings* settings_ = nullptr;
    QByteArray buffer_;      // one datagram and a byte more, to see one too large
    QList<QByteArray> kept_; // oldest first, at most kMostKept
    QElapsedTimer sinceHandOn_;
    QElapsedTimer sinceFullTurn_; // since a turn last found more than it may read
    quint64 read_ = 0;
    std::array<quint64, kDropReasons> dropped_{};
};

} // namespace orvandel::features
