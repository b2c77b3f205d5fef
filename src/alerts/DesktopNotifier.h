#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

namespace orvandel::alerts {

// Desktop notifications through the freedesktop notification service on the session bus. The
// program uses them beside its pop-ups while its main window is out of sight, because a
// notification reaches the user where a window of a hidden program may not (on Wayland, for
// one, the compositor places pop-ups as it likes). Without a notification service nothing
// happens: every call is asynchronous and a failed one is forgotten.
//
// Each notification has a key of the program's own, valid from `notify` on, before the service
// has answered with its id: a notification can be replaced or closed at any time.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    using Key = quint64; // 0: no notification
    // The action key of the notification's one button.
    static constexpr const char* kViewAction = "view";
    // At most this many are open at once: another one closes the oldest.
    static constexpr int kMaxOpen = 20;

    explicit DesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);

    // Posts a notification with a "查看" action that runs `onView` (at most once). With the key
    // of one that is still open as `replacing`, that one shows the new text and action in its
    // place and keeps its key. Returns the notification's key.
    Key notify(const QString& summary, const QString& body, std::function<void()> onView, Key replacing = 0);
    // Takes the notification off the desktop.
    void close(Key key);
    bool isOpen(Key key) const;

signals:
    // The notification is gone without `close`: it expired, the user dismissed it, or the
    // service could not show it.
    void closed(Key key);
    // It could not be shown: no notification service answered, or it refused. Follows `closed`.
    void failed(Key key);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Text
    {
        QString summary, body;
    };
    struct Entry
    {
        uint id = 0; // the service's id, 0 until its answer is in
        std::function<void()> onView;
        bool answerPending = false;
        bool closeOnAnswer = false;
        bool textPending = false; // `text` waits for the service's answer
        Text text;
    };

    void post(Key key, const Text& text, uint replacesId);
    void onPosted(Key key, uint id);
    void onPostFailed(Key key);
    void sendClose(uint id);
    void forget(Key key);

    QDBusConnection bus_;
    bool failureLogged_ = false; // the first failure is a warning, the rest debug lines
    QHash<Key, Entry> entries_;
    QHash<uint, Key> keysById_;
    QList<Key> order_; // open ones, oldest first
    Key nextKey_ = 1;
};

} // namespace orvandel::alerts
