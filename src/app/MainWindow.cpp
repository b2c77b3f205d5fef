/*
 * Builds the main window. It has a menu bar of varieties, account, settings, web sites and help; a
 * tray icon where the desktop has a tray; and an MDI frame whose background holds fixed texts and
 * the downloaded group picture. It also sets up the signal path: the feed passes signals to the
 * day's list and to the alerts, and picks from menus, alerts, the day's list and statistics all
 * end in chart windows inside the frame. A one-minute timer ends the program after 24 hours logged
 * in. Closing asks first unless terminating_ is set, and only an accepted close emits
 * closedForGood.
 */
#include "app/MainWindow.h"

#include "alerts/DesktopNotifier.h"
#include "alerts/SignalAlerts.h"
#include "alerts/TodaysSignalsWindow.h"
#include "app/GroupPicture.h"
#include "app/Logging.h"
#include "chart/ChartWindowOpener.h"
#include "features/SignalChannel.h"
#include "features/SignalFeed.h"
#include "features/TodaysSignals.h"
#include "platform/Clock.h"
#include "platform/Endpoints.h"
#include "platform/ProcessExit.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/WindowPlacement.h"
#include "protocol/VarietyCatalogue.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "stats/StatisticsWindow.h"
#include "ui_MainWindowBackground.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace orvandel::app {
namespace {

constexpr int kCheckLoginIntervalMs = 60000;
constexpr int kCheckLoginLimit = 1440; // ticks of one minute: 24 hours
constexpr int kClientWidth = 1284;
constexpr int kClientHeight = 981;
// The minimum outer size is 1200 by 1040; these are the inner sizes for a usual frame
// (8 pixels of border left and right, a 31-pixel title bar and an 8-pixel bottom border).
constexpr int kMinimumInnerWidth = 1200 - 16;
constexpr int kMinimumInnerHeight = 1040 - 39;

// A null caption makes a separator and its address is ignored. Addresses are read as Latin-1 and
// captions as UTF-8.
struct WebItem
{
    const char* caption; // nullptr: a separator
    const char* address;
};

// Menu items follow this order, and each null row becomes a separator at that point.
const WebItem kWebSites[] = {
    {"东财-龙虎榜汇总", "https://data.eastmoney.com/futures/sh/data.html"},
    {"东财-品种净持仓", "https://data.eastmoney.com/futures/sh/jcc.html"},
    {nullptr, nullptr},
    {"金十数据", "https://www.jin10.com/"},
    {"创大钢铁报价", "https://www.chinaccm.com/"},
    {"隆众资讯", "https://www.oilchem.net/"},
    {"生意社", "https://www.100ppi.com/"},
    {nullptr, nullptr},
    {"大连商品交易所", "http://www.dce.com.cn/"},
    {"郑州商品交易所", "http://www.czce.com.cn/"},
    {"上海期货交易所", "https://www.shfe.com.cn/"},
    {"广州期货交易所", "http://www.gfex.com.cn/"},
    {"上海国际能源交易中心", "https://www.ine.cn/"},
    {"中国金融期货交易所", "http://www.cffex.com.cn/"},
};

// These go into a submenu placed after the site list.
const WebItem kReceiptPages[] = {
    {"大商所", "http://www.dce.com.cn/dalianshangpin/xqsj/tjsj26/rtj/cdrb/index.html"},
    {"郑商所", "http://www.czce.com.cn/cn/jysj/cdrb/H770310index_1.htm"},
    {"上期所", "https://www.shfe.com.cn/reports/tradedata/dailyandweeklydata/"},
    {"广期所", "http://www.gfex.com.cn/gfex/cdrb/hqsj_tjsj.shtml"},
};

// The frame as a screen reader meets it: the texts and the picture on its background, which Qt
// leaves out (they are no sub-windows), then the child windows.
class AccessibleMainFrame : public QAccessibleWidget
{
public:
    explicit AccessibleMainFrame(MainFrame* frame) : QAccessibleWidget(frame, QAccessible::LayeredPane) {}

