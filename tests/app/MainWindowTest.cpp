/*
 * Drives the application's main window through its menus, tray, dialogs, timers and child windows.
 * Message boxes, exits, desktop opens, the clock and tones are caught by recorders instead of
 * reaching the user. The MainWindowTest fixture builds a session over a FakeTransport, whose
 * scripted and held replies show which requests the window sends and when. MainWindowSignalsTest
 * adds a UDP peer as the service and points the heartbeat and signal ports at it through the
 * environment, while the MainWindowOverHttp tests run the real HttpTransport against a
 * ScriptedHttpServer. Each host and port variable is set before the window that uses it is built.
 */
#include "app/MainWindow.h"
#include "TestPicture.h"
#include "alerts/AlertPopup.h"
#include "alerts/SignalAlerts.h"
#include "alerts/TodaysSignalsWindow.h"
#include "chart/ChartWindow.h"
#include "features/SignalChannel.h"
#include "features/TodaysSignals.h"
#include "platform/widgets/Desktop.h"
#include "protocol/VarietyCatalogue.h"
#include "protocol/http/HttpTransport.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "settings/SettingsStore.h"
#include "stats/StatisticsWindow.h"
#include "testing/AwaitReplies.h"
#include "testing/CaseNames.h"
#include "testing/Controls.h"
#include "testing/DesktopRecorder.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeClock.h"
#include "testing/FakeTransport.h"
#include "testing/MessageRecorder.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/ToneRecorder.h"
#include "testing/UdpPeer.h"

#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orvandel;
using namespace orvandel::app;
using orvandel::test::Control;
using orvandel::test::ScriptedHttpServer;

