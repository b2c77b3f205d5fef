#include "alerts/SignalAlerts.h"

#include "alerts/AlertPopup.h"
#include "alerts/DesktopNotifier.h"
#include "features/SignalChannel.h"
#include "platform/widgets/Tone.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace orvandel::alerts {

static_assert(features::SignalChannel::kMostKept == SignalAlerts::kMaxOpenPopups,
              "a batch keeps what its pop-ups can show");

SignalAlerts::SignalAlerts(features::SignalFeed& feed, ViewHandler view, Presentation presentation,
                           QObject* parent)
    : QObject(parent), view_(std::move(view)), presentation_(presentation)
{
    connect(&feed, &features::SignalFeed::beepDue, this, [] {
        platform::Tone::current().play(features::BeepGate::kHertz, features::BeepGate::kMilliseconds);
    });
    connect(&feed, &features::SignalFeed::signalsPassed, this, &SignalAlerts::present);
    notificationTimer_ = new QTimer(this);
    notificationTimer_->setSingleShot(true);
    notificationTimer_->setInterval(kNotificationIntervalMs);
    connect(notificationTimer_, &QTimer::timeout, this, [this] {
        if (!notificationOutdated_)
            return;
        postNotification();
        notificationTimer_->start();
    });
}

SignalAlerts::~SignalAlerts()
{
    dropNotification();
    for (const QPointer<AlertPopup>& popup : std::as_const(popups_))
        delete popup.data();
}

void SignalAlerts::setNotifications(DesktopNotifier* notifier, Unwatched unwatched)
{
    dropNotification();
    if (notifier_)
        disconnect(notifier_, nullptr, this, nullptr);
    notifier_ = notifier;
    unwatched_ = std::move(unwatched);
    if (notifier_) {
        connect(notifier_, &DesktopNotifier::closed, this, [this](DesktopNotifier::Key key) {
            // Expired or dismissed: the next signal posts a fresh one, counting from there.
            if (key == notification_)
                dropNotification();
        });
        connect(notifier_, &DesktopNotifier::failed, this, [this] {
            if (presentation_ == Presentation::Notifications)
                emit notificationFailed();
        });
    }
}

void SignalAlerts::present(const QList<Named>& passed)
{
    if (passed.isEmpty())
        return;
    if (presentation_ == Presentation::Notifications) {
        if (!notifier_) {
            emit notificationFailed();
            return;
        }
        tellDesktop(static_cast<int>(passed.size()), passed.last(), nullptr);
        return;
    }
    const auto newest = passed.size() > kMaxOpenPopups ? passed.end() - kMaxOpenPopups : passed.begin();
    for (auto it = newest; it != passed.end(); ++it)
        open(it->signal, it->name);
    if (notifier_ && unwatched_ && unwatched_())
        tellDesktop(static_cast<int>(passed.size()), passed.last(), popups_.last());
}

void SignalAlerts::tellDesktop(int count, const Named& newest, AlertPopup* popup)
{
    notifiedCount_ += count;
    notifiedNewest_ = newest;
    notifiedPopup_ = popup;
    if (notificationTimer_->isActive()) {
        notificationOutdated_ = true;
        return;
    }
    postNotification();
    notificationTimer_->start();
}

void SignalAlerts::postNotification()
{
    notificationOutdated_ = false;
    if (!notifier_)
        return;
    const Signal& signal = notifiedNewest_.signal;
    const QString& name = notifiedNewest_.name;
    const SignalMark mark = MarkOf(signal.direction, signal.value);
    QString body = QStringLiteral("%1  品种：%2  时间：%3").arg(mark.text, name, signal.time);
    if (notifiedCount_ > 1)
        body = QStringLiteral("收到 %1 个信号，最新：").arg(notifiedCount_) + body;
    const QPointer<AlertPopup> guard = notifiedPopup_;
    // The notifier is not ours and may outlive us: the action reaches us only while we live.
    const QPointer<SignalAlerts> self(this);
    notification_ = notifier_->notify(
        QStringLiteral("Orvandel信号"), body,
        [self, guard, signal, name] {
            if (!self)
                return;
            if (guard) {
                guard->viewNow();
                return;
            }
            // Viewed, the notification has said its piece; the next signal is told afresh.
            self->dropNotification();
            if (self->view_)
                self->view_(name, signal.code, signal.time);
        },
        notification_);
    // Without a session bus nothing is posted, and no answer will say so.
    if (notification_ == 0) {
        dropNotification();
        if (presentation_ == Presentation::Notifications)
            emit notificationFailed();
    }
}

void SignalAlerts::dropNotification()
{
    if (notifier_ && notification_)
        notifier_->close(notification_);
    notification_ = 0;
    notifiedCount_ = 0;
    notifiedPopup_.clear();
    notificationOutdated_ = false;
    if (notificationTimer_)
        notificationTimer_->stop();
}

QList<AlertPopup*> SignalAlerts::popups() const
{
    QList<AlertPopup*> open;
    for (const QPointer<AlertPopup>& popup : popups_) {
        if (popup)
            open.append(popup);
    }
    return open;
}

void SignalAlerts::open(const Signal& signal, const QString& name)
{
    while (popups_.size() >= kMaxOpenPopups) {
        // Closing ends the pop-up, which takes it off the list. The notification stays: it is
        // about to stand for the newer signal.
        const QPointer<AlertPopup> oldest = popups_.first();
        evicting_ = true;
        if (oldest)
            oldest->close();
        evicting_ = false;
        popups_.removeOne(oldest);
    }

    auto* popup = new AlertPopup(signal, name);
    connect(popup, &AlertPopup::ended, this, [this, popup](bool viewed) { onPopupEnded(popup, viewed); });
    const int below = static_cast<int>(popups_.size());
    place(popup, below);
    popup->show();
    popups_.append(popup);
    // Once the window manager has framed the pop-up, its real frame may differ from the estimate.
    place(popup, below);
    QTimer::singleShot(kFramingDelayMs, popup, [this, popup, below] { place(popup, below); });
}

namespace {

// The window manager's frame around a new window is known only once it is on the screen, so the
// frame of a window that is already there stands in for it (offscreen there is none).
QMargins FrameOfShownWindows()
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized())
            continue;
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        if (frame != inner)
            return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom()};
    }
    return {};
}

} // namespace

// The first pop-up sits at the lower right of the work area, each further one its height less
// five pixels higher, so that neighbours overlap by five pixels; from the top limit on they pile
// up there. The number of pop-ups open below it decides the place, so a closed one's place is
// taken again.
void SignalAlerts::place(AlertPopup* popup, int below) const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect own = popup->frameGeometry();
    const QSize outer = own != popup->geometry() ? own.size() : popup->size().grownBy(FrameOfShownWindows());
    const int above = (below + 1) * (outer.height() - 5);
    const int top = std::max(area.height() - above, kHighestTop);
    popup->move(area.x() + area.width() - outer.width(), area.y() + top);
}

void SignalAlerts::onPopupEnded(AlertPopup* popup, bool viewed)
{
    popups_.removeOne(popup);
    // The notification stands for this pop-up: closed or viewed, it has said its piece.
    if (notification_ && popup == notifiedPopup_ && !evicting_)
        dropNotification();
    const Signal signal = popup->signal();
    const QString name = popup->varietyName();
    // Deleted once its own event handling has finished.
    popup->deleteLater();
    if (viewed && view_)
        view_(name, signal.code, signal.time);
}

} // namespace orvandel::alerts
