#include "alerts/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace orvandel::alerts {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kExpireMs = 15000;

} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus)
{
    if (!bus_.isConnected())
        return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString& summary, const QString& body, std::function<void()> onView)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QStringList actions{QLatin1String(kViewAction), QString::fromUtf8("查看")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("orvandel"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    call << QStringLiteral("Orvandel") << uint(0) << QStringLiteral("orvandel") << summary << body << actions
         << hints << kExpireMs;
    // Asynchronous: a missing or slow notification service must never hold up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onView = std::move(onView)](QDBusPendingCallWatcher* finished) mutable {
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isValid())
                    remember(reply.value(), std::move(onView));
                finished->deleteLater();
            });
}

void DesktopNotifier::remember(uint id, std::function<void()> onView)
{
    if (!viewActions_.contains(id))
        order_.append(id);
    viewActions_.insert(id, std::move(onView));
    while (order_.size() > kMaxRemembered)
        viewActions_.remove(order_.takeFirst());
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action)
{
    if (action != QLatin1String(kViewAction) && action != QLatin1String("default"))
        return;
    const auto found = viewActions_.find(id);
    if (found == viewActions_.end())
        return;
    const std::function<void()> onView = std::move(found.value());
    viewActions_.erase(found);
    order_.removeOne(id);
    if (onView)
        onView();
}

void DesktopNotifier::onNotificationClosed(uint id, uint /*reason*/)
{
    if (viewActions_.remove(id) > 0)
        order_.removeOne(id);
}

} // namespace orvandel::alerts
