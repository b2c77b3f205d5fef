#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace orvandel::settings {

// The settings dialog: signal frequency and the two alert switches. A tool window owned by
// the main window; it frees itself when closed. New values apply from the next signal or
// the next chart drawing on; nothing is redrawn at once.
class AlertSettingsDialog : public QWidget {
    Q_OBJECT

public:
    explicit AlertSettingsDialog(QWidget* owner = nullptr);

    QGroupBox* grp1 = nullptr;
    QGroupBox* grp2 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QCheckBox* chk1 = nullptr;
    QCheckBox* chk2 = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_close = nullptr;

public slots:
    void btn_okClick();
    void btn_closeClick();

private:
    void FormCreate();
};

} // namespace orvandel::settings