namespace {

// A fixed Friday morning, so chart dates and the list's trading day can be compared with
// kNow.date() however the machine's clock stands.
const QDateTime kNow(QDate(2026, 12, 11), QTime(10, 0, 0));

// Separators appear as "-", so an expected list shows where each separator stands.
QStringList captions(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The picture the window shows in img2; null when it shows none.
QImage shownPicture(const QWidget* window)
{
    // A label without a pixmap gives a null pixmap, and its image is null too.
    return Control<QLabel>(window, "img2")->pixmap().toImage();
}

// A logged-in main window whose service is scripted in memory.
struct MainWindowTest : ::testing::Test
{
    // The phone feeds the account panel, the heartbeat and the password dialog. The picture reply
    // makes each window's download succeed unless a test replaces it.
    MainWindowTest()
    {
        session.setPhone(QStringLiteral("13912345678"));
        session.setPassword(QStringLiteral("pass"));
        transport.picture = test::GroupPictureJpeg();
    }

    // These helpers are static so that the HTTP tests, which build no fixture, can reach the same
    // controls.
    static QMenu* menu(const QWidget* window, const char* name) { return Control<QMenu>(window, name); }
    static QAction* action(const QWidget* window, const char* name) { return Control<QAction>(window, name); }
    static MainFrame* frame(const QWidget* window) { return Control<MainFrame>(window, "frame"); }

    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;
    test::DesktopRecorder desktop;
    test::FakeClock clock{kNow};
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    // Declared after transport and alerts because members are built in declaration order, and the
    // session is handed both.
    session::Session session{transport, alerts};
};

} // namespace

TEST_F(MainWindowTest, VarietyMenusFollowTheCatalogue)
{
    MainWindow window(session);
    QStringList titles;
    for (const QAction* a : window.menuBar()->actions())
        titles << a->text();
    // The menu bar has exactly these six titles, in this order.
    EXPECT_EQ(titles, (QStringList{"热门品种", "次品种", "账号", "设置及统计", "期货网站", "帮助"}));

    const auto& catalogue = protocol::VarietyCatalogue::instance();
    QStringList popular, secondary;
    // N1 must hold catalogue names 0 to 27 and N12 names 28 to 39, each in catalogue order.
    for (int i = 0; i < 28; ++i)
        popular << catalogue.nameAt(i);
    for (int i = 28; i < 40; ++i)
        secondary << catalogue.nameAt(i);
    EXPECT_EQ(captions(menu(&window, "N1")), popular);
    EXPECT_EQ(captions(menu(&window, "N12")), secondary);
    // Pins the ends of both menus to fixed names, so a reordered catalogue fails here even though
    // the lists above would follow it.
    EXPECT_EQ(captions(menu(&window, "N1")).first(), QStringLiteral("纯碱"));
    EXPECT_EQ(captions(menu(&window, "N1")).last(), QStringLiteral("白糖"));
    EXPECT_EQ(captions(menu(&window, "N12")).first(), QStringLiteral("鸡蛋"));
    EXPECT_EQ(captions(menu(&window, "N12")).last(), QStringLiteral("沪锡"));
}

TEST_F(MainWindowTest, OtherMenusInOrder)
{
    MainWindow window(session);
    EXPECT_EQ(captions(menu(&window, "Mn3")), (QStringList{"修改密码", "退出"}));
    // What the program adds comes after the given items, which keep their places.
    EXPECT_EQ(captions(menu(&window, "menu_gl")), (QStringList{"数据统计", "参数设置", "今日提醒"}));
    EXPECT_TRUE(action(&window, "menu_tongji")->isEnabled());
    EXPECT_TRUE(action(&window, "menu_set")->isEnabled());
    QMenu* webSites = menu(&window, "N3");
    EXPECT_EQ(captions(webSites),
              (QStringList{"东财-龙虎榜汇总", "东财-品种净持仓", "-", "金十数据", "创大钢铁报价", "隆众资讯",
                           "生意社", "-", "大连商品交易所", "郑州商品交易所", "上海期货交易所",
                           "广州期货交易所", "上海国际能源交易中心", "中国金融期货交易所", "品种仓单查询"}));
    QMenu* receipts = menu(&window, "N_receipts");
    ASSERT_NE(receipts, nullptr);
    // The receipts submenu hangs from the last item of N3, reached through that action's menu().
    EXPECT_EQ(webSites->actions().last()->menu(), receipts);
    EXPECT_EQ(captions(receipts), (QStringList{"大商所", "郑商所", "上期所", "广期所"}));
    EXPECT_EQ(captions(menu(&window, "N2")),
              (QStringList{QStringLiteral("官网 ") + HomePageAddress(), "使用说明"}));
    // Every web item carries an address the desktop will open.
    for (QMenu* m : {webSites, receipts}) {
        for (const QAction* a : m->actions()) {
            // Separators and submenu entries carry no address, so they are skipped.
            if (!a->isSeparator() && !a->menu()) {
                EXPECT_TRUE(platform::IsWebAddress(a->data().toString())) << a->text().toStdString();
            }
        }
    }
}

TEST_F(MainWindowTest, PickingAVarietyOpensItsChartWindowOnce)
{
    MainWindow window(session);
    // Item 1 of N1 is catalogue entry 1, and item 7 of N12 is entry 28 + 7 = 35, because N12
    // starts at entry 28.
    menu(&window, "N1")->actions().at(1)->trigger();
    menu(&window, "N12")->actions().at(7)->trigger();
    // CreationOrder makes open[0] the window picked first, whichever window is active.
    const QList<QMdiSubWindow*> open = frame(&window)->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(open.size(), 2);
    auto* glass = qobject_cast<chart::ChartWindow*>(open[0]);
    auto* rubber = qobject_cast<chart::ChartWindow*>(open[1]);
    ASSERT_TRUE(glass && rubber);
    const auto& catalogue = protocol::VarietyCatalogue::instance();
    EXPECT_EQ(glass->varietyName(), catalogue.nameAt(1));
    EXPECT_EQ(glass->varietyCode(), QStringLiteral("qh_boli"));
    EXPECT_TRUE(glass->windowTitle().startsWith("玻璃主连"));
    EXPECT_EQ(rubber->varietyName(), catalogue.nameAt(28 + 7));
    EXPECT_EQ(rubber->varietyCode(), QStringLiteral("qh_20jiao"));
    // Opened from a menu, a chart shows today's date and waits for the query button.
    EXPECT_EQ(glass->date(), kNow.date());
    EXPECT_EQ(rubber->date(), kNow.date());
    // No request has gone out: a chart opened from a menu waits for its query button.
    EXPECT_TRUE(transport.envelopes.isEmpty());

    // Picking it again brings the open window forward instead of opening a second one.
    menu(&window, "N1")->actions().at(1)->trigger();
    EXPECT_EQ(frame(&window)->subWindowList().size(), 2);
    // Picking it again must make the first window the active one again.
    EXPECT_EQ(frame(&window)->activeSubWindow(), glass);
}

TEST_F(MainWindowTest, CreationReadsTheAlertSettings)
{
    // Written before the window is built, because building the window is what loads these values
    // into alerts.
    settings::SettingsStore::write(QString::fromLatin1(settings::kFrequency), QStringLiteral("1"));
    settings::SettingsStore::write(QString::fromLatin1(settings::kLongShortShow), QStringLiteral("0"));
    MainWindow window(session);
    EXPECT_EQ(alerts.frequency(), 1);
    // The thresholds were never written, so 75 and 25 are what alerts holds when the store has no
    // value for them.
    EXPECT_EQ(alerts.upperThreshold(), 75.0);
    EXPECT_EQ(alerts.lowerThreshold(), 25.0);
    EXPECT_FALSE(alerts.longShortAlertsOn());
    EXPECT_TRUE(alerts.turningPointAlertsOn());
}

TEST_F(MainWindowTest, GroupPictureIsFetchedAndShown)
{
    MainWindow window(session);
    // The download finishes on the event loop, so its reply is awaited before anything is read.
    test::AwaitReplies(transport);
    EXPECT_EQ(transport.pictureDownloads, 1);
    // The picture arrives through downloadGroupPicture, not as a posted envelope.
    EXPECT_TRUE(transport.envelopes.isEmpty());
    const QImage shown = shownPicture(&window);
    ASSERT_FALSE(shown.isNull());
    // The label scales the picture to its 130 by 130 box.
    EXPECT_EQ(shown.size(), QSize(130, 130));
    EXPECT_NEAR(shown.pixelColor(65, 65).green(), 160, 20);
    const QLabel* img2 = Control<QLabel>(&window, "img2");
    EXPECT_EQ(img2->geometry(), QRect(697, 189, 130, 130));
    EXPECT_TRUE(img2->hasScaledContents());
    // Parented to the frame's viewport, like the background texts, so child windows open above it.
    EXPECT_EQ(img2->parentWidget(), frame(&window)->viewport());
}

TEST_F(MainWindowTest, PictureFailuresLeaveTheImageEmptyWithoutAWord)
{
    const QByteArray good = test::GroupPictureJpeg();
    struct Case
    {
        const char* name;
        protocol::TransportResult reply;
    } cases[] = {
        {"not a picture", QByteArray("<html>moved</html>")},
        {"cut short", good.left(good.size() / 3)},
        {"empty", QByteArray()},
        {"failed download", test::FakeTransport::LostConnection()},
    };
    // Each case builds a new window and therefore a new download, so the expected count grows by
    // one a case: 1, 2, 3, 4.
    int downloads = 0;
    for (const Case& c : cases) {
        transport.picture = c.reply;
        // Scoped to one iteration, so the window is destroyed before the next case sets its reply.
        MainWindow window(session);
        test::AwaitReplies(transport);
        EXPECT_EQ(transport.pictureDownloads, ++downloads) << c.name;
        EXPECT_TRUE(shownPicture(&window).isNull()) << c.name;
    }
    // No case, not even the lost connection, may show a message box.
    EXPECT_TRUE(boxes.entries.isEmpty());
}

namespace {

// The program's transport, counting the downloads that came back, so that a test knows when the
// window has had its picture, or its failure.
class DownloadCountingTransport : public protocol::Transport
{
public:
    void post(const protocol::RequestEnvelope& envelope, QObject* receiver,
              protocol::ReplyHandler done) override
    {
        // Requests pass straight to the real HTTP transport; only the picture download is counted.
        http_.post(envelope, receiver, std::move(done));
    }
    void postToGateway(const QString& message, QObject* receiver, protocol::ReplyHandler done) override
    {
        http_.postToGateway(message, receiver, std::move(done));
    }
    void downloadGroupPicture(QObject* receiver, protocol::ReplyHandler done) override
    {
        // done runs before the count rises, so once awaitDownloads sees a count the window has
        // already handled that result.
        http_.downloadGroupPicture(receiver,
                                   [this, done = std::move(done)](const protocol::TransportResult& result) {
                                       done(result);
                                       ++downloaded;
                                   });
    }
    // Until `count` downloads have come back in all.
    void awaitDownloads(int count) const
    {
        // Runs the event loop until the running total reaches count.
        test::RunEventsUntil([&] { return downloaded >= count; }, "the group picture");
    }