    // Children are collected again from the widget tree on every query, so the count and order
    // always follow what is visible at that moment.
    int childCount() const override { return static_cast<int>(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = parts();
        // An index outside the list gives no interface rather than failing.
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index))
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Gives -1 for a null child or for a widget that is not one of the parts.
        return child ? static_cast<int>(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    // Background labels come first, then the sub-windows in the frame's own order. Sub-windows are
    // also children of the viewport, which is why they are filtered out of the first list, so none
    // is counted twice.
    QList<QWidget*> parts() const
    {
        const auto* frame = static_cast<const MainFrame*>(widget());
        QList<QWidget*> background;
        for (QWidget* part : frame->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (part->isVisible() && !qobject_cast<QMdiSubWindow*>(part))
                background << part;
        }
        QList<QWidget*> windows;
        for (QMdiSubWindow* window : frame->subWindowList())
            windows << window;
        return background + windows;
    }
};

// Qt asks the installed factory about every class. Only MainFrame gets an answer here, and the
// null result lets every other class fall back to the default.
QAccessibleInterface* AccessibleFrame(const QString& className, QObject* object)
{
    if (className == QLatin1String(MainFrame::staticMetaObject.className()))
        return new AccessibleMainFrame(static_cast<MainFrame*>(object));
    return nullptr;
}

} // namespace

QString HomePageAddress()
{
    return QString::fromLatin1(session::kHomePage);
}

QString UsageInstructionsAddress()
{
    return HomePageAddress() + QStringLiteral("/help.html");
}

int BackgroundText::lineStep() const
{
    // pixelSize() is -1 for a font given in points, so QFontInfo supplies the real size. For
    // example, 16 pixels gives qRound(21.44) = 21 as the step.
    const int pixels = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    return qRound(pixels * 1.34);
}

template <typename Visit> int BackgroundText::layoutLines(int step, Visit visit) const
{
    // Without wrapping, the huge width keeps each paragraph on one line. With wrapping, a width of
    // at least 1 still lays out a label that has no size yet.
    const int width = wordWrap() ? qMax(1, this->width()) : 1 << 20;
    // index runs across all paragraphs, so each paragraph continues below the lines of the
    // previous one.
    int index = 0;
    for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Centre the font's own line in the shorter step.
            line.setPosition(QPointF(0, index * step - (line.height() - step) / 2.0));
            ++index;
        }
        layout.endLayout();
        // visit receives each paragraph's finished layout. Painting draws it, and counting ignores
        // it.
        visit(layout);
    }
    return index;
}

int BackgroundText::wrappedLineCount() const
{
    // The lines are laid out only to be counted, so a paint lays the text out twice: once to
    // count, once with the final step.
    return layoutLines(lineStep(), [](const QTextLayout&) {});
}

void BackgroundText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const bool centred = alignment() & Qt::AlignHCenter;
    // A box lower than its lines (a one-line caption in a box of its font's size) shares its
    // height out among them.
    const int lines = wrappedLineCount();
    int step = lineStep();
    // For example, 3 lines at a step of 21 need 63 pixels. In a box 50 high, the step becomes 50 /
    // 3 = 16.
    if (lines > 0 && height() > 0 && lines * step > height())
        step = height() / lines;
    layoutLines(step, [&](const QTextLayout& layout) {
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The vertical positions are already set in the layout. Only each line's horizontal
            // offset is chosen here, from its own natural width when centred.
            const qreal x = centred ? (width() - line.naturalTextWidth()) / 2.0 : 0.0;
            line.draw(&painter, QPointF(x, 0));
        }
    });
}

MainFrame::MainFrame(QWidget* parent) : QMdiArea(parent)
{
    // The function-local static runs its initialiser once, so the factory is installed with the
    // first frame, however many frames are built.
    static const bool readable = [] {
        QAccessible::installFactory(AccessibleFrame);
        return true;
    }();
    static_cast<void>(readable);
    setObjectName(QStringLiteral("frame"));
    // The bars are hidden, but wheelEvent still moves the vertical scroll value.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackground(QApplication::palette().brush(QPalette::Window));
}

