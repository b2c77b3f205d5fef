#pragma once

#include "alerts/Signal.h"
#include "features/SignalFeed.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

#include <functional>

namespace orvandel::alerts {

class AlertPopup;
class DesktopNotifier;

// How the signals that passed the feed are shown: the beep sounds when the feed says it is due,
// and the signals go to pop-ups or to the desktop's notifications, as the desktop allows.
//
// With pop-ups (X11), each opens at the lower right of the screen, each further one a little
// higher, and none takes the keyboard. At most twenty are open: a new one past that closes the
// oldest, so that a flood of signals can neither bury the desktop nor use up the program's memory.
// While the main window is not the active window, the signals also go to one desktop
// notification that stands for the newest pop-up.
//
// Where the program cannot place its own windows (a native Wayland session), there are no
// pop-ups: every signal goes to that notification, and when none can be posted the owner is told
// so that it shows the signals another way.
//
// The notification shows the newest signal and, after a burst, how many arrived since it was
// posted. It is replaced in place, at most once a second, and taken away when its pop-up closes or
// it is viewed, so a flood leaves the notification service one notification to keep.
class SignalAlerts : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxOpenPopups = 20;
    // Pop-ups never climb above this distance from the top of the work area.
    static constexpr int kHighestTop = 102;
    static constexpr int kFramingDelayMs = 250;
    // The notification changes at most this often; what arrives meanwhile is told at the end.
    static constexpr int kNotificationIntervalMs = 1000;

    enum class Presentation
    {
        Popups,        // pop-ups, and notifications while the main window is not active
        Notifications, // notifications only
    };

    // Opens the variety's chart window for the signal's time; the pop-up is gone by then.
    using ViewHandler = std::function<void(const QString& name, const QString& code, const QString& time)>;
    // True while the main window is not the active window: pop-ups then have a notification
    // beside them.
    using Unwatched = std::function<bool()>;

    SignalAlerts(features::SignalFeed& feed, ViewHandler view,
                 Presentation presentation = Presentation::Popups, QObject* parent = nullptr);
    ~SignalAlerts() override;

    // The notifier belongs to the caller; either may go first. What is open on the desktop is
    // closed when these alerts go.
    void setNotifications(DesktopNotifier* notifier, Unwatched unwatched);

    // The open pop-ups, oldest first.
    QList<AlertPopup*> popups() const;
    int popupCount() const { return static_cast<int>(popups_.size()); }

signals:
    // Signals were to reach the user through the desktop's notifications alone, and no
    // notification could be posted (no notification service, or no session bus).
    void notificationFailed();

private:
    using Named = features::PassedSignal;

    // Signals that passed together, oldest first: only the newest twenty open pop-ups (the older
    // ones would be closed at once).
    void present(const QList<Named>& passed);
    void open(const Signal& signal, const QString& name);
    // `count` more signals arrived, `newest` the last of them, shown by `popup` if there is one.
    void tellDesktop(int count, const Named& newest, AlertPopup* popup);
    void postNotification();
    void dropNotification();
    // Places a pop-up above `below` open ones.
    void place(AlertPopup* popup, int below) const;
    void onPopupEnded(AlertPopup* popup, bool viewed);

    ViewHandler view_;
    Presentation presentation_;
    QPointer<DesktopNotifier> notifier_;
    Unwatched unwatched_;
    QTimer* notificationTimer_ = nullptr;
    quint64 notification_ = 0;           // the notification's key while it is open
    int notifiedCount_ = 0;              // the signals it tells of
    Named notifiedNewest_;               // the one it shows
    QPointer<AlertPopup> notifiedPopup_; // that signal's pop-up, if it has one
    bool notificationOutdated_ = false;
    bool evicting_ = false;              // the oldest pop-up is closing to make room
    QList<QPointer<AlertPopup>> popups_; // open ones, oldest first
};

} // namespace orvandel::alerts