    // Grows across windows and is never reset, so callers wait for running totals.
    int downloaded = 0;

private:
    protocol::HttpTransport http_;
};

} // namespace

// The real download: an HTTP GET to the picture port of the service host.
TEST(MainWindowOverHttp, GroupPictureComesFromThePicturePort)
{
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    // The handler reads status at each request, so setting it between windows changes only the
    // replies that follow.
    std::atomic<int> status{200};
    const QByteArray jpeg = test::GroupPictureJpeg();
    // Any other method or path gets 404, so a wrong address shows up as a missing picture.
    ScriptedHttpServer server{[&](const ScriptedHttpServer::Request& request, auto& out) {
        if (request.method == "GET" && request.path == "/down/wx.jpg")
            out.send(ScriptedHttpServer::reply(status, jpeg, "image/jpeg"));
        else
            out.send(ScriptedHttpServer::reply(404, "{}"));
    }};
    // The host is set for the whole test, while each block below sets its own picture port, so
    // each block can aim the download elsewhere.
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    DownloadCountingTransport http;
    settings::AlertSettings alerts;
    session::Session session(http, alerts);
    {
        test::ScopedEnv port{"ORVANDEL_PICTURE_PORT", QByteArray::number(server.port())};
        // Host and port together build the address the window downloads from.
        EXPECT_EQ(protocol::GroupPictureUrl(),
                  QStringLiteral("http://127.0.0.1:%1/down/wx.jpg").arg(server.port()));
        MainWindow window(session);
        // One download back means the window has already shown or dropped the picture.
        http.awaitDownloads(1);
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].method, "GET");
        EXPECT_EQ(server.requests()[0].path, "/down/wx.jpg");
        const QImage shown = shownPicture(&window);
        ASSERT_FALSE(shown.isNull());
        EXPECT_NEAR(shown.pixelColor(65, 65).green(), 160, 20);

        // An error status is a failed download even when its body is a picture.
        for (const int failure : {404, 500}) {
            status = failure;
            MainWindow refused(session);
            // These are running totals: the first window made 1, the 404 window makes 2 and the
            // 500 window makes 3.
            http.awaitDownloads(failure == 404 ? 2 : 3);
            EXPECT_TRUE(shownPicture(&refused).isNull()) << failure;
        }
        // Three windows make three GETs; the refused statuses were still requests the server saw.
        EXPECT_EQ(server.requests().size(), 3);
    }
    {
        // A port the server does not listen on, so this download fails without any reply.
        const test::HeldPort nowhere(test::HeldPort::Kind::Tcp);
        test::ScopedEnv port{"ORVANDEL_PICTURE_PORT", QByteArray::number(nowhere.number())};
        MainWindow window(session);
        // This is the fourth download in all, while the server's count stays at three.
        http.awaitDownloads(4);
        EXPECT_TRUE(shownPicture(&window).isNull());
    }
    // None of the failures, over HTTP or to a dead port, may raise a message box.
    EXPECT_TRUE(boxes.entries.isEmpty());
}

namespace {

struct BackgroundTextCase
{
    const char* name;
    QRect geometry;
    int pixelSize;
    bool bold;
    QColor colour;
};

std::vector<BackgroundTextCase> BackgroundTextRows()
{
    // Each row gives a label's name, its designed box, pixel size, weight and text colour.
    return {
        {"lbl1", QRect(24, 37, 890, 140), 14, false, Qt::black},
        {"lbl5", QRect(24, 205, 408, 120), 14, false, Qt::blue},
        {"lbl7", QRect(24, 343, 800, 42), 16, false, QColor(0x80, 0, 0)},
        {"lbl2", QRect(24, 406, 980, 140), 14, false, Qt::black},
        {"lbl6", QRect(697, 165, 130, 19), 19, false, Qt::blue},
    };
}

// Joins the fixture's recorders and session with a row parameter, so each row builds its own
// window.
struct StaticText : MainWindowTest, ::testing::WithParamInterface<BackgroundTextCase>
{
};

} // namespace

TEST_P(StaticText, StandsBehindTheChildWindowsWhereItIsDesigned)
{
    const BackgroundTextCase& c = GetParam();
    MainWindow window(session);
    const BackgroundText* label = Control<BackgroundText>(&window, c.name);
    EXPECT_EQ(label->geometry(), c.geometry);
    EXPECT_EQ(label->font().pixelSize(), c.pixelSize);
    EXPECT_EQ(label->font().bold(), c.bold);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
    // The label sits on the frame's viewport, which keeps it behind the child windows.
    EXPECT_EQ(label->parentWidget(), frame(&window)->viewport());
}

INSTANTIATE_TEST_SUITE_P(MainWindowTest, StaticText, ::testing::ValuesIn(BackgroundTextRows()),
                         orvandel::test::CaseName());

