#include "settings/AlertSettingsDialog.h"

#include "platform/widgets/Fonts.h"
#include "settings/AlertSettings.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

namespace orvandel::settings {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}

} // namespace

AlertSettingsDialog::AlertSettingsDialog(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                    Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("f_set"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("设置"));
    setFixedSize(411, 310);
    setFont(platform::WindowsFont(text(platform::kYaHei), 16));

    grp1 = new QGroupBox(text("多空提醒"), this);
    grp1->setObjectName(QStringLiteral("grp1"));
    grp1->setGeometry(8, 6, 395, 153);
    label(grp1, "lbl5", text("*设置越高，多空信号出现的就越多，建议拖到中等"), QRect(12, 26, 375, 22));
    label(grp1, "lbl1", text("信号频率："), QRect(12, 62, 90, 24));
    TrackBar1 = new QSlider(Qt::Horizontal, grp1);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(1, 3);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setGeometry(104, 60, 200, 28);
    auto* low = label(grp1, "lbl2", text("低"), QRect(98, 88, 24, 22));
    auto* mid = label(grp1, "lbl3", text("中"), QRect(192, 88, 24, 22));
    auto* high = label(grp1, "lbl4", text("高"), QRect(286, 88, 24, 22));
    for (QLabel* l : {low, mid, high})
        l->setAlignment(Qt::AlignCenter);
    chk1 = new QCheckBox(text("关闭多空提醒(新手建议关闭)"), grp1);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setGeometry(12, 118, 300, 26);

    grp2 = new QGroupBox(text("拐点+突破提醒"), this);
    grp2->setObjectName(QStringLiteral("grp2"));
    grp2->setGeometry(8, 165, 395, 96);
    setTextColour(grp2, Qt::blue);
    auto* lbl10 = label(grp2, "lbl10", text("*对连续3个周期收盘在上轨或在下轨且量符合要求时提醒") + QLatin1Char('\n') +
                                           text("*对放量突破进行提醒"),
                        QRect(10, 22, 380, 42));
    // Two long lines: at the dialog's 16 pixels they would not fit the group's width.
    lbl10->setFont(platform::WindowsFont(text(platform::kYaHei), 14));
    setTextColour(lbl10, Qt::blue);
    chk2 = new QCheckBox(text("关闭提醒"), grp2);
    chk2->setObjectName(QStringLiteral("chk2"));
    chk2->setGeometry(12, 66, 200, 26);
    setTextColour(chk2, Qt::blue);

    btn_ok = new QPushButton(text("确认"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(110, 270, 86, 32);
    btn_close = new QPushButton(text("关闭"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setGeometry(216, 270, 86, 32);

    connect(btn_ok, &QPushButton::clicked, this, &AlertSettingsDialog::btn_okClick);
    connect(btn_close, &QPushButton::clicked, this, &AlertSettingsDialog::btn_closeClick);

    FormCreate();

    // Centred on the window that owns it, or on the screen when it has none.
    const QRect area = owner ? owner->window()->geometry()
                             : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void AlertSettingsDialog::FormCreate()
{
    // The slider keeps a stored value outside 1..3 within its range.
    TrackBar1->setValue(SignalFrequency);
    chk1->setChecked(!LongShortAlertsOn);
    chk2->setEnabled(true);
    chk2->setChecked(!TurningPointAlertsOn);
}

void AlertSettingsDialog::btn_okClick()
{
    SetSignalFrequency(TrackBar1->value());
    SettingsStore::write(QString::fromLatin1(kFrequency), QString::number(TrackBar1->value()));
    LongShortAlertsOn = !chk1->isChecked();
    SettingsStore::write(QString::fromLatin1(kLongShortShow), chk1->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    TurningPointAlertsOn = !chk2->isChecked();
    SettingsStore::write(QString::fromLatin1(kTurningPoint), chk2->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    close();
}

void AlertSettingsDialog::btn_closeClick()
{
    close();
}

} // namespace orvandel::settings
