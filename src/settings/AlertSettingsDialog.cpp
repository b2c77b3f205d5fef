#include "settings/AlertSettingsDialog.h"

#include "platform/widgets/Fonts.h"
#include "platform/widgets/WindowPlacement.h"
#include "settings/AlertSettings.h"
#include "ui_AlertSettingsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace orvandel::settings {
namespace {

} // namespace

AlertSettingsDialog::AlertSettingsDialog(AlertSettings& settings, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint),
      settings_(settings)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::DesignedFont(platform::kYaHei, 16));

    // The layout is the form's; here the controls get their work.
    Ui::AlertSettingsDialog form;
    form.setupUi(this);
    frequencySlider_ = form.TrackBar1;
    longShortOff_ = form.chk1;
    turningPointOff_ = form.chk2;
    QPushButton* ok = form.btn_ok;
    QPushButton* cancel = form.btn_close;
    // Two long lines: at the dialog's 16 pixels they would not fit the group's width.
    form.lbl10->setFont(platform::DesignedFont(platform::kYaHei, 14));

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