TEST_F(MainWindowTest, StaticTextsBehindTheChildWindows)
{
    MainWindow window(session);
    auto text = [&](const char* name) { return Control<BackgroundText>(&window, name); };
    EXPECT_EQ(text("lbl4")->pos(), QPoint(24, 13));
    EXPECT_TRUE(text("lbl4")->font().bold());
    EXPECT_EQ(text("lbl4")->font().pixelSize(), 16);
    EXPECT_EQ(text("lbl4")->text(), QStringLiteral("使用前，请详细阅读以下内容："));
    EXPECT_EQ(text("lbl6")->text(), QStringLiteral("微信交流群"));
    EXPECT_TRUE(text("lbl6")->alignment() & Qt::AlignHCenter);
    // lbl6 names 新宋体 among its families and lbl1 names 微软雅黑, the faces the font tests check for
    // Chinese glyphs.
    EXPECT_TRUE(text("lbl6")->font().families().contains(QStringLiteral("新宋体")));
    EXPECT_TRUE(text("lbl1")->font().families().contains(QStringLiteral("微软雅黑")));
    EXPECT_EQ(text("lbl7")->text(),
              QStringLiteral(
                  "*风险提示：\n本软件提供的仅仅是一种数据统计分析的方式方法，统计的结果和有关提示仅做参考，"
                  "期货风险高，交易要谨慎。"));
    EXPECT_TRUE(text("lbl1")->text().contains(QStringLiteral("*软件使用的要点：")));
    EXPECT_TRUE(text("lbl5")->text().startsWith(QStringLiteral("*期货长久生存秘籍(牢记于心)：")));
    EXPECT_TRUE(text("lbl5")->text().endsWith(QStringLiteral("以上务必务必牢记于心，切记！")));
    EXPECT_TRUE(text("lbl2")->text().startsWith(QStringLiteral("期货知识点须知：")));
    // Each of the long texts fits its box at its font, with the lines the text asks for.
    struct Fit
    {
        const char* name;
        int lines;
    } fits[] = {{"lbl1", 7}, {"lbl5", 6}, {"lbl7", 2}, {"lbl2", 7}};
    for (const Fit& f : fits) {
        const BackgroundText* label = text(f.name);
        EXPECT_EQ(label->wrappedLineCount(), f.lines) << f.name;
        // The wrapped lines times the step between them must fit the label's height; for example,
        // lbl1 at 7 lines in 140 pixels allows a step of at most 20.
        EXPECT_LE(label->wrappedLineCount() * label->lineStep(), label->height()) << f.name;
    }
    // Child windows open above the texts and the picture.
    auto* child = frame(&window)->addSubWindow(new QWidget);
    // Among a widget's children, later ones are drawn above earlier ones, so a greater index means
    // higher in the stack.
    const QObjectList stack = frame(&window)->viewport()->children();
    const qsizetype childPlace = stack.indexOf(static_cast<QObject*>(child));
    for (const char* name : {"lbl4", "lbl1", "lbl5", "lbl7", "lbl2", "lbl6", "img2"})
        EXPECT_GT(childPlace, stack.indexOf(Control<QLabel>(&window, name))) << name;
}

TEST_F(MainWindowTest, ShowingSetsTitleAndAccountPanel)
{
    MainWindow window(session);
    // Title and panel are checked after show(), which is when they are filled in.
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvandel v1.8.1"));
    QLabel* panel = Control<QLabel>(&window, "StatusBar1_panel0");
    EXPECT_EQ(panel->text(), QStringLiteral("账号：13912345678"));
    // The account panel has a width of 150 and is the only label in the status bar.
    EXPECT_EQ(panel->width(), 150);
    const QStatusBar* bar = Control<QStatusBar>(&window, "StatusBar1");
    EXPECT_EQ(bar->findChildren<QLabel*>(), QList<QLabel*>{panel});
    // The frame keeps a width of 1284 even when the window itself is narrower, down to its minimum
    // of at least 1184.
    EXPECT_EQ(frame(&window)->width(), 1284);
    EXPECT_GE(window.minimumWidth(), 1184);
    EXPECT_EQ(window.font().pixelSize(), 14);
    EXPECT_EQ(frame(&window)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowTest, CloseBoxAsksAndExitItemDoesNot)
{
    MainWindow window(session);
    QSignalSpy closedForGood(&window, &MainWindow::closedForGood);
    window.show();
    // With answer false the recorder declines the question, so the close is cancelled and the
    // window stays on screen.
    boxes.answer = false;
    window.close();
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("question"));
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("您是否要退出程序？"));
    EXPECT_EQ(boxes.entries[0].window, &window) << "the question belongs to the window it is about";
    EXPECT_TRUE(window.isVisible());

    boxes.clear();
    // The exit item ends through the exit recorder with code 0 and skips both the question and
    // closedForGood.
    action(&window, "menu_exit")->trigger();
    EXPECT_EQ(exits.codes, std::vector<int>{0});
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_EQ(closedForGood.count(), 0);

    boxes.answer = true;
    // This time the answer accepts, so the window closes and reports closedForGood once.
    window.close();
    EXPECT_EQ(boxes.entries.size(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closedForGood.count(), 1);
}

TEST_F(MainWindowTest, TheLoginEndsAfter1441Ticks)
{
    MainWindow window(session);
    QSignalSpy closedForGood(&window, &MainWindow::closedForGood);
    window.show();
    QTimer* timer = Control<QTimer>(&window, "tmr_checklogin");
    ASSERT_NE(timer, nullptr);
    // The timer ticks once a minute, so 1440 ticks make 24 hours and the 1441st ends the login.
    EXPECT_EQ(timer->interval(), 60000);
    EXPECT_TRUE(timer->isActive());
    for (int minute = 1; minute <= 1440; ++minute)
        window.countLoginMinute();
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closedForGood.count(), 0);

    window.countLoginMinute();
    // The last tick stops the timer before it shows the notice.
    EXPECT_FALSE(timer->isActive());
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("info"));
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("您登陆时间超过24小时,需要重新登陆！"));
    // Closed for good without the exit question.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closedForGood.count(), 1);
    // Drops any quit posted to the application by the ending, so later event loops in this test
    // program keep running.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
}

TEST_F(MainWindowTest, TrayIconOnlyWhereTheDesktopHasATray)
{
    MainWindow window(session);
    // Without a tray on the desktop there is no icon, so nothing can hide the window for good.
    const auto* tray = window.findChild<QSystemTrayIcon*>(QStringLiteral("cltrycn1"));
    // Follows the platform's answer either way, so the test passes on desktops with and without a
    // tray.
    EXPECT_EQ(tray != nullptr, QSystemTrayIcon::isSystemTrayAvailable());
    if (tray) {
        EXPECT_EQ(tray->toolTip(), QStringLiteral("Orvandel"));
        EXPECT_TRUE(tray->isVisible());
    }
}

