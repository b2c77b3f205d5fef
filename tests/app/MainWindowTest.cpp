#include "app/GroupPicture.h"
#include "app/MainWindow.h"
#include "chart/ChartWindow.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "platform/ProcessExit.h"
#include "testing/ExitRecorder.h"
#include "platform/widgets/Desktop.h"
#include "testing/DesktopRecorder.h"
#include "protocol/VarietyCatalogue.h"
#include "session/SessionState.h"
#include "settings/AlertSettings.h"
#include "settings/SettingsStore.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <mutex>

using namespace orvandel;
using namespace orvandel::app;
using orvandel::test::ScriptedHttpServer;

namespace {

QByteArray groupJpeg()
{
    QImage image(130, 130, QImage::Format_RGB32);
    image.fill(QColor(30, 160, 80));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

QStringList captions(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// A main window whose group picture comes from a scripted server on loopback.
struct MainWindowTest : ::testing::Test {
    void SetUp() override
    {
        session::ResetSessionState();
        session::SessionState.account = QStringLiteral("13912345678");
        session::SessionState.password = QStringLiteral("pass");
        session::AppVersion = QStringLiteral("1.8.1");
        settings::ResetAlertSettings();
    }
    void TearDown() override
    {
        session::ResetSessionState();
        settings::ResetAlertSettings();
    }

    void servePicture(int status, const QByteArray& body)
    {
        std::lock_guard lock(mutex);
        pictureStatus = status;
        pictureBody = body;
    }

    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;
    test::DesktopRecorder desktop;

    std::mutex mutex;
    int pictureStatus = 200;
    QByteArray pictureBody = groupJpeg();
    ScriptedHttpServer server{[this](const ScriptedHttpServer::Request& request, auto& out) {
        std::lock_guard lock(mutex);
        if (request.method == "GET" && request.path == "/down/wx.jpg")
            out.send(ScriptedHttpServer::reply(pictureStatus, pictureBody, "image/jpeg"));
        else
            out.send(ScriptedHttpServer::reply(404, "{}"));
    }};
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv port{"ORVANDEL_PICTURE_PORT", QByteArray::number(server.port())};
};

} // namespace

TEST_F(MainWindowTest, VarietyMenusFollowTheCatalogue)
{
    MainWindow window;
    const QList<QAction*> bar = window.menuBar()->actions();
    QStringList titles;
    for (const QAction* a : bar)
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"热门品种", "次品种", "账号", "设置及统计", "期货网站", "帮助"}));

    const auto& catalogue = protocol::VarietyCatalogue::instance();
    QStringList popular, secondary;
    for (int i = 0; i < 28; ++i)
        popular << catalogue.nameAt(i);
    for (int i = 28; i < 40; ++i)
        secondary << catalogue.nameAt(i);
    EXPECT_EQ(captions(window.N1), popular);
    EXPECT_EQ(captions(window.N12), secondary);
    EXPECT_EQ(captions(window.N1).first(), QStringLiteral("纯碱"));
    EXPECT_EQ(captions(window.N1).last(), QStringLiteral("白糖"));
    EXPECT_EQ(captions(window.N12).first(), QStringLiteral("鸡蛋"));
    EXPECT_EQ(captions(window.N12).last(), QStringLiteral("沪锡"));
}

TEST_F(MainWindowTest, OtherMenusInOrder)
{
    MainWindow window;
    EXPECT_EQ(captions(window.Mn3), (QStringList{"修改密码", "退出"}));
    EXPECT_EQ(captions(window.menu_gl), (QStringList{"数据统计", "参数设置"}));
    EXPECT_FALSE(window.menu_tongji->isEnabled());
    EXPECT_TRUE(window.menu_set->isEnabled());
    EXPECT_EQ(captions(window.N3),
              (QStringList{"东财-龙虎榜汇总", "东财-品种净持仓", "-", "金十数据", "创大钢铁报价", "隆众资讯", "生意社", "-",
                           "大连商品交易所", "郑州商品交易所", "上海期货交易所", "广州期货交易所", "上海国际能源交易中心",
                           "中国金融期货交易所", "品种仓单查询"}));
    QMenu* receipts = window.N3->actions().last()->menu();
    ASSERT_NE(receipts, nullptr);
    EXPECT_EQ(captions(receipts), (QStringList{"大商所", "郑商所", "上期所", "广期所"}));
    EXPECT_EQ(captions(window.N2), (QStringList{QStringLiteral("官网 ") + HomePageAddress(), "使用说明"}));
    // Every web item carries an address the desktop will open.
    for (QMenu* menu : {window.N3, receipts}) {
        for (const QAction* a : menu->actions()) {
            if (!a->isSeparator() && !a->menu()) {
                EXPECT_TRUE(platform::IsWebAddress(a->data().toString())) << a->text().toStdString();
            }
        }
    }
}

