#pragma once

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

#include "account/ChangePasswordDialog.h"
#include "settings/AlertSettingsDialog.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QStatusBar;
class QTimer;


namespace orvandel::app {

// The frame that holds the child windows. Its background carries the usage and risk texts
// and the group picture, behind every child window.
class MainFrame : public QMdiArea {
    Q_OBJECT

public:
    explicit MainFrame(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A static text on the frame's background. The CJK fonts available on Linux have taller lines
// than the faces the texts were laid out for, so the lines are set at the line step of those
// faces (about 1.34 times the pixel size) to keep every text inside its box.
class BackgroundText : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
    int lineStep() const;
    // Lines after wrapping every paragraph to the width of the box.
    int wrappedLineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename Visit>
    int layoutLines(int step, Visit visit) const;
};

// The texts drawn on the frame's background.
QString UsageText();        // lbl1
QString SurvivalText();     // lbl5
QString RiskText();         // lbl7
QString KnowledgeText();    // lbl2

// The main window: the frame of every child window, the variety menus built from the
// catalogue, the account, settings, web-site and help menus, the tray icon and the 24-hour
// limit of a login.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    MainFrame* frame = nullptr;
    QMenu* N1 = nullptr;      // 热门品种
    QMenu* N12 = nullptr;     // 次品种
    QMenu* Mn3 = nullptr;     // 账号
    QMenu* menu_gl = nullptr; // 设置及统计
    QMenu* N3 = nullptr;      // 期货网站
    QMenu* N2 = nullptr;      // 帮助
    QAction* menu_chgpsw = nullptr;
    QAction* menu_exit = nullptr;
    QAction* menu_tongji = nullptr;
    QAction* menu_set = nullptr;
    QAction* menu_website = nullptr;
    QAction* menu_shuoming = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanel0 = nullptr;
    QTimer* tmr_checklogin = nullptr;
    QSystemTrayIcon* cltrycn1 = nullptr; // absent where the desktop has no tray
    BackgroundText* lbl4 = nullptr;
    BackgroundText* lbl1 = nullptr;
    BackgroundText* lbl5 = nullptr;
    BackgroundText* lbl7 = nullptr;
    BackgroundText* lbl2 = nullptr;
    BackgroundText* lbl6 = nullptr;
    QLabel* img2 = nullptr;

    const QImage& groupPicture() const { return groupPicture_; }
    int checkLoginTag() const { return checkLoginTag_; }
    settings::AlertSettingsDialog* settingsDialog() const { return f_set_; }
    account::ChangePasswordDialog* passwordDialog() const { return f_chgpsw_; }

public slots:
    void N3Click(QAction* item);
    void menu_chgpswClick();
    void menu_exitClick();
    void menu_setClick();
    void N4Click(QAction* item);
    void menu_websiteClick();
    void menu_shuomingClick();
    void tmr_checkloginTimer();
    void cltrycn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static void bringForward(QWidget* child);
    void FormCreate();
    void init_menu();
    void init_para();
    void buildMenuBar();
    void buildTexts();
    void FormShow();

    QImage groupPicture_;
    int checkLoginTag_ = 0;
    bool terminating_ = false;
    QPointer<settings::AlertSettingsDialog> f_set_;
    QPointer<account::ChangePasswordDialog> f_chgpsw_;
};

// Home page, usage instructions, and the web-site menu's pages.
QString HomePageAddress();
QString UsageInstructionsAddress();

} // namespace orvandel::app