TEST_F(MainWindowTest, TheTrayMenuShowsTheWindowTheDaysSignalsAndTheWayOut)
{
    MainWindow window(session);
    QSignalSpy closedForGood(&window, &MainWindow::closedForGood);
    QMenu* tray = window.trayMenu();
    ASSERT_NE(tray, nullptr) << "it exists without a tray too";
    EXPECT_EQ(captions(tray), (QStringList{"显示主窗口", "今日提醒", "-", "退出"}));
    // The menu is attached to an icon only when a tray exists.
    if (const auto* icon = window.findChild<QSystemTrayIcon*>(QStringLiteral("cltrycn1")))
        EXPECT_EQ(icon->contextMenu(), tray);

    window.show();
    // Hides the window first, so tray_show has something to bring back.
    window.toggleVisibility();
    ASSERT_FALSE(window.isVisible());
    action(&window, "tray_show")->trigger();
    EXPECT_TRUE(window.isVisible());

    window.showMinimized();
    // Asked for from a minimized window, the list first brings the window back.
    action(&window, "tray_today")->trigger();
    EXPECT_FALSE(window.isMinimized()) << "the list is shown where the user sees it";
    QMdiSubWindow* active = frame(&window)->activeSubWindow();
    ASSERT_NE(active, nullptr);
    // The list opens as the active sub-window of the frame.
    EXPECT_EQ(active->widget()->objectName(), QStringLiteral("f_today"));
    EXPECT_EQ(active->widget()->windowTitle(), QStringLiteral("今日提醒"));

    // 退出 asks the window's own question, and only 是 ends the program.
    window.toggleVisibility();
    boxes.answer = false;
    action(&window, "tray_exit")->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您是否要退出程序？")});
    EXPECT_EQ(boxes.entries[0].window, &window) << "the window came back to be asked over";
    EXPECT_EQ(closedForGood.count(), 0);
    boxes.answer = true;
    action(&window, "tray_exit")->trigger();
    EXPECT_EQ(closedForGood.count(), 1);
    // Ending through 退出 goes through closedForGood, not through the exit call the menu item makes.
    EXPECT_TRUE(exits.codes.empty());
}

TEST_F(MainWindowTest, ToggleHidesAndBringsTheWindowBackRestored)
{
    MainWindow window(session);
    window.show();
    window.toggleVisibility();
    EXPECT_FALSE(window.isVisible());
    window.toggleVisibility();
    EXPECT_TRUE(window.isVisible());
    // A minimized window also counts as shown: the toggle hides it and then brings it back
    // restored rather than minimized.
    window.showMinimized();
    window.toggleVisibility();
    EXPECT_FALSE(window.isVisible());
    window.toggleVisibility();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(MainWindowTest, OnlyASingleClickOnTheTrayIconToggles)
{
    MainWindow window(session);
    auto* tray = window.findChild<QSystemTrayIcon*>(QStringLiteral("cltrycn1"));
    if (!tray)
        GTEST_SKIP() << "this desktop has no system tray";
    window.show();
    // Emitting activated with Trigger is what a single click on the icon produces.
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window.isVisible());
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window.isVisible());
    // Other activations (a double click, the context menu) leave the window alone.
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, ChildDialogsOneAtATimeAndFreedOnClose)
{
    MainWindow window(session);
    window.show();
    QAction* openSettings = action(&window, "menu_set");
    openSettings->trigger();
    // A QPointer clears itself when the dialog is deleted, which is how the test sees the dialog
    // freed.
    QPointer<settings::AlertSettingsDialog> set = window.findChild<settings::AlertSettingsDialog*>();
    ASSERT_FALSE(set.isNull());
    EXPECT_EQ(set->parentWidget(), &window);
    EXPECT_TRUE(set->isVisible());
    // Minimized before the second trigger, which must restore the dialog rather than build
    // another.
    set->showMinimized();
    openSettings->trigger();
    EXPECT_EQ(window.findChildren<settings::AlertSettingsDialog*>(),
              QList<settings::AlertSettingsDialog*>{set.data()});
    EXPECT_FALSE(set->isMinimized());
    set->close();
    // Closing only schedules the deletion; delivering DeferredDelete carries it out, so the
    // QPointer clears.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(set.isNull());
    EXPECT_EQ(window.findChild<settings::AlertSettingsDialog*>(), nullptr);
    // Once the first dialog is gone, the command builds a new one.
    openSettings->trigger();
    EXPECT_NE(window.findChild<settings::AlertSettingsDialog*>(), nullptr);

    QAction* changePassword = action(&window, "menu_chgpsw");
    changePassword->trigger();
    QPointer<account::ChangePasswordDialog> chg = window.findChild<account::ChangePasswordDialog*>();
    ASSERT_FALSE(chg.isNull());
    EXPECT_EQ(chg->parentWidget(), &window);
    changePassword->trigger();
    EXPECT_EQ(window.findChildren<account::ChangePasswordDialog*>(),
              QList<account::ChangePasswordDialog*>{chg.data()});
    // The password dialog opens already filled in with the session's phone.
    EXPECT_EQ(Control<QLineEdit>(chg, "ed_acct")->text(), QStringLiteral("13912345678"));
    chg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chg.isNull());
    EXPECT_EQ(window.findChild<account::ChangePasswordDialog*>(), nullptr);
}

TEST_F(MainWindowTest, WebItemsOpenTheirAddresses)
{
    MainWindow window(session);
    // Index 3 skips the two 东财 items and the separator after them.
    menu(&window, "N3")->actions().at(3)->trigger();         // 金十数据
    // 上期所 is the third receipts item, at index 2.
    menu(&window, "N_receipts")->actions().at(2)->trigger(); // 上期所
    action(&window, "menu_website")->trigger();
    action(&window, "menu_shuoming")->trigger();
    // Addresses are recorded in the order the items were triggered.
    ASSERT_EQ(desktop.opened.size(), 4);
    EXPECT_EQ(desktop.opened[0], QStringLiteral("https://www.jin10.com/"));
    EXPECT_TRUE(desktop.opened[1].contains(QStringLiteral("shfe.com.cn")));
    EXPECT_EQ(desktop.opened[2], HomePageAddress());
    EXPECT_EQ(desktop.opened[3], UsageInstructionsAddress());
}

