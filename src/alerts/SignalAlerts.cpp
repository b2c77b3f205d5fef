#include "alerts/SignalAlerts.h"

#include "alerts/AlertPopup.h"
#include "alerts/DesktopNotifier.h"
#include "protocol/VarietyCatalogue.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace orvandel::alerts {

SignalAlerts::SignalAlerts(const settings::AlertSettings& settings, ViewHandler view, QObject* parent)
    : QObject(parent), settings_(settings), view_(std::move(view))
{
}

SignalAlerts::~SignalAlerts()
{
    for (const QPointer<AlertPopup>& popup : std::as_const(popups_))
        delete popup.data();
}

void SignalAlerts::setNotifications(DesktopNotifier* notifier, OutOfSight outOfSight)
{
    notifier_ = notifier;
    outOfSight_ = std::move(outOfSight);
}

void SignalAlerts::handle(const QList<QByteArray>& datagrams)
{
    struct Passed {
        Signal signal;
        QString name;
    };
    QList<Passed> passed;
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    for (const QByteArray& datagram : datagrams) {
        std::optional<Signal> signal = ParseSignal(datagram);
        if (!signal || !ShouldAlert(signal->value, settings_))
            continue;
        // The beep comes first: a signal of a variety the catalogue lacks still rings.
        beep_.beep();
        const int index = catalogue.indexOfCode(signal->code);
        if (index < 0)
            continue;
        passed.append({std::move(*signal), catalogue.nameAt(index)});
    }
    const auto newest = passed.size() > kMaxOpenPopups ? passed.end() - kMaxOpenPopups : passed.begin();
    for (auto it = newest; it != passed.end(); ++it)
        open(it->signal, it->name);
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
        // Closing ends the pop-up, which takes it off the list.
        const QPointer<AlertPopup> oldest = popups_.first();
        if (oldest)
            oldest->close();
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

    if (notifier_ && outOfSight_ && outOfSight_()) {
        const SignalMark mark = MarkOf(signal.direction, signal.value);
        const QString body = QString::fromUtf8("%1  品种：%2  时间：%3").arg(mark.text, name, signal.time);
        QPointer<AlertPopup> guard(popup);
        notifier_->notify(QString::fromUtf8("Orvandel信号"), body, [this, guard, signal, name] {
            if (guard)
                guard->viewNow();
            else if (view_)
                view_(name, signal.code, signal.time);
        });
    }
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
    const Signal signal = popup->signal();
    const QString name = popup->varietyName();
    // Deleted once its own event handling has finished.
    popup->deleteLater();
    if (viewed && view_)
        view_(name, signal.code, signal.time);
}

} // namespace orvandel::alerts
