#pragma once

#include "features/BeepGate.h"
#include "protocol/SignalWire.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orvandel::settings {
class AlertSettings;
}

namespace orvandel::features {

class SignalChannel;

// One pushed signal, as the service sent it.
using Signal = protocol::PushedSignal;

// Whether the user's settings let the signal through: long/short values at or beyond the
// thresholds and needles with the long/short switch, turning points and breakouts with the
// turning-point switch, nothing else.
bool ShouldAlert(int value, const settings::AlertSettings& settings);

// A signal that passed the user's settings, with its variety's name from the catalogue.
struct PassedSignal
{
    Signal signal;
    QString name;
};

// What becomes of the pushed signals before anyone sees them: each is read, the user's settings
// filter it, and one that passes rings the beep (at most once every three seconds, and even for
// a variety the catalogue lacks); those of known varieties are then announced together. How they
// are shown (pop-ups, the desktop's notifications) is the presenter's.
class SignalFeed : public QObject
{
    Q_OBJECT

public:
    explicit SignalFeed(const settings::AlertSettings& settings, QObject* parent = nullptr);

    // Datagrams that arrived together, oldest first.
    void handle(const QList<QByteArray>& datagrams);
    void handle(const QByteArray& datagram) { handle(QList<QByteArray>{datagram}); }

    // Opens the channel on `port` and hands what it brings to handle(); the channel announces
    // `account` to the service unless `announce` is false (a second copy of the program stays
    // silent). False when the port cannot be had: no signals come then.
    bool listen(quint16 port, const QString& serviceHost, quint16 heartbeatPort, const QString& account,
                bool announce);
    SignalChannel* channel() const { return channel_; }

signals:
    void beepDue();
    // Those of one handle() that passed, oldest first; never empty.
    void signalsPassed(const QList<PassedSignal>& passed);

private:
    const settings::AlertSettings& settings_;
    BeepGate beep_;
    SignalChannel* channel_ = nullptr;
};

} // namespace orvandel::features