TEST_F(MainWindowTest, WheelStaysPutWhileTheFrameHasNothingToScroll)
{
    MainWindow window(session);
    window.show();
    MainFrame* area = frame(&window);
    QScrollBar* bar = area->verticalScrollBar();
    // One wheel notch downwards, with an angle delta of (0, -120).
    QWheelEvent down(QPointF(100, 100), area->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area->viewport(), &down);
    // The bar has no range yet, so it cannot move.
    EXPECT_EQ(bar->value(), 0);
    // With a range, the wheel moves by minus its delta and stays inside the range.
    bar->setRange(0, 200);
    QCoreApplication::sendEvent(area->viewport(), &down);
    // 0 + 120 = 120; the next notch would reach 240 and is held at the maximum of 200.
    EXPECT_EQ(bar->value(), 120);
    QCoreApplication::sendEvent(area->viewport(), &down);
    EXPECT_EQ(bar->value(), 200);
}

namespace {

// A main window whose signal channel and heartbeats talk to a stand-in service socket.
struct MainWindowSignalsTest : MainWindowTest
{
    // Declared before the port variables because heartbeatPort reads service.port(), and members
    // are built in order.
    test::UdpPeer service;
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv heartbeatPort{"ORVANDEL_HEARTBEAT_PORT", QByteArray::number(service.port())};
    // The signal port starts empty; listeningWindow writes the port it binds.
    test::ScopedEnv signalPort{"ORVANDEL_SIGNAL_PORT", QByteArray()};
    test::ToneRecorder tone;

    // The main window of `windowSession` listening on a free signal port, which the environment
    // then names; none when no port could be had.
    std::unique_ptr<MainWindow> listeningWindow(session::Session& windowSession)
    {
        std::unique_ptr<MainWindow> window;
        // The callback is given a free port, builds a window on it and reports whether the
        // window's channel opened there.
        test::BindOnFreeUdpPort([&](std::uint16_t port) {
            // Set before the window is built, because the channel is checked as open right after
            // construction.
            qputenv("ORVANDEL_SIGNAL_PORT", QByteArray::number(port));
            window = std::make_unique<MainWindow>(windowSession);
            return window->signalChannel()->isOpen();
        });
        // A failed try can leave a window behind; it is dropped so that callers get null when no
        // port could be had.
        if (!window || !window->signalChannel()->isOpen())
            window.reset();
        return window;
    }
    std::unique_ptr<MainWindow> listeningWindow() { return listeningWindow(session); }

    static quint16 listening(const MainWindow& window) { return window.signalChannel()->localPort(); }
};

} // namespace

TEST_F(MainWindowSignalsTest, TheFirstCopyAnnouncesItselfFromItsSignalPort)
{
    const std::unique_ptr<MainWindow> window = listeningWindow();
    ASSERT_TRUE(window);
    // The channel listens on exactly the port the environment names.
    EXPECT_EQ(listening(*window), qEnvironmentVariable("ORVANDEL_SIGNAL_PORT").toUShort());
    const QList<QNetworkDatagram> heartbeats = service.receive(1);
    ASSERT_EQ(heartbeats.size(), 1);
    // f 0 with the session's phone is the heartbeat the first copy sends.
    EXPECT_EQ(heartbeats[0].data(), R"({"f":0,"phone":"13912345678"})");
    // The heartbeat leaves from the signal port itself, not from a separate socket.
    EXPECT_EQ(heartbeats[0].senderPort(), listening(*window));
}

TEST_F(MainWindowSignalsTest, ASecondCopyNeitherAnnouncesNorListens)
{
    const std::unique_ptr<MainWindow> first = listeningWindow();
    ASSERT_TRUE(first);
    // The first copy's heartbeat is taken off the peer, so any later datagram would come from the
    // second copy.
    ASSERT_EQ(service.receive(1).size(), 1);

    // firstInstance false marks this session as the second copy.
    session::Session secondSession{transport, alerts, /*firstInstance=*/false};
    secondSession.setPhone(QStringLiteral("13912345678"));
    MainWindow second(secondSession);
    EXPECT_FALSE(second.signalChannel()->isOpen()) << "the first copy holds the port";
    EXPECT_TRUE(service.receive(1, 500).isEmpty());
}

TEST_F(MainWindowSignalsTest, ASecondCopyOnAFreePortListensButStaysSilent)
{
    session::Session secondSession{transport, alerts, /*firstInstance=*/false};
    secondSession.setPhone(QStringLiteral("13912345678"));
    const std::unique_ptr<MainWindow> second = listeningWindow(secondSession);
    EXPECT_TRUE(second) << "it opens its channel";
    EXPECT_TRUE(service.receive(1, 500).isEmpty());
}

TEST_F(MainWindowSignalsTest, ASignalFromTheServiceOpensAPopUpWhoseViewOpensTheChart)
{
    // Set before the signal arrives, because the day a signal belongs to is worked out from this
    // clock.
    clock.set(QDateTime(QDate(2026, 12, 11), QTime(21, 30))); // a Friday evening
    const std::unique_ptr<MainWindow> listeningOne = listeningWindow();
    ASSERT_TRUE(listeningOne);
    MainWindow& window = *listeningOne;
    window.show();
    service.send(R"({"pcode":"qh_boli","s":1,"dv":72,"time":"21:05"})", listening(window));
    // The datagram arrives through the event loop, so the test waits up to 3000 ms for the pop-up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.signalAlerts()->popupCount() == 1; }, 3000));
    EXPECT_EQ(tone.played.size(), 1u);

    alerts::AlertPopup* popup = window.signalAlerts()->popups().first();
    QTest::mouseClick(Control<QPushButton>(popup, "btn_view"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame(&window)->subWindowList().isEmpty(); }, 3000));
    auto* chart = qobject_cast<chart::ChartWindow*>(frame(&window)->subWindowList().first());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->varietyCode(), "qh_boli");
    EXPECT_EQ(chart->date(), QDate(2026, 12, 14)) << "a signal of 21:05 on a Friday belongs to Monday";
    // Viewing closes the pop-up it came from.
    EXPECT_EQ(window.signalAlerts()->popupCount(), 0);

    // A second signal of the same variety only brings the open window forward, untouched.
    chart->setDate(QDate(2026, 12, 1));
    service.send(R"({"pcode":"qh_boli","s":0,"dv":-1,"time":"09:21"})", listening(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.signalAlerts()->popupCount() == 1; }, 3000));
    window.signalAlerts()->popups().first()->viewNow();
    // There is still one window, and the date set by hand stays: the second signal brings the
    // chart forward without reloading it.
    EXPECT_EQ(frame(&window)->subWindowList().size(), 1);
    EXPECT_EQ(chart->date(), QDate(2026, 12, 1));
    EXPECT_EQ(frame(&window)->activeSubWindow(), chart);
}