TEST_F(MainWindowTest, PickingAVarietyOpensItsChartWindowOnce)
{
    MainWindow window;
    window.N1->actions().at(1)->trigger();
    window.N12->actions().at(7)->trigger();
    const QList<QMdiSubWindow*> open = window.frame->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(open.size(), 2);
    auto* glass = qobject_cast<chart::ChartWindow*>(open[0]);
    auto* rubber = qobject_cast<chart::ChartWindow*>(open[1]);
    ASSERT_TRUE(glass && rubber);
    EXPECT_EQ(glass->VarietyCode, "qh_boli");
    EXPECT_TRUE(glass->windowTitle().startsWith("玻璃主连"));
    EXPECT_EQ(rubber->VarietyCode, "qh_20jiao");

    // Picking it again brings the open window forward instead of opening a second one.
    window.N1->actions().at(1)->trigger();
    EXPECT_EQ(window.frame->subWindowList().size(), 2);
    EXPECT_EQ(window.frame->activeSubWindow(), glass);
}

TEST_F(MainWindowTest, CreationReadsTheAlertSettings)
{
    settings::SettingsStore::write(QString::fromLatin1(settings::kFrequency), QStringLiteral("1"));
    settings::SettingsStore::write(QString::fromLatin1(settings::kLongShortShow), QStringLiteral("0"));
    MainWindow window;
    EXPECT_EQ(settings::SignalFrequency, 1);
    EXPECT_EQ(settings::UpperAlertThreshold, 75.0);
    EXPECT_EQ(settings::LowerAlertThreshold, 25.0);
    EXPECT_FALSE(settings::LongShortAlertsOn);
    EXPECT_TRUE(settings::TurningPointAlertsOn);
}

TEST_F(MainWindowTest, GroupPictureIsFetchedAndShown)
{
    MainWindow window;
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/down/wx.jpg");
    ASSERT_FALSE(window.groupPicture().isNull());
    EXPECT_EQ(window.groupPicture().size(), QSize(130, 130));
    const QColor centre = window.groupPicture().pixelColor(65, 65);
    EXPECT_NEAR(centre.green(), 160, 20);
    EXPECT_EQ(window.img2->geometry(), QRect(697, 189, 130, 130));
    EXPECT_TRUE(window.img2->hasScaledContents());
    EXPECT_FALSE(window.img2->pixmap().isNull());
}

TEST_F(MainWindowTest, PictureFailuresLeaveTheImageEmptyWithoutAWord)
{
    const QByteArray good = groupJpeg();
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    } cases[] = {
        {"404", 404, good},
        {"500", 500, good},
        {"not a picture", 200, "<html>moved</html>"},
        {"cut short", 200, good.left(good.size() / 3)},
        {"empty", 200, QByteArray()},
    };
    for (const Case& c : cases) {
        servePicture(c.status, c.body);
        MainWindow window;
        EXPECT_TRUE(window.groupPicture().isNull()) << c.name;
        EXPECT_TRUE(window.img2->pixmap().isNull()) << c.name;
    }
    EXPECT_TRUE(boxes.entries.isEmpty());
}

TEST(MainWindowPicture, NoServerLeavesTheImageEmpty)
{
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv port{"ORVANDEL_PICTURE_PORT", QByteArray::number(test::FreeTcpPort())};
    EXPECT_EQ(GroupPictureUrl(), QStringLiteral("http://127.0.0.1:%1/down/wx.jpg").arg(qEnvironmentVariable("ORVANDEL_PICTURE_PORT")));
    MainWindow window;
    EXPECT_TRUE(window.groupPicture().isNull());
    EXPECT_TRUE(boxes.entries.isEmpty());
}

