#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <functional>

namespace orvandel::alerts {

// Desktop notifications through the freedesktop notification service on the session bus. The
// program uses them beside its pop-ups while its main window is out of sight, because a
// notification reaches the user where a window of a hidden program may not (on Wayland, for
// one, the compositor places pop-ups as it likes). Without a notification service nothing
// happens: every call is asynchronous and a failed one is forgotten.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    // The action key of the notification's one button.
    static constexpr const char* kViewAction = "view";
    // Notifications whose view action is still remembered; the oldest are forgotten first.
    static constexpr int kMaxRemembered = 100;

    explicit DesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Posts a notification with a "查看" action that runs `onView` (at most once).
    void notify(const QString& summary, const QString& body, std::function<void()> onView);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void remember(uint id, std::function<void()> onView);

    QDBusConnection bus_;
    QHash<uint, std::function<void()>> viewActions_;
    QList<uint> order_; // oldest first
};

} // namespace orvandel::alerts