// A signal that comes while a chart waits for its reply opens its pop-up at once, not after the
// chart; the chart then arrives as usual.
TEST_F(MainWindowSignalsTest, ASignalWhileAChartWaitsOpensItsPopUpBeforeTheReply)
{
    // Both chart requests are answered up front; the query sends them in this order.
    transport.answer(protocol::RequestCode::TwentyThreeDayChart, R"({"zt":0})");
    transport.answer(protocol::RequestCode::FifteenMinuteChart, R"({"zt":0})");
    MainWindow window(session);
    window.show();
    test::AwaitReplies(transport); // the group picture
    menu(&window, "N1")->actions().at(1)->trigger();
    auto* chart = qobject_cast<chart::ChartWindow*>(frame(&window)->subWindowList().first());
    ASSERT_TRUE(chart);

    // From here replies wait until released, so the chart stays pending.
    transport.holdReplies();
    Control<QPushButton>(chart, "btn_qry")->click();
    // Only the first chart request is out, because the second is sent after the first one's reply.
    ASSERT_EQ(transport.repliesWaiting(), 1);
    service.send(R"({"pcode":"qh_pta","s":0,"dv":30,"time":"09:50"})", listening(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.signalAlerts()->popupCount() == 1; }, 3000));
    EXPECT_EQ(transport.repliesWaiting(), 1) << "the chart's reply is still held";
    EXPECT_EQ(tone.played.size(), 1u);

    transport.releaseReplies();
    test::AwaitReplies(transport);
    EXPECT_EQ(transport.codes(), (QList<protocol::RequestCode>{protocol::RequestCode::TwentyThreeDayChart,
                                                               protocol::RequestCode::FifteenMinuteChart}));
    // Once both replies have landed, the busy cursor is gone.
    EXPECT_NE(chart->cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(boxes.entries.isEmpty());
}

TEST_F(MainWindowSignalsTest, TheDaysSignalsAreListedAndEachOpensItsChart)
{
    const std::unique_ptr<MainWindow> listeningOne = listeningWindow();
    ASSERT_TRUE(listeningOne);
    MainWindow& window = *listeningOne;
    window.show();
    service.send(R"({"pcode":"qh_boli","s":1,"dv":72,"time":"09:21"})", listening(window));
    service.send(R"({"pcode":"qh_pta","s":0,"dv":30,"time":"09:50"})", listening(window));
    // The test waits on the list rather than the pop-ups, since the list is what the rest of the
    // test reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.todaysSignals()->rowCount() == 2; }, 3000));
    // Closed pop-ups take nothing from the list.
    for (alerts::AlertPopup* popup : window.signalAlerts()->popups())
        popup->close();

    action(&window, "menu_today")->trigger();
    auto* list = window.findChild<alerts::TodaysSignalsWindow*>(QStringLiteral("f_today"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // The count line names kNow's trading day and the two rows.
    EXPECT_EQ(list->countText(), QStringLiteral("2026-12-11 交易日，共 2 条"));
    QAbstractItemModel* rows = list->grid()->model();
    // Row 0 holds PTA, the later of the two signals, so the list runs newest first.
    EXPECT_EQ(rows->data(rows->index(0, 1)).toString(), QStringLiteral("PTA"));
    // Column 2 is green for the signal with s 0 and red for the one with s 1.
    EXPECT_EQ(rows->data(rows->index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(rows->data(rows->index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

    // A click on a row opens that variety's chart at the signal's day; the list stays.
    list->grid()->show();
    // The grid is shown first so that visualRect gives a real place to click.
    const QRect second = list->grid()->visualRect(rows->index(1, 0));
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, second.center());
    const auto charts = [&] {
        QList<chart::ChartWindow*> open;
        for (QMdiSubWindow* sub : frame(&window)->subWindowList())
            if (auto* chart = qobject_cast<chart::ChartWindow*>(sub))
                open << chart;
        return open;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return charts().size() == 1; }, 3000));
    EXPECT_EQ(charts().first()->varietyCode(), "qh_boli");
    // Row 1 is the glass signal of 09:21, and its chart opens at kNow's day.
    EXPECT_EQ(charts().first()->date(), kNow.date());
    EXPECT_TRUE(list->isVisible());
}

TEST_F(MainWindowTest, TheListStandingInForNotificationsLeavesTheKeyboardInTheChart)
{
    MainWindow window(session);
    window.show();
    menu(&window, "N1")->actions().at(1)->trigger();
    QMdiSubWindow* chart = frame(&window)->activeSubWindow();
    ASSERT_NE(chart, nullptr);
    // With false the list is shown without taking activation, so the chart stays the active
    // sub-window.
    alerts::TodaysSignalsWindow* list = window.showTodaysSignals(false);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(frame(&window)->activeSubWindow(), chart);
    EXPECT_EQ(window.showTodaysSignals(false), list) << "one list at most";
}

TEST_F(MainWindowSignalsTest, ViewingFromTheTrayBringsTheMainWindowBack)
{
    const std::unique_ptr<MainWindow> listeningOne = listeningWindow();
    ASSERT_TRUE(listeningOne);
    MainWindow& window = *listeningOne;
    window.show();
    // Hidden before the signal arrives, as the tray would leave it.
    window.toggleVisibility();
    ASSERT_FALSE(window.isVisible());
    service.send(R"({"pcode":"qh_pta","s":0,"dv":30,"time":"14:50"})", listening(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.signalAlerts()->popupCount() == 1; }, 3000));
    // viewNow opens the chart just as the view button did in the pop-up test above.
    window.signalAlerts()->popups().first()->viewNow();
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(frame(&window)->subWindowList().size(), 1);
    EXPECT_EQ(qobject_cast<chart::ChartWindow*>(frame(&window)->subWindowList().first())->date(), kNow.date())
        << "a signal of 14:50 belongs to the day it is viewed on";
}

// Over HTTP, with the service holding a chart's reply: the main window's event loop keeps
// turning all the while. A timer of 10 ms counts its turns and notes how late it fired; the
// figure for a user (under 50 ms) is the benchmark's, here only the turning is asserted.
TEST(MainWindowOverHttp, TheEventLoopKeepsTurningWhileAReplyIsHeld)
{
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::FakeClock clock{kNow};
    constexpr int kHeldMs = 1500;
    // Chart paths under /QH stall for kHeldMs before their reply; every other path, the picture
    // included, gets 404 at once.
    ScriptedHttpServer server{[](const ScriptedHttpServer::Request& request, auto& out) {
        if (request.path.startsWith("/QH"))
            out.stall(kHeldMs);
        out.send(ScriptedHttpServer::reply(request.path.startsWith("/QH") ? 200 : 404, R"({"zt":0})"));
    }};
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())};
    // Service and picture share the one server on its single port.
    test::ScopedEnv picturePort{"ORVANDEL_PICTURE_PORT", QByteArray::number(server.port())};
    protocol::HttpTransport http;
    settings::AlertSettings alerts;
    session::Session session(http, alerts);
    session.setPhone(QStringLiteral("13912345678"));
    MainWindow window(session);
    window.show();
    // menu and frame are the fixture's static helpers, so they work without a fixture object.
    MainWindowTest::menu(&window, "N1")->actions().at(1)->trigger();
    auto* chart = qobject_cast<chart::ChartWindow*>(MainWindowTest::frame(&window)->subWindowList().first());
    ASSERT_TRUE(chart);

    int turns = 0;
    qint64 latestMs = 0;
    QElapsedTimer sinceLast;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        ++turns;
        // Lateness is the time since the last firing less the 10 ms interval, so a firing after 13
        // ms counts as 3 ms late.
        latestMs = std::max(latestMs, sinceLast.restart() - beat.interval());
    });
    QElapsedTimer held;
    held.start();
    // The click sends the first chart request, and the timer starts only afterwards, so its turns
    // fall inside the wait.
    Control<QPushButton>(chart, "btn_qry")->click();
    sinceLast.start();
    beat.start();
    test::AwaitIdle(chart);
    beat.stop();
    const qint64 heldMs = held.elapsed();
    ::testing::Test::RecordProperty("turns", turns);
    ::testing::Test::RecordProperty("latest_ms", static_cast<int>(latestMs));
    // Printed so that a run shows the figures even when every assertion passes.
    std::printf("event loop: %d turns of a 10 ms timer in %lld ms of waiting, at most %lld ms late\n", turns,
                static_cast<long long>(heldMs), static_cast<long long>(latestMs));

    // At least 1500 ms are held, room for more than a hundred 10 ms turns, so 20 only asks that
    // the loop did not stand still.
    EXPECT_GE(turns, 20) << "the loop stood still while the replies were held";
    EXPECT_EQ(server.requests().size(), 3); // the picture and both charts
    // The picture's 404 fails without a word, so no box appears.
    EXPECT_TRUE(boxes.entries.isEmpty());
}