TEST_F(MainWindowTest, StaticTextsBehindTheChildWindows)
{
    MainWindow window;
    struct Case {
        BackgroundText* label;
        QRect geometry;
        int pixelSize;
        bool bold;
        QColor colour;
    } cases[] = {
        {window.lbl1, QRect(24, 37, 890, 140), 14, false, Qt::black},
        {window.lbl5, QRect(24, 205, 408, 120), 14, false, Qt::blue},
        {window.lbl7, QRect(24, 343, 800, 42), 16, false, QColor(0x80, 0, 0)},
        {window.lbl2, QRect(24, 406, 980, 140), 14, false, Qt::black},
        {window.lbl6, QRect(697, 165, 130, 19), 19, false, Qt::blue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label->geometry(), c.geometry) << c.label->objectName().toStdString();
        EXPECT_EQ(c.label->font().pixelSize(), c.pixelSize);
        EXPECT_EQ(c.label->font().bold(), c.bold);
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText), c.colour);
        EXPECT_EQ(c.label->parentWidget(), window.frame->viewport());
    }
    EXPECT_EQ(window.lbl4->pos(), QPoint(24, 13));
    EXPECT_TRUE(window.lbl4->font().bold());
    EXPECT_EQ(window.lbl4->font().pixelSize(), 16);
    EXPECT_EQ(window.lbl4->text(), QStringLiteral("使用前，请详细阅读以下内容："));
    EXPECT_EQ(window.lbl6->text(), QStringLiteral("微信交流群"));
    EXPECT_TRUE(window.lbl6->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(window.lbl6->font().families().contains(QStringLiteral("新宋体")));
    EXPECT_TRUE(window.lbl1->font().families().contains(QStringLiteral("微软雅黑")));
    EXPECT_EQ(window.lbl7->text(), QStringLiteral("*风险提示：\n本软件提供的仅仅是一种数据统计分析的方式方法，统计的结果和有关提示仅做参考，"
                                                  "期货风险高，交易要谨慎。"));
    EXPECT_TRUE(window.lbl1->text().contains(QStringLiteral("*软件使用的要点：")));
    EXPECT_TRUE(window.lbl5->text().startsWith(QStringLiteral("*期货长久生存秘籍(牢记于心)：")));
    EXPECT_TRUE(window.lbl5->text().endsWith(QStringLiteral("以上务必务必牢记于心，切记！")));
    EXPECT_TRUE(window.lbl2->text().startsWith(QStringLiteral("期货知识点须知：")));
    // Each of the long texts fits its box at its font, with the lines the text asks for.
    struct Fit {
        BackgroundText* label;
        int lines;
    } fits[] = {{window.lbl1, 7}, {window.lbl5, 6}, {window.lbl7, 2}, {window.lbl2, 7}};
    for (const Fit& f : fits) {
        EXPECT_EQ(f.label->wrappedLineCount(), f.lines) << f.label->objectName().toStdString();
        EXPECT_LE(f.label->wrappedLineCount() * f.label->lineStep(), f.label->height())
            << f.label->objectName().toStdString();
    }
    // Child windows open above the texts.
    auto* child = window.frame->addSubWindow(new QWidget);
    const QObjectList stack = window.frame->viewport()->children();
    EXPECT_GT(stack.indexOf(static_cast<QObject*>(child)), stack.indexOf(static_cast<QObject*>(window.lbl1)));
}

TEST_F(MainWindowTest, ShowingSetsTitleAndAccountPanel)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvandel v1.8.1"));
    EXPECT_EQ(window.statusPanel0->text(), QStringLiteral("账号：13912345678"));
    EXPECT_EQ(window.statusPanel0->width(), 150);
    EXPECT_EQ(window.StatusBar1->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(window.frame->width(), 1284);
    EXPECT_GE(window.minimumWidth(), 1184);
    EXPECT_EQ(window.font().pixelSize(), 14);
    EXPECT_EQ(window.frame->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowTest, CloseBoxAsksAndExitItemDoesNot)
{
    MainWindow window;
    window.show();
    boxes.answer = false;
    window.close();
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("question"));
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("您是否要退出程序？"));
    EXPECT_TRUE(window.isVisible());

    boxes.clear();
    window.menu_exit->trigger();
    EXPECT_EQ(exits.codes, std::vector<int>{0});
    EXPECT_TRUE(boxes.entries.isEmpty());

    boxes.answer = true;
    window.close();
    EXPECT_EQ(boxes.entries.size(), 1);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, TheLoginEndsAfter1441Ticks)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.tmr_checklogin->interval(), 60000);
    EXPECT_TRUE(window.tmr_checklogin->isActive());
    for (int tick = 1; tick <= 1440; ++tick)
        window.tmr_checkloginTimer();
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(window.tmr_checklogin->isActive());
    EXPECT_TRUE(window.isVisible());

    window.tmr_checkloginTimer();
    EXPECT_EQ(window.checkLoginTag(), 1441);
    EXPECT_FALSE(window.tmr_checklogin->isActive());
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("info"));
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("您登陆时间超过24小时,需要重新登陆！"));
    // Closed without the exit question.
    EXPECT_FALSE(window.isVisible());
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
}