void MainFrame::wheelEvent(QWheelEvent* event)
{
    // The scroll bar keeps the value within its range, which is empty while the bars are hidden.
    QScrollBar* bar = verticalScrollBar();
    // A positive angleDelta().y() (wheel turned away from the user) lowers the value. Accepting
    // the event stops it reaching the main window.
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

MainWindow::MainWindow(session::Session& session, QWidget* parent) : QMainWindow(parent), session_(session)
{
    setObjectName(QStringLiteral("f_main"));
    // Child widgets that set no font of their own inherit this one.
    setFont(platform::DesignedFont(platform::kSongTi, 14));
    frame_ = new MainFrame(this);
    setCentralWidget(frame_);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    accountLabel_ = new QLabel(bar);
    accountLabel_->setObjectName(QStringLiteral("StatusBar1_panel0"));
    accountLabel_->setFixedWidth(150);
    bar->addWidget(accountLabel_);

    // The timer starts when the window is built, so the login age is counted from construction,
    // one tick per minute.
    loginAgeTimer_ = new QTimer(this);
    loginAgeTimer_->setObjectName(QStringLiteral("tmr_checklogin"));
    loginAgeTimer_->setInterval(kCheckLoginIntervalMs);
    connect(loginAgeTimer_, &QTimer::timeout, this, &MainWindow::countLoginMinute);
    loginAgeTimer_->start();

    // The order matters. The menus must exist before fillVarietyMenus fills them, groupPicture_ is
    // set in buildTexts before the picture callback can run, and the settings are loaded before
    // startSignalAlerts hands them to the feed.
    buildMenuBar();
    buildTrayIcon();
    buildTexts();
    fillVarietyMenus();
    session_.alertSettings().load();
    startSignalAlerts();
    // The callback only runs while this window exists, because it is the receiver. A null image
    // leaves the label as the form made it.
    LoadGroupPicture(session_.transport(), this, [this](const QImage& picture) {
        if (!picture.isNull())
            groupPicture_->setPixmap(QPixmap::fromImage(picture));
    });

    // The tooltip palette is application-wide, so every tooltip turns black on white.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, Qt::white);
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
    setToolTipDuration(15000);
    // Tooltip duration is set per widget, so each menu that is a direct child of the bar gets it
    // as well.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        menu->setToolTipDuration(15000);

    // The menu bar's height is added so that the frame below it gets kClientHeight. For example,
    // with a 24-pixel bar the height is 1005, above the 1001 minimum, so it is kept.
    const QSize inner(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    setMinimumSize(kMinimumInnerWidth, kMinimumInnerHeight);
    resize(inner.expandedTo(minimumSize()));
    platform::CentreWindow(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenuBar()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MMenu"));
    // A non-native bar stays inside the window, where the F10 shortcut can reach its actions.
    bar->setNativeMenuBar(false);

    popularMenu_ = bar->addMenu(QStringLiteral("热门品种"));
    popularMenu_->setObjectName(QStringLiteral("N1"));
    secondaryMenu_ = bar->addMenu(QStringLiteral("次品种"));
    secondaryMenu_->setObjectName(QStringLiteral("N12"));
    // The triggered action's text is the variety's name, and openVarietyChart looks up the code
    // from it.
    connect(popularMenu_, &QMenu::triggered, this, &MainWindow::openVarietyChart);
    connect(secondaryMenu_, &QMenu::triggered, this, &MainWindow::openVarietyChart);

    QMenu* account = bar->addMenu(QStringLiteral("账号"));
    account->setObjectName(QStringLiteral("Mn3"));
    account->addAction(QStringLiteral("修改密码"), this, &MainWindow::openChangePassword)
        ->setObjectName(QStringLiteral("menu_chgpsw"));
    account
        ->addAction(QStringLiteral("退出"), this,
                    [] {
                        // The process ends directly: there is no exit question, and closedForGood
                        // is not emitted.
                        qCInfo(lcApp) << "ending: the account menu's exit";
                        platform::ExitProcess(0);
                    })
        ->setObjectName(QStringLiteral("menu_exit"));

    QMenu* settings = bar->addMenu(QStringLiteral("设置及统计"));
    settings->setObjectName(QStringLiteral("menu_gl"));
    settings->addAction(QStringLiteral("数据统计"), this, &MainWindow::openStatistics)
        ->setObjectName(QStringLiteral("menu_tongji"));
    settings->addAction(QStringLiteral("参数设置"), this, &MainWindow::openSettings)
        ->setObjectName(QStringLiteral("menu_set"));
    settings->addAction(QStringLiteral("今日提醒"), this, [this] { showTodaysSignals(); })
        ->setObjectName(QStringLiteral("menu_today"));

    QMenu* webSites = bar->addMenu(QStringLiteral("期货网站"));
    webSites->setObjectName(QStringLiteral("N3"));
    // The address is stored in the action's data, where openWebSite reads it. Separators get no
    // action and carry no data.
    auto addWebItem = [](QMenu* menu, const WebItem& item) {
        if (!item.caption) {
            menu->addSeparator();
            return;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.caption));
        const QString address = QString::fromLatin1(item.address);
        action->setStatusTip(address);
        action->setToolTip(address);
        action->setData(address);
    };
    for (const WebItem& item : kWebSites)
        addWebItem(webSites, item);
    QMenu* receipts = webSites->addMenu(QStringLiteral("品种仓单查询"));
    receipts->setObjectName(QStringLiteral("N_receipts"));
    for (const WebItem& item : kReceiptPages)
        addWebItem(receipts, item);
    // QMenu::triggered is also emitted by parent menus, so picks in the receipts submenu arrive
    // through this connection too.
    connect(webSites, &QMenu::triggered, this, &MainWindow::openWebSite);

    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("N2"));
    QAction* homePage = help->addAction(QStringLiteral("官网") + QLatin1Char(' ') + HomePageAddress(), this,
                                        [] { platform::OpenWebAddress(HomePageAddress()); });
    homePage->setObjectName(QStringLiteral("menu_website"));
    homePage->setStatusTip(HomePageAddress());
    QAction* usage = help->addAction(QStringLiteral("使用说明"), this,
                                     [] { platform::OpenWebAddress(UsageInstructionsAddress()); });
    usage->setObjectName(QStringLiteral("menu_shuoming"));
    usage->setStatusTip(UsageInstructionsAddress());

    // F10 reaches the menus from the keyboard, as in other desktop programs: the first one opens.
    auto* toMenus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // The first action of the bar is the popular varieties menu, so F10 opens that one.
    connect(toMenus, &QShortcut::activated, bar, [bar] { bar->setActiveAction(bar->actions().first()); });
}

void MainWindow::buildTrayIcon()
{
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("tray_menu"));
    trayMenu_->addAction(QStringLiteral("显示主窗口"), this, [this] { platform::BringToFront(this); })
        ->setObjectName(QStringLiteral("tray_show"));
    trayMenu_->addAction(QStringLiteral("今日提醒"), this, [this] { showTodaysSignals(); })
        ->setObjectName(QStringLiteral("tray_today"));
    trayMenu_->addSeparator();
    // The same way out as the window's own close button, with its question.
    trayMenu_
        ->addAction(QStringLiteral("退出"), this,
                    [this] {
                        // The window is brought to the front first, so the exit question appears
                        // over a visible window.
                        platform::BringToFront(this);
                        close();
                    })
        ->setObjectName(QStringLiteral("tray_exit"));

    // Where the desktop has no tray (GNOME without an extension for it), there is no icon, and
    // the window never hides: nothing could bring it back.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    trayIcon_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("cltrycn1"));
    trayIcon_->setToolTip(QStringLiteral("Orvandel"));
    trayIcon_->setContextMenu(trayMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click toggles the window; QSystemTrayIcon shows the context menu itself.
        if (reason == QSystemTrayIcon::Trigger)
            toggleVisibility();
    });
    trayIcon_->show();
}

