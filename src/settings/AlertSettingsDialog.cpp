#include "settings/AlertSettingsDialog.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/WindowPlacement.h"
#include "settings/AlertSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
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

AlertSettingsDialog::AlertSettingsDialog(AlertSettings& settings, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                    Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint),
      settings_(settings)
{
    setObjectName(QStringLiteral("f_set"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("设置"));
    setFixedSize(411, 310);
    setFont(platform::WindowsFont(text(platform::kYaHei), 16));

    auto* longShortGroup = new QGroupBox(text("多空提醒"), this);
    longShortGroup->setObjectName(QStringLiteral("grp1"));
    longShortGroup->setGeometry(8, 6, 395, 153);
    label(longShortGroup, "lbl5", text("*设置越高，多空信号出现的就越多，建议拖到中等"), QRect(12, 26, 375, 22));
    label(longShortGroup, "lbl1", text("信号频率："), QRect(12, 62, 90, 24));
    frequencySlider_ = new QSlider(Qt::Horizontal, longShortGroup);
    frequencySlider_->setObjectName(QStringLiteral("TrackBar1"));
    frequencySlider_->setRange(1, 3);
    frequencySlider_->setPageStep(1);
    frequencySlider_->setTickPosition(QSlider::TicksBelow);
    frequencySlider_->setTickInterval(1);
    frequencySlider_->setGeometry(104, 60, 200, 28);
    auto* low = label(longShortGroup, "lbl2", text("低"), QRect(98, 88, 24, 22));
    auto* mid = label(longShortGroup, "lbl3", text("中"), QRect(192, 88, 24, 22));
    auto* high = label(longShortGroup, "lbl4", text("高"), QRect(286, 88, 24, 22));
    for (QLabel* l : {low, mid, high})
        l->setAlignment(Qt::AlignCenter);
    longShortOff_ = new QCheckBox(text("关闭多空提醒(新手建议关闭)"), longShortGroup);
    longShortOff_->setObjectName(QStringLiteral("chk1"));
    longShortOff_->setGeometry(12, 118, 300, 26);

    auto* turningPointGroup = new QGroupBox(text("拐点+突破提醒"), this);
    turningPointGroup->setObjectName(QStringLiteral("grp2"));
    turningPointGroup->setGeometry(8, 165, 395, 96);
    setTextColour(turningPointGroup, Qt::blue);
    auto* turningPointHint = label(turningPointGroup, "lbl10", text("*对连续3个周期收盘在上轨或在下轨且量符合要求时提醒") + QLatin1Char('\n') +
                                           text("*对放量突破进行提醒"),
                        QRect(10, 22, 380, 42));
    // Two long lines: at the dialog's 16 pixels they would not fit the group's width.
    turningPointHint->setFont(platform::WindowsFont(text(platform::kYaHei), 14));
    setTextColour(turningPointHint, Qt::blue);
    turningPointOff_ = new QCheckBox(text("关闭提醒"), turningPointGroup);
    turningPointOff_->setObjectName(QStringLiteral("chk2"));
    turningPointOff_->setGeometry(12, 66, 200, 26);
    setTextColour(turningPointOff_, Qt::blue);

    auto* ok = new QPushButton(text("确认"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setGeometry(110, 270, 86, 32);
    auto* cancel = new QPushButton(text("关闭"), this);
    cancel->setObjectName(QStringLiteral("btn_close"));
    cancel->setGeometry(216, 270, 86, 32);

    connect(ok, &QPushButton::clicked, this, &AlertSettingsDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    showSettings();

    platform::CentreWindow(this, owner);
}

void AlertSettingsDialog::showSettings()
{
    // The slider keeps a stored value outside 1..3 within its range.
    frequencySlider_->setValue(settings_.frequency());
    longShortOff_->setChecked(!settings_.longShortAlertsOn());
    turningPointOff_->setEnabled(true);
    turningPointOff_->setChecked(!settings_.turningPointAlertsOn());
}

void AlertSettingsDialog::confirm()
{
    settings_.setFrequency(frequencySlider_->value());
    settings_.setLongShortAlertsOn(!longShortOff_->isChecked());
    settings_.setTurningPointAlertsOn(!turningPointOff_->isChecked());
    settings_.save();
    close();
}

} // namespace orvandel::settings
