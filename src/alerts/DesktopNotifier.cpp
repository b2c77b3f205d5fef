/*
 * Tracks each desktop notification under a program key while the service's id arrives
 * asynchronously. `notify` creates or updates an entry and `post` sends `Notify`; the reply lands
 * in `onPosted` or `onPostFailed`, which record the id in `keysById_` and carry out what was asked
 * meanwhile: a close (`closeOnAnswer`) or newer text (`textPending`). At most one `Notify` per key
 * is in flight, marked by `answerPending`. The service's `ActionInvoked` and `NotificationClosed`
 * signals are mapped back to keys through `keysById_`.
 */
#include "alerts/DesktopNotifier.h"

#include "alerts/Logging.h"
#include "platform/ApplicationId.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace orvandel::alerts {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kExpireMs = 15000;

} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus)
{
    // Without a bus no service signals are hooked, and `notify` returns 0.
    if (!bus_.isConnected())
        return;
    // The string-based connect lets the bus match the D-Bus signal's argument signature.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotifier::Key DesktopNotifier::notify(const QString& summary, const QString& body,
                                             std::function<void()> onView, Key replacing)
{
    if (!bus_.isConnected())
        return 0;
    const Text text{summary, body};
    // Keys start at 1, so `replacing` 0, or a key already forgotten, falls through to a new
    // notification.
    const auto open = entries_.find(replacing);
    if (open != entries_.end()) {
        Entry& entry = open.value();
        entry.onView = std::move(onView);
        // While a `Notify` is in flight, repeated calls keep only the last text.
        if (entry.answerPending) {
            // Sent once the service has said which notification to replace.
            entry.textPending = true;
            entry.text = text;
        } else {
            entry.answerPending = true;
            post(replacing, text, entry.id);
        }
        return replacing;
    }

    // With 20 open, the 21st first closes the oldest; entries closing while awaiting an answer
    // have already left `order_`.
    while (order_.size() >= kMaxOpen)
        close(order_.first());
    const Key key = nextKey_++;
    Entry& entry = entries_[key];
    entry.onView = std::move(onView);
    entry.answerPending = true;
    order_.append(key);
    // A replaces-id of 0 asks the service for a new notification.
    post(key, text, 0);
    return key;
}

void DesktopNotifier::post(Key key, const Text& text, uint replacesId)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QStringList actions{QLatin1String(kViewAction), QStringLiteral("查看")};
    QVariantMap hints;
    // So that the desktop shows the program's own name and icon with it.
    hints.insert(QStringLiteral("desktop-entry"), QString(platform::kApplicationId));
    // The urgency hint must be a byte; 1 is the specification's normal level.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    // The order follows `Notify`'s signature: application name, replaced id, icon, summary, body,
    // actions, hints, expiry in milliseconds.
    call << QStringLiteral("Orvandel") << replacesId << QString(platform::kApplicationId) << text.summary
         << text.body << actions << hints << kExpireMs;
    // Asynchronous: a missing or slow notification service must never hold up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isValid()) {
                    onPosted(key, reply.value());
                } else {
                    const QString why = reply.error().message();
                    if (failureLogged_)
                        qCDebug(lcAlerts).noquote() << "desktop notification not posted:" << why;
                    else
                        qCWarning(lcAlerts).noquote() << "desktop notification not posted:" << why;
                    failureLogged_ = true;
                    onPostFailed(key);
                }
                // Deleted later because this runs inside the watcher's own signal.
                finished->deleteLater();
            });
}

void DesktopNotifier::onPosted(Key key, uint id)
{
    const auto found = entries_.find(key);
    // The entry was forgotten while waiting; the close is sent only if no live entry owns that id.
    if (found == entries_.end()) {
        // Closed while the service was answering: a notification it made meanwhile goes too.
        if (!keysById_.contains(id))
            sendClose(id);
        return;
    }
    Entry& entry = found.value();
    entry.answerPending = false;
    // A replaced notification that had already gone is shown anew, under another id.
    if (entry.id != id) {
        keysById_.remove(entry.id);
        entry.id = id;
        keysById_.insert(id, key);
    }
    // `close` was called while the answer was pending.
    if (entry.closeOnAnswer) {
        sendClose(id);
        forget(key);
        return;
    }
    // Text queued during the wait now replaces the notification whose id just arrived.
    if (entry.textPending) {
        entry.textPending = false;
        entry.answerPending = true;
        post(key, entry.text, id);
    }
}

void DesktopNotifier::onPostFailed(Key key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return;
    // A nonzero id means an earlier post of this key is on the desktop; it is taken down too.
    const bool wasShown = found->id != 0;
    const bool closing = found->closeOnAnswer;
    if (wasShown)
        sendClose(found->id);
    forget(key);
    // After `close` the caller already knows, so neither signal is sent.
    if (!closing) {
        emit closed(key);
        emit failed(key);
    }
}

void DesktopNotifier::close(Key key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return;
    // No id yet to close by: the close waits for the answer, and clearing `onView` keeps the
    // action from running.
    if (found->answerPending) {
        found->closeOnAnswer = true;
        found->textPending = false;
        found->onView = nullptr;
        // No longer counted among the open ones, though it lingers until the service answers.
        order_.removeOne(key);
        return;
    }
    sendClose(found->id);
    forget(key);
}

bool DesktopNotifier::isOpen(Key key) const
{
    const auto found = entries_.find(key);
    return found != entries_.end() && !found->closeOnAnswer;
}

void DesktopNotifier::sendClose(uint id)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    // The reply is ignored.
    bus_.asyncCall(call);
}

void DesktopNotifier::forget(Key key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return;
    // The mapping is removed only while it still points at this key.
    if (found->id != 0 && keysById_.value(found->id) == key)
        keysById_.remove(found->id);
    entries_.erase(found);
    order_.removeOne(key);
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action)
{
    // "default" is what the service sends when the notification itself is clicked.
    if (action != QLatin1String(kViewAction) && action != QLatin1String("default"))
        return;
    const auto key = keysById_.find(id);
    if (key == keysById_.end())
        return;
    const auto found = entries_.find(key.value());
    if (found == entries_.end())
        return;
    // Cleared before the call, so the callback runs at most once even if invoked again.
    const std::function<void()> onView = std::exchange(found->onView, nullptr);
    if (onView)
        onView();
}

void DesktopNotifier::onNotificationClosed(uint id, uint /*reason*/)
{
    const auto key = keysById_.find(id);
    if (key == keysById_.end())
        return;
    const Key closedKey = key.value();
    // Forgotten before the signal, so handlers already see it closed.
    forget(closedKey);
    emit closed(closedKey);
}

} // namespace orvandel::alerts
