/*
 * Provides a private session D-Bus for tests and an in-memory notification service to serve on it.
 * PrivateBus starts dbus-daemon with its socket in its own temporary folder and keeps the address
 * the daemon prints. The address stays empty when no daemon is found, the folder is invalid, or
 * the daemon does not start or print within 5 s each. FakeNotificationService records each Notify
 * and CloseNotification in public lists and keeps the set of ids still open.
 */
#include "testing/FakeNotifications.h"

#include <QStandardPaths>
#include <QTest>

namespace orvandel::test {

PrivateBus::PrivateBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !folder_.isValid())
        return;
    process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address"),
                            QStringLiteral("--address=unix:dir=") + folder_.path()});
    if (!process_.waitForStarted(5000))
        return;
    // A line may already be buffered, so canReadLine is checked before each 100 ms wait for more
    // output.
    if (!QTest::qWaitFor([&] { return process_.canReadLine() || process_.waitForReadyRead(100); }, 5000))
        return;
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // The connections under these names are dropped before the daemon they lead to is stopped.
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier"));
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        process_.waitForFinished(5000);
    }
}

bool FakeNotificationService::serveOn(QDBusConnection bus)
{
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint FakeNotificationService::Notify(const QString&, uint replacesId, const QString&, const QString& summary,
                                     const QString& body, const QStringList& actions, const QVariantMap&, int)
{
    shown.append({replacesId, summary, body, actions});
    // A replacesId that is still open keeps its id: with 3 open, Notify(…, 3, …) returns 3. Zero,
    // or an id already closed, takes a fresh one. Either way, `shown` records the replacesId as
    // asked.
    const uint id = open.contains(replacesId) ? replacesId : nextId_++;
    open.insert(id);
    lastId = id;
    return id;
}

void FakeNotificationService::CloseNotification(uint id)
{
    closeCalls.append(id);
    open.remove(id);
}

} // namespace orvandel::test
