/*
 * Drives a statistics window inside an MDI frame through its buttons, grids, pickers and tabs, and
 * checks the requests it sends, what its grids show, each tab's data flag, the cursor, message
 * boxes and the chart windows it opens. The fixture builds on StatisticsEnvironment at kNow, wires
 * chart opening as the application does and shows the frame before any test runs. Replies are
 * scripted per request code on the transport: `answer`, `silence` or `holdReplies` must be set
 * before the click that sends the request, because `click` waits for the replies right away. Two
 * helpers build JSON reply bodies with status zt 0. Two parameterised suites cover how each reply
 * status is handled and how a record's time maps to the date its chart opens at.
 */
#include "stats/StatisticsWindow.h"

#include "ChartsOpenedAsTheAppDoes.h"
#include "StatisticsEnvironment.h"
#include "chart/ChartWindow.h"
#include "protocol/TextEncoders.h"
#include "protocol/VarietyCatalogue.h"
#include "session/FreshnessLabel.h"
#include "stats/ColouredTabs.h"
#include "testing/AwaitReplies.h"
#include "testing/CaseNames.h"
#include "testing/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

#include <vector>

using namespace orvandel;
using namespace orvandel::stats;
using orvandel::protocol::RequestCode;
using orvandel::test::Control;

namespace {

// Thursday, 10:00.
const QDateTime kNow(QDate(2026, 12, 10), QTime(10, 0));

// Builds a daily ranking reply body. `names[i]` goes with `prices[i]`, so `prices` needs at least
// as many entries as `names`. The "p" string is open and close, and the z and s strings are the
// same for every row; the tests expect 6, 3 and 3 in the net columns for them. With "2000,2030",
// the change is (2030 − 2000) / 2000 × 100 = 1.50.
QByteArray RankingReply(const QStringList& names, const QStringList& prices)
{
    QByteArray rows;
    for (int i = 0; i < names.size(); ++i) {
        // The comma goes only between rows. One name gives a single object, and an empty list
        // gives "data":[].
        if (i)
            rows += ',';
        rows += QStringLiteral(R"({"pname":"%1","p":"%2","z":"10,2,3,1","s":"5,1,1,0"})")
                    .arg(names[i], prices[i])
                    .toUtf8();
    }
    // Wraps the rows in a status-0 envelope, the status the window treats as a normal answer.
    return R"({"zt":0,"data":[)" + rows + "]}";
}

// Builds a signal-record reply with one row per pair, in the order given. Each row carries a time,
// a name and a fixed "dk" of "1", so the grid's rows follow the same order.
QByteArray RecordReply(const QList<QPair<QString, QString>>& timesAndNames)
{
    QByteArray rows;
    for (const auto& [time, name] : timesAndNames) {
        // The emptiness test puts commas only between rows, the same result as the index check in
        // RankingReply.
        if (!rows.isEmpty())
            rows += ',';
        rows += QStringLiteral(R"({"t":"%1","pname":"%2","dk":"1"})").arg(time, name).toUtf8();
    }
    return R"({"zt":0,"data":[)" + rows + "]}";
}

// A statistics window in a frame, its service scripted in memory.
struct StatisticsWindowTest : ::testing::Test, test::StatisticsEnvironment
{
    // The environment's clock starts at kNow, Thursday 10:00. That is why the data flags read
    // 10:00:00 and every date picker starts at today. Chart opening is wired before the frame is
    // shown at 1600 by 1100, which is large enough for the window's own 765 by 941 size.
    StatisticsWindowTest() : StatisticsEnvironment(kNow)
    {
        test::OpenChartsAsTheAppDoes(*this);
        show(QSize(1600, 1100));
    }

    // Finds a child of the window by object name through Control<T>. The button-table test asserts
    // that the result is non-null before using it.
    template <typename T> T* control(const char* name) const { return Control<T>(window, name); }
    GridView* grid(const char* name) const { return control<GridView>(name); }
    // Clicks the button and lets the replies of what it asked come back.
    void click(const char* button)
    {
        // `click()` here goes straight to the button's slot. AwaitReplies then lets the answered
        // replies arrive. While `holdReplies` is on, they stay pending until `releaseReplies`.
        control<QPushButton>(button)->click();
        test::AwaitReplies(transport);
    }
    // Selects a cell of a grid with the mouse (grid rows: 1 is the first data row).
    void clickCell(const char* gridName, int row, int column) const
    {
        // Grid rows count the header as row 0, so row − 1 gives the model row. Row 1 therefore
        // means the first data row.
        GridView* view = grid(gridName);
        // The top-level window holding the grid is activated first, so the mouse click arrives as
        // it would for a user.
        view->window()->activateWindow();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row - 1, column)).center());
    }
    // Collects the frame's sub-windows that are chart windows, in `subWindowList` order. Tests
    // take `[0]` as the first chart opened.
    QList<chart::ChartWindow*> chartWindows() const
    {
        QList<chart::ChartWindow*> found;
        for (QMdiSubWindow* w : frame.subWindowList())
            if (auto* c = qobject_cast<chart::ChartWindow*>(w))
                found << c;
        return found;
    }
    // Row 0 of every grid is its caption row.
    QStringList headerOf(const char* gridName) const { return grid(gridName)->rowTexts(0); }
};

} // namespace

