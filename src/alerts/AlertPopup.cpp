#include "alerts/AlertPopup.h"

#include "platform/widgets/Fonts.h"
#include "ui_AlertPopup.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace orvandel::alerts {
namespace {

// The labels of the pop-up are as large as their texts in the fonts found on this computer.
void ShowFitted(QLabel* label, const QString& caption)
{
    label->setText(caption);
    label->adjustSize();
}

// A screen reader meets a pop-up as an alert, which it speaks when it appears, rather than as one
// more window.
QAccessibleInterface* AccessibleAsAlert(const QString& className, QObject* object)
{
    if (className == QLatin1String(AlertPopup::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

AlertPopup::AlertPopup(const Signal& signal, const QString& varietyName)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus),
      signal_(signal), varietyName_(varietyName)
{
    // A signal must never take the keyboard away from what the trader is typing: the pop-up is
    // not activated when it appears, the window manager is told it takes no keyboard input, and
    // its button is pressed by the pointer only, so a Space meant for another window never
    // opens a chart.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The face colour of buttons as the background, set as the window colour so that the labels
    // keep drawing their text in the window's text colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setFont(platform::DesignedFont(platform::kTahoma, 11));

    // The layout is the form's; here the labels get the signal.
    Ui::AlertPopup form;
    form.setupUi(this);
    const SignalMark mark = MarkOf(signal.direction, signal.value);
    mark_ = form.lbl_dk;
    mark_->setFont(platform::DesignedFont(platform::kYaHei, 29));
    ShowFitted(mark_, mark.text);
    if (mark.colour.isValid()) {
        QPalette palette = mark_->palette();
        palette.setColor(QPalette::WindowText, mark.colour);
        mark_->setPalette(palette);
    }
    form.lbl_name->setFont(platform::DesignedFont(platform::kYaHei, 16));
    ShowFitted(form.lbl_name, QStringLiteral("品种：") + varietyName);
    form.lbl_time->setFont(platform::DesignedFont(platform::kYaHei, 16));
    ShowFitted(form.lbl_time, QStringLiteral("时间：") + signal.time);
    ShowFitted(form.lbl_code, signal.code);
    QPushButton* view = form.btn_view;
    view->setFont(platform::DesignedFont(platform::kYaHei, 19));

    static const bool alertsInstalled = [] {
        QAccessible::installFactory(AccessibleAsAlert);
        return true;
    }();
    static_cast<void>(alertsInstalled);
    setAccessibleDescription(
        QStringLiteral("%1  %2  %3").arg(mark.text, form.lbl_name->text(), form.lbl_time->text()));

    viewTimer_ = new QTimer(this);
    viewTimer_->setObjectName(QStringLiteral("tmr1"));
    viewTimer_->setSingleShot(true);
    viewTimer_->setInterval(kViewDelayMs);
    connect(view, &QPushButton::clicked, viewTimer_, qOverload<>(&QTimer::start));
    connect(viewTimer_, &QTimer::timeout, this, &AlertPopup::viewNow);
}

QString AlertPopup::markText() const
{
    return mark_->text();
}

QColor AlertPopup::markColour() const
{
    return mark_->palette().color(mark_->foregroundRole());
}

void AlertPopup::viewNow()
{
    viewTimer_->stop();
    hide();
    end(true);
}

void AlertPopup::closeEvent(QCloseEvent* event)
{
    event->accept();
    end(false);
}

void AlertPopup::end(bool viewed)
{
    if (ended_)
        return;
    ended_ = true;
    emit ended(viewed);
}

} // namespace orvandel::alerts