TEST_F(MainWindowTest, StatisticsCommandKeepsOneWindowAndBringsItBack)
{
    MainWindow window(session);
    window.show();
    QAction* command = action(&window, "menu_tongji");
    command->trigger();
    auto statisticsWindows = [&] {
        QList<QMdiSubWindow*> found;
        for (QMdiSubWindow* w : frame(&window)->subWindowList())
            if (w->objectName() == QLatin1String("Tf_tongji"))
                found << w;
        return found;
    };
    ASSERT_EQ(statisticsWindows().size(), 1);
    // A QPointer, so that after the close and the deferred delete the test can see the window
    // cleared.
    QPointer<QMdiSubWindow> first = statisticsWindows().first();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(),
              QStringLiteral("期货主连 主力与散户净量统计 数据由-Orvandel http://www.orvandel.net-提供"));

    // The title is changed and the window minimized, so the next command must restore both.
    first->setWindowTitle(QStringLiteral("changed"));
    first->showMinimized();
    command->trigger();
    ASSERT_EQ(statisticsWindows().size(), 1);
    // The second command must return the same sub-window, not a new one.
    EXPECT_EQ(statisticsWindows().first(), first.data());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->windowTitle().startsWith(QStringLiteral("期货主连")));
    EXPECT_EQ(frame(&window)->activeSubWindow(), first.data());

    // Closing frees the window; the next command builds a fresh one.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Once the window is freed, no sub-window with its name remains in the frame.
    EXPECT_TRUE(statisticsWindows().isEmpty());
    command->trigger();
    EXPECT_EQ(statisticsWindows().size(), 1);
}

TEST_F(MainWindowTest, ChartsTheStatisticsWindowAsksForOpenInTheFrame)
{
    MainWindow window(session);
    window.show();
    action(&window, "menu_tongji")->trigger();
    auto* statistics = frame(&window)->findChild<stats::StatisticsWindow*>();
    ASSERT_NE(statistics, nullptr);
    const QDate day(2026, 12, 8);
    // The statistics window's request, emitted directly with a name, its catalogue code and a
    // given day.
    emit statistics->chartWanted({QStringLiteral("玻璃"),
                                  protocol::VarietyCatalogue::instance().codeOfName(QStringLiteral("玻璃")),
                                  features::ChartDateMode::given(day)});
    QList<chart::ChartWindow*> charts;
    for (QMdiSubWindow* w : frame(&window)->subWindowList())
        if (auto* c = qobject_cast<chart::ChartWindow*>(w))
            charts << c;
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]->varietyName(), QStringLiteral("玻璃"));
    // The chart opens at the requested day, not at today's date.
    EXPECT_EQ(charts[0]->date(), day);
}