// Opening state: the window's title, size and title-bar buttons, the tab captions, and the tab it
// starts on. It also checks every date picker, the variety list, each button's caption and place,
// and every grid's header and single blank row.
TEST_F(StatisticsWindowTest, OpensOnTheMergedTabWithEverythingAtToday)
{
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("期货主连 主力与散户净量统计 数据由-Orvandel http://www.orvandel.net-提供"));
    EXPECT_EQ(window->size(), QSize(765, 941));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    auto* pages = control<QTabWidget>("page_ctr");
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    EXPECT_EQ(tabs, (QStringList{" 日总榜", " 单品种", "多空信号", "拐点信号", "避雷针与探底针", "放量突破",
                                 "合并信号统计", "信号复盘"}));
    // Index 6 is the seventh caption above, the merged-signal tab.
    EXPECT_EQ(pages->currentIndex(), 6);

    for (const char* name : {"dtp1", "dtp2", "dtp3", "dtp4", "dtp5", "dtp6", "dtp7"})
        EXPECT_EQ(control<QDateEdit>(name)->date(), kNow.date()) << name;
    auto* varieties = control<QComboBox>("cbb_kindlist");
    // Forty catalogue names are listed, but no name is chosen. The variety query therefore starts
    // with an empty name, which sends nothing (see VarietyDaysOnlyForANameOfTheCatalogue).
    EXPECT_EQ(varieties->count(), 40);
    EXPECT_EQ(varieties->itemText(0), QStringLiteral("纯碱"));
    EXPECT_EQ(varieties->currentText(), QString());

    // Each button's object name, its expected caption, and its geometry within its parent.
    const struct
    {
        const char* name;
        const char* caption;
        QRect geometry;
    } buttons[] = {
        {"btn_tongji", "查询", {162, 3, 97, 34}},
        {"btn_tongji_s", "查询", {162, 3, 97, 34}},
        {"btn_yjrecord", "查指定日期", {162, 3, 119, 34}},
        {"btn_getyj30", "查最近30条", {312, 3, 105, 34}},
        {"btn_gdrecord", "查指定日期", {162, 3, 119, 34}},
        {"btn_getgd30", "查最近30条", {312, 3, 105, 34}},
        {"btn_zhenrecord", "查指定日期", {162, 3, 119, 34}},
        {"btn_getzhen30", "查最近30条", {312, 3, 105, 34}},
        {"btn_tuporecord", "查指定日期", {162, 3, 119, 34}},
        {"btn_gettupo30", "查最近30条", {312, 3, 105, 34}},
        {"btn_hebing", "查指定日期", {162, 3, 119, 34}},
        {"btn_fupan", "查询", {162, 3, 97, 34}},
        {"btn_fupan_cancel", "取消", {266, 3, 80, 34}},
        {"fupan_export", "Excel查看", {586, 3, 110, 34}},
    };
    for (const auto& b : buttons) {
        auto* button = control<QPushButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(button->geometry(), b.geometry) << b.name;
    }
    EXPECT_EQ(control<QDateEdit>("dtp3")->geometry(), QRect(16, 6, 129, 29));
    EXPECT_EQ(control<QGroupBox>("grp1")->title(), QStringLiteral("多信号"));
    EXPECT_EQ(control<QGroupBox>("grp2")->title(), QStringLiteral("空信号"));

    // Every grid starts with its header row and one empty row.
    for (const char* name : {"grid", "grid2", "grid3", "grid4", "grid5", "grid6", "gd_duo", "gd_kong",
                             "gd_fupan", "gd_fupan_kind", "gd_fupan_variety"}) {
        // The count includes the header, so 2 means the header plus one blank row.
        EXPECT_EQ(grid(name)->gridRowCount(), 2) << name;
        EXPECT_EQ(grid(name)->rowTexts(1).join(QString()), QString()) << name;
    }
    EXPECT_EQ(headerOf("grid"),
              (QStringList{"品  种", "开盘价", "收盘价", "主力净量", "散户净量", "量  差", "涨幅 %"}));
    EXPECT_EQ(headerOf("grid3"), (QStringList{"发生时间", "品  种", "信  号", "评  分", "类  型", "建  议"}));
    EXPECT_EQ(grid("grid3")->columnWidth(5), 244);
    EXPECT_EQ(headerOf("gd_fupan"),
              (QStringList{"时间", "品种", "信号", "方向", "价格", "1根", "4根", "8根", "收盘"}));
    EXPECT_EQ(headerOf("gd_fupan_kind"),
              (QStringList{"类型", "信号数", "1根胜率", "1根均幅", "4根胜率", "4根均幅", "8根胜率", "8根均幅",
                           "收盘胜率", "收盘均幅"}));
    EXPECT_EQ(headerOf("gd_fupan_variety")[0], QStringLiteral("品种"));
    // 取消 only while a review runs.
    EXPECT_FALSE(control<QPushButton>("btn_fupan_cancel")->isEnabled());
    EXPECT_EQ(grid("gd_kong")->columnWidth(0), 193);
}

