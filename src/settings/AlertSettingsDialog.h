#pragma once

#include <QWidget>

class QCheckBox;
class QSlider;

namespace orvandel::settings {

class AlertSettings;

// The settings dialog: signal frequency and the two alert switches. A tool window owned by
// the main window; it frees itself when closed. Confirming stores the values and applies
// them to `settings` from the next signal or the next chart drawing on; nothing is redrawn.
class AlertSettingsDialog : public QWidget
{
    Q_OBJECT

public:
    AlertSettingsDialog(AlertSettings& settings, QWidget* owner = nullptr);

private:
    void showSettings();
    void confirm();

    AlertSettings& settings_;
    QSlider* frequencySlider_ = nullptr;
    QCheckBox* longShortOff_ = nullptr;
    QCheckBox* turningPointOff_ = nullptr;
};

} // namespace orvandel::settings
