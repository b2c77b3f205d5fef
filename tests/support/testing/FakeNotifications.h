#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

namespace orvandel::test {

// A private message bus for one test, started by it and stopped with it. The connections named
// "notifier" and "server" to it are closed with it.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when dbus-daemon is missing or did not start.
    const QString& address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess process_;
    QString address_;
};

// A notification service that records what it is asked to show and to close, and keeps the ids
// of the notifications it shows (a replaced one keeps its id while it is open).
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown
    {
        uint replacesId = 0;
        QString summary, body;
        QStringList actions;
    };
    QList<Shown> shown;
    QList<uint> closeCalls;
    QSet<uint> open;
    uint lastId = 0; // of the notification shown last

    // Serves notifications on `bus` (under its own connection there); false if it cannot.
    bool serveOn(QDBusConnection bus);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);

private:
    uint nextId_ = 41;
};

} // namespace orvandel::test
