#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;
class QHostInfo;

namespace orvandel::alerts {

// The UDP socket on which the data service pushes signals. The same socket announces the
// account to the service every thirty seconds, so the service learns the address and port at
// which this computer is reached from outside and sends its signals there. Only datagrams from
// the service's own address are taken: anyone else who can reach the port is ignored.
class SignalChannel : public QObject {
    Q_OBJECT

public:
    static constexpr int kHeartbeatIntervalMs = 30000;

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

signals:
    // Datagrams from the service that arrived together, oldest first.
    void datagramsArrived(const QList<QByteArray>& datagrams);

private:
    void readDatagrams();
    void lookUpService();
    void onServiceLookedUp(const QHostInfo& info);
    void sendHeartbeat();

    QUdpSocket* socket_ = nullptr;
    QTimer* heartbeatTimer_ = nullptr;
    QString serviceHost_;
    quint16 heartbeatPort_ = 0;
    QList<QHostAddress> serviceAddresses_; // IPv4 addresses of the service host
    QString phone_;
    int lookupId_ = -1;
};

} // namespace orvandel::alerts
