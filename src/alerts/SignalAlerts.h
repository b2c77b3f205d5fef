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
// and a pop-up opens at the lower right of the screen, each further one a little higher. At most twenty
// pop-ups are open: a new one past that closes the oldest, so that a flood of signals can neither bury the
// desktop nor use up the program's memory.
//
// While the main window is out of sight, the signals also go to one desktop notification that
// stands for the newest pop-up: it shows that signal and, after a burst, how many arrived since
// it was posted. It is replaced in place, at most once a second, and taken away when its pop-up
// closes or is viewed, so a flood leaves the notification service one notification to keep.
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

    // Opens the variety's chart window for the signal's time; the pop-up is gone by then.
    using ViewHandler = std::function<void(const QString& name, const QString& code, const QString& time)>;
    // True while the main window is hidden or minimised: signals then also go to the desktop's
    // notifications.
    using OutOfSight = std::function<bool()>;

    SignalAlerts(features::SignalFeed& feed, ViewHandler view, QObject* parent = nullptr);
    ~SignalAlerts() override;

    // The notifier belongs to the caller; either may go first. What is open on the desktop is
    // closed when these alerts go.
    void setNotifications(DesktopNotifier* notifier, OutOfSight outOfSight);

    // The open pop-ups, oldest first.
    QList<AlertPopup*> popups() const;
    int popupCount() const { return static_cast<int>(popups_.size()); }

private:
    using Named = features::PassedSignal;

    // Signals that passed together, oldest first: only the newest twenty open pop-ups (the older
    // ones would be closed at once).
    void present(const QList<Named>& passed);
    void open(const Signal& signal, const QString& name);
    // `count` more signals arrived out of sight, `newest` the last of them, shown by `popup`.
    void tellDesktop(int count, const Named& newest, AlertPopup* popup);
    void postNotification();
    void dropNotification();
    // Places a pop-up above `below` open ones.
    void place(AlertPopup* popup, int below) const;
    void onPopupEnded(AlertPopup* popup, bool viewed);

    ViewHandler view_;
    QPointer<DesktopNotifier> notifier_;
    OutOfSight outOfSight_;
    QTimer* notificationTimer_ = nullptr;
    quint64 notification_ = 0;           // the notification's key while it is open
    int notifiedCount_ = 0;              // the signals it tells of
    Named notifiedNewest_;               // the one it shows
    QPointer<AlertPopup> notifiedPopup_; // that signal's pop-up
    bool notificationOutdated_ = false;
    bool evicting_ = false;              // the oldest pop-up is closing to make room
    QList<QPointer<AlertPopup>> popups_; // open ones, oldest first
};

} // namespace orvandel::alerts