// The window's page control: a strip 27 pixels high of tabs that each have their own light
// colour, the selected one marked by the band along its top, all drawn without a style sheet.
TEST_F(StatisticsWindowTest, ColouredTabsOnAStrip27PixelsHigh)
{
    // Tab colours are checked by sampling the grabbed strip's pixels, so both the fill and the top
    // band are tested as they are painted.
    auto* pages = control<QTabWidget>("page_ctr");
    QTabBar* strip = pages->tabBar();
    EXPECT_EQ(strip->height(), 27);
    // No style sheet exists on the application or on any child of the window. The colours must
    // therefore come from the tab bar's own painting.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    for (const QWidget* w : window->findChildren<QWidget*>())
        EXPECT_TRUE(w->styleSheet().isEmpty()) << w->objectName().toStdString();

    // For each tab, a pixel 4 in from the tab's left and 5 up from its bottom must equal
    // ColourOf(i). It must also be light (lightness over 190) and tinted (saturation over 25). The
    // pixel 2 below the tab's top centre must equal BandOf(i) only for the selected tab.
    auto checkTabs = [&](int selected) {
        ASSERT_EQ(pages->currentIndex(), selected);
        const QImage image = strip->grab().toImage();
        QSet<QRgb> colours;
        for (int i = 0; i < pages->count(); ++i) {
            const QRect tab = strip->tabRect(i);
            ASSERT_TRUE(strip->rect().contains(tab)) << i;
            // Beside the caption: the tab's own colour, light and not grey.
            const QColor fill = image.pixelColor(tab.left() + 4, tab.bottom() - 5);
            EXPECT_EQ(fill, ColouredTabBar::ColourOf(i)) << i;
            EXPECT_GT(fill.lightness(), 190) << i;
            EXPECT_GT(fill.hsvSaturation(), 25) << i;
            colours.insert(fill.rgb());
            const bool banded =
                image.pixel(tab.center().x(), tab.top() + 2) == ColouredTabBar::BandOf(i).rgb();
            EXPECT_EQ(banded, i == selected) << i;
        }
        // A set holding as many fills as there are tabs means no two tabs share a colour.
        EXPECT_EQ(colours.size(), pages->count());
    };
    // Checked on the opening tab and again after switching to the first one, so the band follows
    // the selection.
    checkTabs(6);
    pages->setCurrentIndex(0);
    checkTabs(0);
}

// A tool window's frame in the main window's frame: resizable, with the system menu and a
// minimise box in its title bar, and no maximise box.
TEST_F(StatisticsWindowTest, AToolWindowFrameWithoutAMaximiseBox)
{
    // The slim title bar of a tool window, slimmer than an ordinary window's in the same frame.
    auto* ordinary = new QMdiSubWindow;
    // An ordinary sub-window is added to the same frame so that its title bar can be compared. The
    // top of a sub-window's widget is the height of its title bar.
    ordinary->setWidget(new QLabel(QStringLiteral("x")));
    frame.addSubWindow(ordinary);
    ordinary->show();
    const int titleBar = window->widget()->geometry().top();
    EXPECT_EQ(titleBar, ToolWindowFrameStyle::kTitleBarHeight);
    EXPECT_LT(titleBar, ordinary->widget()->geometry().top());
    // The contents keep the application's style.
    EXPECT_EQ(control<QTabWidget>("page_ctr")->style(), QApplication::style());

    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Minimum size below the current size and maximum width above it mean the frame can be resized
    // both ways.
    EXPECT_LT(window->minimumWidth(), window->width());
    EXPECT_LT(window->minimumHeight(), window->height());
    EXPECT_GT(window->maximumWidth(), window->width());

    // The title bar as the style lays it out for this window.
    QStyleOptionTitleBar bar;
    bar.initFrom(window);
    bar.titleBarFlags = window->windowFlags();
    bar.titleBarState = window->windowState();
    bar.rect = QRect(0, 0, window->width(), 24);
    bar.subControls = QStyle::SC_All;
    const QStyle* style = window->style();
    EXPECT_TRUE(
        style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarMinButton, window).isValid());
    EXPECT_TRUE(
        style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarSysMenu, window).isValid());
    EXPECT_FALSE(
        style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarMaxButton, window).isValid());
}

