#include "alerts/AlertPopup.h"

#include "platform/widgets/Fonts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace orvandel::alerts {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, const QPoint& at, const QFont& font)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

AlertPopup::AlertPopup(const Signal& signal, const QString& varietyName)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      signal_(signal), varietyName_(varietyName)
{
    setObjectName(QStringLiteral("frm_hint"));
    setWindowTitle(text("Orvandel信号"));
    // A signal must not take the keyboard away from what the trader is typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The face colour of buttons as the background, set as the window colour so that the labels
    // keep drawing their text in the window's text colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setFont(platform::WindowsFont(text(platform::kTahoma), 11));
    setFixedSize(kClientWidth, kClientHeight);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnl_xinhao"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(0, 2, 225, 57);

    const QString yaHei = text(platform::kYaHei);
    const SignalMark mark = MarkOf(signal.direction, signal.value);
    mark_ = AddLabel(panel, "lbl_dk", mark.text, {17, 11}, platform::WindowsFont(yaHei, 29));
    if (mark.colour.isValid()) {
        QPalette palette = mark_->palette();
        palette.setColor(QPalette::WindowText, mark.colour);
        mark_->setPalette(palette);
    }
    AddLabel(panel, "lbl_name", text("品种：") + varietyName, {66, 7}, platform::WindowsFont(yaHei, 16));
    AddLabel(panel, "lbl_time", text("时间：") + signal.time, {66, 29}, platform::WindowsFont(yaHei, 16));
    AddLabel(panel, "lbl_code", signal.code, {168, 13}, font())->hide();

    auto* view = new QPushButton(text("查 看"), this);
    view->setObjectName(QStringLiteral("btn_view"));
    view->setFont(platform::WindowsFont(yaHei, 19));
    view->setGeometry(241, 4, 75, 53);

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