TEST_F(MainWindowTest, TrayClickHidesAndShowsTheWindow)
{
    MainWindow window;
    // Without a tray on the desktop there is no icon, so nothing can hide the window for good.
    EXPECT_EQ(window.cltrycn1 != nullptr, QSystemTrayIcon::isSystemTrayAvailable());
    if (window.cltrycn1) {
        EXPECT_EQ(window.cltrycn1->toolTip(), QStringLiteral("Orvandel"));
        EXPECT_TRUE(window.cltrycn1->isVisible());
    }
    window.show();
    window.cltrycn1Click();
    EXPECT_FALSE(window.isVisible());
    window.cltrycn1Click();
    EXPECT_TRUE(window.isVisible());
    window.showMinimized();
    window.cltrycn1Click();
    EXPECT_FALSE(window.isVisible());
    window.cltrycn1Click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(MainWindowTest, ChildDialogsOneAtATimeAndFreedOnClose)
{
    MainWindow window;
    window.show();
    window.menu_set->trigger();
    QPointer<QWidget> set = window.settingsDialog();
    ASSERT_FALSE(set.isNull());
    EXPECT_EQ(set->parentWidget(), &window);
    EXPECT_TRUE(set->isVisible());
    set->showMinimized();
    window.menu_set->trigger();
    EXPECT_EQ(window.settingsDialog(), set.data());
    EXPECT_FALSE(set->isMinimized());
    set->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(set.isNull());
    EXPECT_EQ(window.settingsDialog(), nullptr);
    window.menu_set->trigger();
    EXPECT_NE(window.settingsDialog(), nullptr);

    window.menu_chgpsw->trigger();
    QPointer<QWidget> chg = window.passwordDialog();
    ASSERT_FALSE(chg.isNull());
    window.menu_chgpsw->trigger();
    EXPECT_EQ(window.passwordDialog(), chg.data());
    EXPECT_EQ(window.passwordDialog()->ed_acct->text(), QStringLiteral("13912345678"));
    chg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.passwordDialog(), nullptr);
}

TEST_F(MainWindowTest, WebItemsOpenTheirAddresses)
{
    MainWindow window;
    window.N3->actions().at(3)->trigger(); // 金十数据
    window.N3->actions().last()->menu()->actions().at(2)->trigger(); // 上期所
    window.menu_website->trigger();
    window.menu_shuoming->trigger();
    ASSERT_EQ(desktop.opened.size(), 4);
    EXPECT_EQ(desktop.opened[0], QStringLiteral("https://www.jin10.com/"));
    EXPECT_TRUE(desktop.opened[1].contains(QStringLiteral("shfe.com.cn")));
    EXPECT_EQ(desktop.opened[2], HomePageAddress());
    EXPECT_EQ(desktop.opened[3], UsageInstructionsAddress());
}

TEST_F(MainWindowTest, WheelStaysPutWhileTheFrameHasNothingToScroll)
{
    MainWindow window;
    window.show();
    QScrollBar* bar = window.frame->verticalScrollBar();
    QWheelEvent down(QPointF(100, 100), window.frame->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.frame->viewport(), &down);
    EXPECT_EQ(bar->value(), 0);
    // With a range, the wheel moves by minus its delta and stays inside the range.
    bar->setRange(0, 200);
    QCoreApplication::sendEvent(window.frame->viewport(), &down);
    EXPECT_EQ(bar->value(), 120);
    QCoreApplication::sendEvent(window.frame->viewport(), &down);
    EXPECT_EQ(bar->value(), 200);
}