// The hint labels under the grids: their full texts and the start of the longer ones. lbl3 repeats
// lbl1, and lbl5 is blue at 12 pixels.
TEST_F(StatisticsWindowTest, BlueHints)
{
    const struct
    {
        const char* name;
        const char* text;
    } hints[] = {
        {"lbl1",
         "正数代表北上看多量，负数代表南下看空量；多数情况涨跌与主力量方向呈正相关，与散户量呈负相关；\n"
         "本软件涨跌是相对开盘价计算，非昨日结算价；"},
        {"lbl_record_hint", "记录为全部信号（高、中、低频）\n"},
        {"lbl2", "上轨的针是避雷针，下轨的针是探底针"},
        {"lbl7", "连续的超买或超卖后，若主力出现掉头，则将形成拐点；\n综合其它技术面一起分析可提高准确性。"},
        {"lbl5", "对多空数量进行对比，若差异很大，一定程度反应了多空情绪的变化"},
    };
    for (const auto& h : hints)
        EXPECT_EQ(control<QLabel>(h.name)->text(), QString::fromUtf8(h.text)) << h.name;
    EXPECT_EQ(control<QLabel>("lbl3")->text(), control<QLabel>("lbl1")->text());
    EXPECT_TRUE(
        control<QLabel>("lbl6")->text().startsWith(QStringLiteral("多空记录包含15分钟和日线级别信号")));
    EXPECT_TRUE(control<QLabel>("lbl4")->text().startsWith(QStringLiteral("放量突破代表主力集中力量")));
    EXPECT_EQ(control<QLabel>("lbl5")->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(control<QLabel>("lbl5")->font().pixelSize(), 12);
}

// Several tabs are built from the same bar; every control carries its own tab's name, once.
TEST_F(StatisticsWindowTest, EachTabsControlsCarryTheirOwnNames)
{
    // Each name must match exactly one widget in the whole window, and that widget must sit on its
    // own tab's page. A control built twice from the shared bar, or placed on another tab, fails
    // here.
    const auto* pages = control<QTabWidget>("page_ctr");
    const struct
    {
        int tab;
        std::vector<const char*> names;
    } tabs[] = {
        {0, {"dtp1", "btn_tongji", "day_export", "grid", "lbl1"}},
        {1, {"cbb_kindlist", "btn_tongji_s", "day_export_s", "grid2", "lbl3"}},
        {2, {"dtp2", "btn_yjrecord", "btn_getyj30", "lbl_record_hint", "grid3", "lbl6"}},
        {3, {"dtp3", "btn_gdrecord", "btn_getgd30", "grid4", "lbl7"}},
        {4, {"dtp4", "btn_zhenrecord", "btn_getzhen30", "grid5", "lbl2"}},
        {5, {"dtp5", "btn_tuporecord", "btn_gettupo30", "grid6", "lbl4"}},
        {6, {"dtp6", "btn_hebing", "gd_duo", "gd_kong", "lbl5"}},
    };
    for (const auto& t : tabs) {
        for (const char* name : t.names) {
            const QList<QWidget*> found = window->findChildren<QWidget*>(QString::fromLatin1(name));
            ASSERT_EQ(found.size(), 1) << name;
            EXPECT_TRUE(pages->widget(t.tab)->isAncestorOf(found[0])) << name << " on tab " << t.tab;
        }
    }
}

// The picker is set to the day before today. The serialized request must carry f 7, the phone set
// by the environment, that date and the device id, in this member order.
TEST_F(StatisticsWindowTest, DailyRankingQueryAndFill)
{
    control<QDateEdit>("dtp1")->setDate(QDate(2026, 12, 9));
    transport.answer(RequestCode::DailyRanking, RankingReply({"纯碱", "玻璃"}, {"2000,2030", "2030,2000"}));
    click("btn_tongji");
    ASSERT_EQ(transport.envelopes.size(), 1);
    const protocol::RequestEnvelope& sent = transport.envelopes[0];
    EXPECT_EQ(sent.code(), RequestCode::DailyRanking);
    EXPECT_EQ(sent.serialize(),
              QStringLiteral(R"({"f":7,"phone":"13912345678","date":"2026-12-09","sn":"%1"})")
                  .arg(protocol::DeviceId()));
    GridView* board = grid("grid");
    // Two names give the header plus two rows. 纯碱 at "2000,2030" gives change 1.50. 玻璃 at
    // "2030,2000" is down, about −1.48, so its change cell uses the bearish ink.
    EXPECT_EQ(board->gridRowCount(), 3);
    EXPECT_EQ(board->rowTexts(1), (QStringList{"纯碱", "2000", "2030", "6", "3", "3", "1.50"}));
    EXPECT_EQ(board->cellLook(2, 6).ink, kInkBearish);
    EXPECT_TRUE(boxes.entries.isEmpty());
}

// Neither the empty name nor a name outside the catalogue sends a request. The third query pads
// the name with spaces and still matches. It sends the catalogue code as "tname" and no date
// member.
TEST_F(StatisticsWindowTest, VarietyDaysOnlyForANameOfTheCatalogue)
{
    auto* varieties = control<QComboBox>("cbb_kindlist");
    click("btn_tongji_s");
    varieties->setEditText(QStringLiteral("不存在"));
    click("btn_tongji_s");
    EXPECT_TRUE(transport.envelopes.isEmpty());

    transport.answer(
        RequestCode::VarietyDays,
        R"({"zt":0,"data":[{"date":"2026-12-09","p":"2000,2030","z":"10,2,3,1","s":"5,1,1,0"}]})");
    varieties->setEditText(QStringLiteral(" 玻璃 "));
    click("btn_tongji_s");
    ASSERT_EQ(transport.envelopes.size(), 1);
    EXPECT_EQ(transport.envelopes[0].value(QStringLiteral("tname")),
              protocol::VarietyCatalogue::instance().codeOfName(QStringLiteral("玻璃")));
    EXPECT_FALSE(transport.envelopes[0].has(QStringLiteral("date")));
    EXPECT_EQ(grid("grid2")->rowTexts(1), (QStringList{"2026-12-09", "2000", "2030", "6", "3", "3", "1.50"}));
    EXPECT_EQ(headerOf("grid2")[0], QStringLiteral("日  期"));
}

namespace {

// One status scenario: the reply the needle-record query gets, and what the user and the tab's
// flag should then see.
struct StatusCase
{
    const char* name;
    QByteArray reply;
    // An empty string means no message box is expected.
    const char* kind; // of the message, "" for none
    const char* message;
    // The text the session's revocation should carry; an empty string means no revocation is
    // expected.
    const char* revokedWith; // the account's end, "" for none

    // The tab's data flag after the reply: red, or the time of this answer.
    bool stale;
    const char* flagText;
};

// The flag times read 10:05:00 because each case first advances the clock 5 minutes from kNow.
// "elsewhere" is the only row with a revocation text. The two rows with a box also leave the flag
// fresh or stale according to their status.
std::vector<StatusCase> StatusRows()
{
    return {
        // The grid was emptied for the query: a failure is all the flag tells, not the time of
        // rows no longer on show.
        {"no reply", "", "error", "网络可能异常", "", true, "获取失败 10:05:00"},
        {"no data", R"({"zt":5})", "info", "无该日期的数据", "", false, "数据 10:05:00"},
        // Told by the end of the program, not by the window.
        {"elsewhere", R"({"zt":3})", "", "", "账号已在其它地点登陆,可重新登陆!", false, ""},
        {"other status", R"({"zt":7,"data":[]})", "", "", "", true, "获取失败 10:05:00"},
        {"not JSON", "<html>busy</html>", "", "", "", true, "获取失败 10:05:00"},
        {"no data member", R"({"zt":0})", "", "", "", false, "数据 10:05:00"},
    };
}

// Adds the scenario parameter to the window fixture, so each row runs on a freshly built window.
struct StatusHandling : StatisticsWindowTest, ::testing::WithParamInterface<StatusCase>
{
};

} // namespace

// What each status does to the grid and the user, the same for every request of the window.
TEST_P(StatusHandling, OfTheNeedleRecords)
{
    // Each case first fills grid5 with two named rows and a fresh 10:00:00 flag. It then clears
    // boxes and exits, so that only the second query's effects are checked.
    const StatusCase& c = GetParam();
    // A previous query left two named rows.
    transport.answer(RequestCode::NeedleSignals,
                     RecordReply({{"2026-12-10 09:15:00", "纯碱"}, {"2026-12-10 09:30:00", "玻璃"}}));
    click("btn_zhenrecord");
    ASSERT_EQ(grid("grid5")->cellText(2, 1), QStringLiteral("玻璃"));
    auto* flag = grid("grid5")->parentWidget()->findChild<session::FreshnessLabel*>();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->text(), QStringLiteral("数据 10:00:00"));
    EXPECT_FALSE(flag->stale());
    boxes.clear();
    exits.codes.clear();
    // 5 × 60'000 ms is five minutes, which moves the clock to 10:05:00.
    clock.advance(5 * 60'000);

    // An empty reply in the table means no reply at all, so the request is silenced rather than
    // answered with an empty body.
    if (c.reply.isEmpty())
        transport.silence(RequestCode::NeedleSignals);
    else
        transport.answer(RequestCode::NeedleSignals, c.reply);
    click("btn_zhenrecord");
    GridView* needles = grid("grid5");
    // The row count stays at three while the second row's name is gone. In every case, the
    // previous rows' contents are cleared when the query is sent, before the reply is read.
    EXPECT_EQ(needles->gridRowCount(), 3);
    EXPECT_EQ(needles->cellText(2, 1), QString());
    EXPECT_EQ(headerOf("grid5"), (QStringList{"发生时间", "品  种", "信  号"}));
    // `*c.kind` is non-zero only for a non-empty kind string.
    if (*c.kind) {
        ASSERT_EQ(boxes.entries.size(), 1);
        EXPECT_EQ(boxes.entries[0].kind, QLatin1String(c.kind));
        EXPECT_EQ(boxes.entries[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.entries[0].caption, QStringLiteral("提示"));
    } else {
        EXPECT_TRUE(boxes.entries.isEmpty());
    }
    EXPECT_EQ(revocations.texts, *c.revokedWith ? QStringList{c.revokedWith} : QStringList{});
    // No status ends the process from this window. The "elsewhere" case is passed on through the
    // session's revocation instead.
    EXPECT_TRUE(exits.codes.empty());
    // No application-wide override cursor may be left behind on any path.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(flag->stale(), c.stale);
    EXPECT_EQ(flag->text(), QString::fromUtf8(c.flagText));
    // A stale flag's tooltip ends with the time of the failed fetch, in date and time form.
    if (c.stale)
        EXPECT_TRUE(flag->toolTip().endsWith(QStringLiteral("最近一次获取失败：2026-12-10 10:05:00")));
}

// The daily query succeeds and the merged query gets no reply. Each tab's flag must show only its
// own tab's result. The never-queried long-short tab keeps an empty flag.
TEST_F(StatisticsWindowTest, EachTabHasItsOwnDataFlag)
{
    transport.answer(RequestCode::DailyRanking, RankingReply({"纯碱"}, {"2000,2010"}));
    transport.silence(RequestCode::MergedSignals);
    click("btn_tongji");
    click("btn_hebing");
    auto flagUnder = [this](const char* gridName) {
        return grid(gridName)->parentWidget()->findChild<session::FreshnessLabel*>();
    };
    EXPECT_EQ(flagUnder("grid")->text(), QStringLiteral("数据 10:00:00"));
    EXPECT_FALSE(flagUnder("grid")->stale());
    EXPECT_TRUE(flagUnder("grid3")->text().isEmpty());
    // The merged lists share the flag of their tab, under both.
    auto* merged = control<QLabel>("lbl5")->parentWidget()->findChild<session::FreshnessLabel*>();
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->stale());
    EXPECT_EQ(merged->text(), QStringLiteral("获取失败 10:00:00"));
}

// Runs StatusHandling's test once for each StatusRows entry, named through CaseName.
INSTANTIATE_TEST_SUITE_P(StatisticsWindowTest, StatusHandling, ::testing::ValuesIn(StatusRows()),
                         orvandel::test::CaseName());

// The reply is held, so the request is still waiting when the cursor is checked.
TEST_F(StatisticsWindowTest, BusyCursorOverTheWindowWhileTheRequestRuns)
{
    transport.answer(RequestCode::MergedSignals,
                     R"({"zt":0,"data":{"d_duo":[],"d_kong":[{"t":"2026-12-10 09:15:00","pname":"玻璃"}]}})");
    transport.holdReplies();
    click("btn_hebing");
    // The busy cursor is set on the window itself. No override cursor is used, so the frame and
    // the rest of the program keep theirs.
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
    // Over this window only: the rest of the program keeps its cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(frame.cursor().shape(), Qt::BusyCursor);

    // Once the held reply arrives, the busy cursor goes and gd_kong shows its one row under the
    // header.
    transport.releaseReplies();
    EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(grid("gd_kong")->gridRowCount(), 2);
}

// While one request waits for its reply, no button of the window starts another, and an export
// does not write the grid that is being filled.
TEST_F(StatisticsWindowTest, NothingElseStartsWhileARequestWaits)
{
    // While the daily query is held, every other query and export button is clicked. The envelope
    // count must stay at 1, and no message box may appear.
    transport.answer(RequestCode::DailyRanking, RankingReply({"纯碱", "玻璃"}, {"2000,2030", "2030,2000"}));
    const char* const others[] = {"btn_tongji",     "btn_tongji_s",  "btn_yjrecord",   "btn_getyj30",
                                  "btn_gdrecord",   "btn_getgd30",   "btn_zhenrecord", "btn_getzhen30",
                                  "btn_tuporecord", "btn_gettupo30", "btn_hebing",     "day_export",
                                  "day_export_s"};
    transport.holdReplies();
    click("btn_tongji");
    ASSERT_EQ(transport.envelopes.size(), 1);
    for (const char* button : others) {
        click(button);
        EXPECT_EQ(transport.envelopes.size(), 1) << button;
    }
    EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.texts().join(',').toStdString();

    // After release, the board fills, and a later merged query goes out. This shows the block ends
    // with the reply.
    transport.releaseReplies();
    EXPECT_EQ(grid("grid")->rowTexts(1).value(0), "纯碱");
    click("btn_hebing");
    EXPECT_EQ(transport.codes().last(), RequestCode::MergedSignals);
}

// For each record tab, the date button sends the picker's date. The latest-records button, where
// there is one, sends the same request code with an empty date.
TEST_F(StatisticsWindowTest, EachRecordTabsRequest)
{
    const struct
    {
        const char* dateButton;
        const char* latestButton;
        const char* picker;
        RequestCode code;
    } tabs[] = {
        {"btn_yjrecord", "btn_getyj30", "dtp2", RequestCode::LongShortSignals},
        {"btn_gdrecord", "btn_getgd30", "dtp3", RequestCode::TurningPointSignals},
        {"btn_zhenrecord", "btn_getzhen30", "dtp4", RequestCode::NeedleSignals},
        {"btn_tuporecord", "btn_gettupo30", "dtp5", RequestCode::BreakoutSignals},
        {"btn_hebing", nullptr, "dtp6", RequestCode::MergedSignals},
    };
    // Each tab gets a different November day, 1 to 5. A request that read another tab's picker
    // would carry the wrong date.
    int day = 1;
    for (const auto& tab : tabs) {
        transport.envelopes.clear();
        control<QDateEdit>(tab.picker)->setDate(QDate(2026, 11, day));
        click(tab.dateButton);
        if (tab.latestButton)
            click(tab.latestButton);
        ASSERT_EQ(transport.envelopes.size(), tab.latestButton ? 2 : 1) << tab.dateButton;
        EXPECT_EQ(transport.envelopes[0].code(), tab.code);
        EXPECT_EQ(transport.envelopes[0].value(QStringLiteral("date")),
                  QDate(2026, 11, day).toString("yyyy-MM-dd"));
        if (tab.latestButton) {
            // The latest records: the date member is sent, empty.
            EXPECT_EQ(transport.envelopes[1].code(), tab.code);
            EXPECT_TRUE(transport.envelopes[1].serialize().contains(QStringLiteral(R"("date":"")")));
        }
        ++day;
    }
}

// Twelve long rows and three short rows come back in one reply and fill the two grids side by
// side, 13 and 4 rows with headers. The signal column is inked by list: bullish for gd_duo and
// bearish for gd_kong.
TEST_F(StatisticsWindowTest, MergedSignalsSideBySide)
{
    QByteArray longs, shorts;
    for (int i = 0; i < 12; ++i)
        longs += QByteArray(i ? "," : "") + R"({"t":"2026-12-10 09:15:00","pname":"纯碱","hint":"多头信号"})";
    for (int i = 0; i < 3; ++i)
        shorts +=
            QByteArray(i ? "," : "") + R"({"t":"2026-12-10 09:15:00","pname":"玻璃","hint":"空头信号"})";
    transport.answer(RequestCode::MergedSignals,
                     R"({"zt":0,"data":{"d_duo":[)" + longs + R"(],"d_kong":[)" + shorts + "]}}");
    click("btn_hebing");
    EXPECT_EQ(grid("gd_duo")->gridRowCount(), 13);
    EXPECT_EQ(grid("gd_kong")->gridRowCount(), 4);
    for (int row = 1; row < 13; ++row)
        EXPECT_EQ(grid("gd_duo")->cellLook(row, 2).ink, kInkBullish);
    for (int row = 1; row < 4; ++row)
        EXPECT_EQ(grid("gd_kong")->cellLook(row, 2).ink, kInkBearish);
}

TEST_F(StatisticsWindowTest, HeaderClickSortsTheDailyBoardAscending)
{
    control<QTabWidget>("page_ctr")->setCurrentIndex(0);
    // The changes are 1.50, −1.48, +10.00 (1000 to 1100) and −10.00 (1000 to 900), so an ascending
    // sort puts 螺纹 first.
    transport.answer(
        RequestCode::DailyRanking,
        RankingReply({"纯碱", "玻璃", "铁矿", "螺纹"}, {"2000,2030", "2030,2000", "1000,1100", "1000,900"}));
    click("btn_tongji");
    GridView* board = grid("grid");
    auto changes = [&] {
        QStringList out;
        for (int row = 1; row < board->gridRowCount(); ++row)
            out << board->cellText(row, 6);
        return out;
    };
    // Subtracting the header's position turns the grid's caption-cell centre into a point in the
    // header's viewport.
    const QPoint changeCaption = board->cellRect(0, 6).center() - board->header()->pos();
    // Two clicks on the same caption both leave the board ascending, with the current row back at
    // the first data row. A second click does not reverse the order.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(board->header()->viewport(), Qt::LeftButton, {}, changeCaption);
        EXPECT_EQ(changes(), (QStringList{"-10.00", "-1.48", "1.50", "10.00"}));
        EXPECT_EQ(board->cellText(1, 0), QStringLiteral("螺纹"));
        EXPECT_EQ(board->currentIndex().row(), 0);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The single-variety grid does not sort.
    transport.answer(RequestCode::VarietyDays,
                     R"({"zt":0,"data":[{"date":"2026-12-09","p":"2000,2030","z":"","s":""},)"
                     R"({"date":"2026-12-10","p":"2030,2000","z":"","s":""}]})");
    control<QComboBox>("cbb_kindlist")->setEditText(QStringLiteral("纯碱"));
    click("btn_tongji_s");
    GridView* days = grid("grid2");
    QTest::mouseClick(days->header()->viewport(), Qt::LeftButton, {},
                      days->cellRect(0, 6).center() - days->header()->pos());
    // After a header click, the single-variety grid still shows its first day's 1.50 in the first
    // row, so that grid keeps the reply's order.
    EXPECT_EQ(days->cellText(1, 6), QStringLiteral("1.50"));
}

// Clicking a name opens a chart at the picker's date as it is when clicked, not the date the query
// used. That opening sends a twenty-three-day chart request.
TEST_F(StatisticsWindowTest, DailyBoardNameOpensTheChartAtThePickersDate)
{
    control<QTabWidget>("page_ctr")->setCurrentIndex(0);
    transport.answer(RequestCode::DailyRanking, RankingReply({"纯碱", "玻璃"}, {"2000,2030", "2030,2000"}));
    click("btn_tongji");
    // The picker moved after the query: its date as it is now counts.
    control<QDateEdit>("dtp1")->setDate(QDate(2026, 12, 8));
    transport.envelopes.clear();
    clickCell("grid", 2, 0);
    ASSERT_EQ(chartWindows().size(), 1);
    EXPECT_EQ(chartWindows()[0]->varietyName(), QStringLiteral("玻璃"));
    EXPECT_EQ(chartWindows()[0]->date(), QDate(2026, 12, 8));
    EXPECT_TRUE(transport.codes().contains(RequestCode::TwentyThreeDayChart));

    // Open already: it only comes forward, with its own date and no query.
    control<QDateEdit>("dtp1")->setDate(QDate(2026, 12, 7));
    transport.envelopes.clear();
    clickCell("grid", 1, 0);
    ASSERT_EQ(chartWindows().size(), 2);
    clickCell("grid", 2, 0);
    EXPECT_EQ(chartWindows().size(), 2);
    EXPECT_EQ(frame.activeSubWindow()->windowTitle().contains(QStringLiteral("玻璃")), true);
    EXPECT_EQ(chartWindows()[0]->date(), QDate(2026, 12, 8));
    EXPECT_EQ(transport.codes().count(RequestCode::TwentyThreeDayChart), 1); // only 纯碱's
}

// Clicks that must open nothing and show no box: the blank row before any query, a number column,
// the header, and the long-short grid's columns 0 and 2.
TEST_F(StatisticsWindowTest, CellsThatOpenNothing)
{
    control<QTabWidget>("page_ctr")->setCurrentIndex(0);
    clickCell("grid", 1, 0); // the empty row before any query
    transport.answer(RequestCode::DailyRanking, RankingReply({"纯碱"}, {"2000,2030"}));
    click("btn_tongji");
    clickCell("grid", 1, 3);
    QTest::mouseClick(grid("grid")->header()->viewport(), Qt::LeftButton, {},
                      QPoint(50, 10)); // the header's name
    control<QTabWidget>("page_ctr")->setCurrentIndex(2);
    transport.answer(
        RequestCode::LongShortSignals,
        R"({"zt":0,"data":[{"t":"2026-12-10 09:15:00","pname":"纯碱","dk":"1","score":"70","type":"0"}]})");
    click("btn_yjrecord");
    clickCell("grid3", 1, 0);
    clickCell("grid3", 1, 2);
    EXPECT_TRUE(chartWindows().isEmpty());
    EXPECT_TRUE(boxes.entries.isEmpty());
}

namespace {

// One record time and the trading date its chart should open at.
struct RecordTimeCase
{
    const char* name;
    const char* time;
    QDate chartDate;
};

// 20:59:59 and 21:00:00 are one second apart and fall on either side of the switch to the next
// trading day. Friday night and the small hours of Saturday both belong to the following Monday.
std::vector<RecordTimeCase> RecordTimeRows()
{
    return {
        {"Wednesday afternoon", "2026-12-09 14:45:00", QDate(2026, 12, 9)},
        {"before the night session", "2026-12-09 20:59:59", QDate(2026, 12, 9)},
        {"the night belongs to the next day", "2026-12-09 21:00:00", QDate(2026, 12, 10)},
        {"Friday night is Monday", "2026-12-11 22:30:00", QDate(2026, 12, 14)},
        {"Saturday small hours are Monday", "2026-12-12 00:45:00", QDate(2026, 12, 14)},
    };
}

struct RecordName : StatisticsWindowTest, ::testing::WithParamInterface<RecordTimeCase>
{
};

} // namespace

// Opens the chart by clicking the name column (1) of a turning-point record and checks the chart's
// date against the row.
TEST_P(RecordName, OpensTheChartAtTheSignalsTradingDate)
{
    const RecordTimeCase& c = GetParam();
    control<QTabWidget>("page_ctr")->setCurrentIndex(3);
    transport.answer(RequestCode::TurningPointSignals, RecordReply({{c.time, QStringLiteral("纯碱")}}));
    click("btn_gdrecord");
    clickCell("grid4", 1, 1);
    ASSERT_EQ(chartWindows().size(), 1);
    EXPECT_EQ(chartWindows()[0]->varietyName(), QStringLiteral("纯碱"));
    EXPECT_EQ(chartWindows()[0]->date(), c.chartDate);
}

INSTANTIATE_TEST_SUITE_P(StatisticsWindowTest, RecordName, ::testing::ValuesIn(RecordTimeRows()),
                         orvandel::test::CaseName());

// A Friday 21:30 short signal in the merged list opens at the following Monday, the same mapping
// as the record tabs.
TEST_F(StatisticsWindowTest, MergedNameOpensTheChartToo)
{
    transport.answer(
        RequestCode::MergedSignals,
        R"({"zt":0,"data":{"d_duo":[],"d_kong":[{"t":"2026-12-11 21:30:00","pname":"玻璃","hint":"空"}]}})");
    click("btn_hebing");
    clickCell("gd_kong", 1, 1);
    ASSERT_EQ(chartWindows().size(), 1);
    EXPECT_EQ(chartWindows()[0]->date(), QDate(2026, 12, 14));
}

// Month 13 cannot be read as a date, so clicking the name opens no chart. A single box quotes both
// the time text and the name.
TEST_F(StatisticsWindowTest, UnreadableTimeOpensNothingAndSaysWhy)
{
    control<QTabWidget>("page_ctr")->setCurrentIndex(5);
    transport.answer(RequestCode::BreakoutSignals, RecordReply({{"2026-13-10 09:15:00", "纯碱"}}));
    click("btn_tuporecord");
    clickCell("grid6", 1, 1);
    EXPECT_TRUE(chartWindows().isEmpty());
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_TRUE(boxes.entries[0].text.contains(QStringLiteral("2026-13-10 09:15:00")));
    EXPECT_TRUE(boxes.entries[0].text.contains(QStringLiteral("纯碱")));
}

// One wheel notch (120) sent to the picker while it lacks focus leaves its date at today. After
// the window is activated and the picker focused, the same notch changes the date. `processEvents`
// lets the focus change take effect before the check.
TEST_F(StatisticsWindowTest, WheelChangesADateOnlyWhileFocused)
{
    control<QTabWidget>("page_ctr")->setCurrentIndex(2);
    auto* picker = control<QDateEdit>("dtp2");
    auto wheel = [&] {
        QWheelEvent event(QPointF(40, 10), picker->mapToGlobal(QPointF(40, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &event);
    };
    wheel();
    EXPECT_EQ(picker->date(), kNow.date());
    EXPECT_FALSE(picker->hasFocus());
    window->activateWindow();
    picker->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(picker->hasFocus());
    wheel();
    EXPECT_NE(picker->date(), kNow.date());
}
