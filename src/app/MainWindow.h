#pragma once

#include "account/ChangePasswordDialog.h"
#include "settings/AlertSettingsDialog.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace orvandel::session {
class Session;
}
namespace orvandel::stats {
class StatisticsWindow;
}

namespace orvandel::alerts {
class SignalAlerts;
class TodaysSignalsWindow;
} // namespace orvandel::alerts
namespace orvandel::features {
class SignalChannel;
class SignalFeed;
class TodaysSignals;
} // namespace orvandel::features

namespace orvandel::app {

// The frame that holds the child windows. Its background carries the usage and risk texts
// and the group picture, behind every child window.
class MainFrame : public QMdiArea
{
    Q_OBJECT

public:
    explicit MainFrame(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A static text on the frame's background. The CJK fonts available on Linux have taller lines
// than the faces the texts were laid out for, so the lines are set at the line step of those
// faces (about 1.34 times the pixel size) to keep every text inside its box.
class BackgroundText : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
    int lineStep() const;
    // Lines after wrapping every paragraph to the width of the box.
    int wrappedLineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename Visit> int layoutLines(int step, Visit visit) const;
};

// The main window: the frame of every child window, the variety menus built from the
// catalogue, the account, settings, web-site and help menus, the tray icon where the desktop has
// a tray, the list of the day's signals and the 24-hour limit of a login.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(session::Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Hides the window when it is shown, or brings it back restored and in front: what a click
    // on the tray icon does.
    void toggleVisibility();

    // The pushed-signal side: the channel (closed when its port was taken), the alerts and the
    // day's signals that reached the user.
    features::SignalChannel* signalChannel() const;
    alerts::SignalAlerts* signalAlerts() const { return signalAlerts_; }
    features::TodaysSignals* todaysSignals() const { return todaysSignals_; }

    // Shows 今日提醒 in the frame. `activate` false leaves the keyboard where it is: the list
    // then stands in for notifications that could not be posted.
    alerts::TodaysSignalsWindow* showTodaysSignals(bool activate = true);

    // The tray icon's menu (显示主窗口, 今日提醒, 退出); it exists without a tray as well, so
    // that nothing it offers depends on one.
    QMenu* trayMenu() const { return trayMenu_; }

    // A minute of the login has passed; past 24 hours the program ends. The window's timer counts
    // the minutes, and a test instead of waiting.
    void countLoginMinute();

signals:
    // The window closed for good: the exit question was answered yes, or the login's 24 hours
    // are up. The program ends then, and only then; closing any other window never ends it.
    void closedForGood();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenuBar();
    void buildTrayIcon();
    void buildTexts();
    void fillVarietyMenus();
    void startSignalAlerts();
    void viewSignal(const QString& name, const QString& code, const QString& time);

    void openVarietyChart(QAction* item);
    void openChangePassword();
    void openSettings();
    void openStatistics();
    void openWebSite(QAction* item);

    session::Session& session_;
    MainFrame* frame_ = nullptr;
    QMenu* popularMenu_ = nullptr;
    QMenu* secondaryMenu_ = nullptr;
    QLabel* accountLabel_ = nullptr;
    QTimer* loginAgeTimer_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr; // absent where the desktop has no tray
    QMenu* trayMenu_ = nullptr;
    QLabel* groupPicture_ = nullptr;
    features::SignalFeed* signalFeed_ = nullptr;
    alerts::SignalAlerts* signalAlerts_ = nullptr;
    features::TodaysSignals* todaysSignals_ = nullptr;
    QPointer<alerts::TodaysSignalsWindow> todaysSignalsWindow_; // frees itself when closed
    int loginAgeTicks_ = 0;
    bool terminating_ = false;
    QPointer<settings::AlertSettingsDialog> settingsDialog_;
    QPointer<account::ChangePasswordDialog> passwordDialog_;
    QPointer<stats::StatisticsWindow> statisticsWindow_; // at most one; it frees itself when closed
};

// Home page, usage instructions, and the web-site menu's pages.
QString HomePageAddress();
QString UsageInstructionsAddress();

} // namespace orvandel::app