void MainWindow::buildTexts()
{
    Ui::MainWindowBackground form;
    // The labels become children of the viewport, which is where AccessibleMainFrame looks for
    // them.
    form.setupUi(frame_->viewport());
    form.lbl4->setFont(platform::DesignedFont(platform::kYaHei, 16, true));
    // Resized after the font change, so that lbl4's size matches the larger bold text.
    form.lbl4->adjustSize();
    form.lbl1->setFont(platform::DesignedFont(platform::kYaHei, 14));
    form.lbl5->setFont(platform::DesignedFont(platform::kYaHei, 14));
    form.lbl7->setFont(platform::DesignedFont(platform::kYaHei, 16));
    form.lbl2->setFont(platform::DesignedFont(platform::kYaHei, 14));
    form.lbl6->setFont(platform::DesignedFont(platform::kNewSongTi, 19));
    groupPicture_ = form.img2;
    // Behind every child window, and never in the way of a click on the background.
    for (QLabel* l : std::initializer_list<QLabel*>{form.lbl4, form.lbl1, form.lbl5, form.lbl7, form.lbl2,
                                                    form.lbl6, groupPicture_}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // lower() puts each label at the bottom of the viewport's stacking order, beneath every
        // sub-window.
        l->lower();
    }
}

void MainWindow::fillVarietyMenus()
{
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    for (int i = 0; i < catalogue.size(); ++i) {
        // The first kPopularCount catalogue entries go to the popular menu and the rest to the
        // secondary menu. Each action's text is only the name.
        QMenu* menu = i < protocol::VarietyCatalogue::kPopularCount ? popularMenu_ : secondaryMenu_;
        menu->addAction(catalogue.nameAt(i));
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The title and the account text are refreshed on every show, including a return from the
    // tray.
    setWindowTitle(QStringLiteral("Orvandel") + QStringLiteral(" v") + session::AppVersion());
    accountLabel_->setText(QStringLiteral("账号：") + session_.account().phone);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // With terminating_ set the question is skipped; otherwise only a yes closes the window.
    if (terminating_ || platform::AskYesNo(this, QStringLiteral("您是否要退出程序？"))) {
        qCInfo(lcApp) << "ending: the main window closed"
                      << (terminating_ ? "by the program" : "by the user");
        event->accept();
        // closedForGood is emitted only for an accepted close. event->ignore() below keeps the
        // window open.
        emit closedForGood();
        return;
    }
    event->ignore();
}

void MainWindow::openVarietyChart(QAction* item)
{
    const QString name = item->text();
    // The name comes from the menu text, and the code is looked up from that name in the
    // catalogue.
    const QString code = protocol::VarietyCatalogue::instance().codeOfName(name);
    chart::OpenChartWindow(frame_, session_, name, code);
}

// The channel is opened once, for the life of the window. Only the first copy of the program
// announces itself; a second one finds the port taken and stays silent.
//
// Where the program can place its own windows, signals come as pop-ups, with a notification beside
// them while this window is not the active one. Where it cannot (native Wayland), a pop-up would
// land anywhere and fall behind at the next click, so the desktop's notifications carry every
// signal; if none can be posted, the list of the day's signals shows them in this window.
void MainWindow::startSignalAlerts()
{
    // The feed and the day's list are both parented to the window. Every batch the feed passes is
    // added to the list as well as presented by the alerts.
    signalFeed_ = new features::SignalFeed(session_.alertSettings(), this);
    todaysSignals_ = new features::TodaysSignals(this);
    connect(signalFeed_, &features::SignalFeed::signalsPassed, todaysSignals_, &features::TodaysSignals::add);
    const auto presentation = platform::CanPlaceOwnWindows()
                                  ? alerts::SignalAlerts::Presentation::Popups
                                  : alerts::SignalAlerts::Presentation::Notifications;
    signalAlerts_ = new alerts::SignalAlerts(
        *signalFeed_,
        [this](const QString& name, const QString& code, const QString& time) {
            viewSignal(name, code, time);
        },
        presentation, this);
    // The notifier is parented to this window. A signal counts as unwatched whenever this window
    // is not the active window.
    signalAlerts_->setNotifications(new alerts::DesktopNotifier(QDBusConnection::sessionBus(), this),
                                    [this] { return !isActiveWindow(); });
    // Passing false shows the list without taking the keyboard away from the window the user is
    // working in.
    connect(signalAlerts_, &alerts::SignalAlerts::notificationFailed, this,
            [this] { showTodaysSignals(false); });

    const platform::Endpoints endpoints = platform::endpoints();
    // isFirstInstance decides whether this copy announces itself to the service.
    signalFeed_->listen(endpoints.signalPort, endpoints.serviceHost, endpoints.heartbeatPort,
                        session_.account().phone, session_.isFirstInstance());
}

features::SignalChannel* MainWindow::signalChannel() const
{
    // The channel belongs to the feed; this only hands it out.
    return signalFeed_->channel();
}

void MainWindow::viewSignal(const QString& name, const QString& code, const QString& time)
{
    platform::BringToFront(this);
    // The signal carries only a time; today's date from the program's clock completes it for the
    // chart's date mode.
    const QDate today = platform::Clock::current().now().date();
    chart::OpenChartWindow(frame_, session_, name, code, features::ChartDateMode::signal(today, time));
}

alerts::TodaysSignalsWindow* MainWindow::showTodaysSignals(bool activate)
{
    // The window is created on the first call and reused while it exists. WA_DeleteOnClose deletes
    // it when it is closed.
    if (!todaysSignalsWindow_) {
        todaysSignalsWindow_ = new alerts::TodaysSignalsWindow(*todaysSignals_);
        todaysSignalsWindow_->setObjectName(QStringLiteral("f_today"));
        todaysSignalsWindow_->setAttribute(Qt::WA_DeleteOnClose);
        connect(todaysSignalsWindow_, &alerts::TodaysSignalsWindow::chartWanted, this,
                [this](const features::PassedSignal& passed) {
                    viewSignal(passed.name, passed.signal.code, passed.signal.time);
                });
        QMdiSubWindow* previous = frame_->activeSubWindow();
        // addSubWindow wraps the widget in a sub-window, which is resized to the size the form
        // gave the widget.
        frame_->addSubWindow(todaysSignalsWindow_)->resize(todaysSignalsWindow_->size());
        todaysSignalsWindow_->show();
        // Shown on its own, it leaves the keyboard with the window the user works in.
        if (!activate && previous)
            frame_->setActiveSubWindow(previous);
    }
    if (!activate)
        return todaysSignalsWindow_;
    // A hidden or minimised main window is brought back before the list is activated inside it.
    if (isHidden() || isMinimized())
        platform::BringToFront(this);
    // The widget's parent is its QMdiSubWindow wrapper. showNormal() undoes a minimised or
    // maximised state before it is activated.
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(todaysSignalsWindow_->parentWidget());
    if (frame) {
        frame->showNormal();
        frame_->setActiveSubWindow(frame);
        frame->raise();
    }
    return todaysSignalsWindow_;
}

void MainWindow::openChangePassword()
{
    // Each dialog is created once, parented to this window, and brought to the front on every
    // later pick.
    if (!passwordDialog_)
        passwordDialog_ = new account::ChangePasswordDialog(session_, this);
    platform::BringToFront(passwordDialog_);
}

void MainWindow::openSettings()
{
    if (!settingsDialog_)
        settingsDialog_ = new settings::AlertSettingsDialog(session_.alertSettings(), this);
    platform::BringToFront(settingsDialog_);
}

void MainWindow::openStatistics()
{
    if (!statisticsWindow_) {
        // The window has no parent until addSubWindow takes it into the frame.
        statisticsWindow_ = new stats::StatisticsWindow(session_);
        // The statistics window asks for charts; the chart windows live in this frame.
        connect(statisticsWindow_, &stats::StatisticsWindow::chartWanted, this,
                [this](const features::ChartOpening& opening) {
                    chart::OpenChartWindow(frame_, session_, opening.varietyName, opening.varietyCode,
                                           opening.mode);
                });
        frame_->addSubWindow(statisticsWindow_);
    }
    // The caption is set again each time the window is opened.
    statisticsWindow_->setWindowTitle(stats::StatisticsWindow::Caption());
    statisticsWindow_->showNormal();
    frame_->setActiveSubWindow(statisticsWindow_);
    statisticsWindow_->raise();
}

void MainWindow::openWebSite(QAction* item)
{
    const QString address = item->data().toString();
    // An action with no address in its data, such as the receipts submenu's own entry, opens
    // nothing.
    if (!address.isEmpty())
        platform::OpenWebAddress(address);
}

void MainWindow::countLoginMinute()
{
    ++loginAgeTicks_;
    // Because the test is `<=`, the limit is passed on the 1441st tick, one minute after 24 hours.
    if (loginAgeTicks_ <= kCheckLoginLimit)
        return;
    loginAgeTimer_->stop();
    qCInfo(lcApp) << "logged in for over 24 hours: ending";
    platform::ShowInfoMessage(this, QStringLiteral("您登陆时间超过24小时,需要重新登陆！"));
    // The program ends without the exit question.
    terminating_ = true;
    // close() goes through closeEvent. With terminating_ set, it accepts without the question and
    // emits closedForGood.
    close();
}

void MainWindow::toggleVisibility()
{
    // A tray click hides a visible window; otherwise it brings the window back to the front.
    if (isVisible()) {
        hide();
        return;
    }
    platform::BringToFront(this);
}

} // namespace orvandel::app
