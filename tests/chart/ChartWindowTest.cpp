/*
 * Drives a ChartWindow end to end against fakes: a clock the tests set, a transport that records
 * each request envelope and answers, holds or silences replies by request code, and recorders for
 * message boxes, program exits and session revocations. A query posts the day chart request first
 * and asks for the fifteen-minute chart only once the day chart's reply has been handled, so the
 * recorded request codes show how far a query got. Timer ticks are stepped by hand through feed(),
 * and AwaitReplies lets the due replies come, so each test decides when time passes and when
 * answers arrive. The last tests cover the opener, which finds or creates windows in an MDI frame,
 * and the pictures a ChartSection paints.
 */
#include "chart/ChartWindow.h"
#include "chart/ChartSection.h"
#include "chart/ChartWindowOpener.h"
#include "features/ChartFeed.h"
#include "protocol/Gbk.h"
#include "protocol/TextEncoders.h"
#include "protocol/Wire.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/Accessible.h"
#include "testing/AwaitReplies.h"
#include "testing/CaseNames.h"
#include "testing/ChartReplies.h"
#include "testing/Controls.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeClock.h"
#include "testing/FakeTransport.h"
#include "testing/MessageRecorder.h"
#include "testing/RevocationRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace orvandel;
using namespace orvandel::chart;
using protocol::RequestCode;
namespace field = protocol::field;

namespace {

// The constants are named by weekday because the rules under test turn on weekdays: a Saturday is
// refused, the evening cut-over moves Thursday to Friday and Friday to Monday, and the batch walks
// Monday to Friday only.
const QDate kThursday(2026, 12, 10);
const QDate kFriday(2026, 12, 11);
const QDate kSaturday(2026, 12, 12);
const QDate kMonday(2026, 12, 14);

// A query asks for the day chart first and the fifteen-minute chart second.
const QList<RequestCode> kBothCharts{RequestCode::TwentyThreeDayChart, RequestCode::FifteenMinuteChart};
// This is what a query leaves behind when it stops after the day chart: the day chart failed, or
// its reply is still held.
const QList<RequestCode> kDayChartOnly{RequestCode::TwentyThreeDayChart};

using test::ChartReplyBody;

// The controls of a chart window, found by the names its design gives them.
ChartSection* FifteenMinuteSection(const QObject* w)
{
    // The fifteen-minute section is pnl_table1 and the day chart's is pnl_table2, so each test
    // reads a chart through its object name.
    return test::Control<ChartSection>(w, "pnl_table1");
}
ChartSection* DayChartSection(const QObject* w)
{
    return test::Control<ChartSection>(w, "pnl_table2");
}
QDateEdit* DatePicker(const QObject* w)
{
    return test::Control<QDateEdit>(w, "dtp1");
}
QPushButton* QueryButton(const QObject* w)
{
    return test::Control<QPushButton>(w, "btn_qry");
}
QCheckBox* AutoRefreshBox(const QObject* w)
{
    return test::Control<QCheckBox>(w, "chk_refresh");
}
QLabel* Label(const QObject* w, const char* name)
{
    return test::Control<QLabel>(w, name);
}
QTimer* TimerNamed(const QObject* w, const char* name)
{
    // tmr_auto runs while auto refresh is on and tmr_btn_jg during the query button's cool-down,
    // as the tests check. Their ticks are stepped through feed() instead of being waited for.
    return test::Control<QTimer>(w, name);
}

// Pixels of a see-through picture that show darker than light grey over the white chart, in the
// columns [fromX, toX).
int DarkPixels(const QImage& picture, int fromX, int toX)
{
    // The picture is drawn over white first so that its transparent parts count as white; the
    // hover line is see-through between its dashes.
    QImage onWhite(picture.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, picture);
    int dark = 0;
    for (int y = 0; y < onWhite.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (qGray(onWhite.pixel(x, y)) < 192)
                ++dark;
    return dark;
}

// One notch of the mouse wheel over `target`, as the system delivers it: to the widget under the
// mouse, passed on to its parents while nobody takes it, giving the focus to a widget that asks
// for the wheel's focus. (sendEvent would make it the program's own event, for `target` alone.)
void WheelNotch(QWidget* target, int delta)
{
    const QPointF at = QRectF(target->rect()).center();
    // An angle delta of 120 is one notch, negative for down. There is no pixel delta, no button,
    // no modifier, and the delta is not inverted.
    QWheelEvent notch(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&notch);
    QCoreApplication::instance()->notify(target, &notch);
}

// Members are built in declaration order. The clock comes first, so every later object reads the
// fake time. The transport and alerts come before the session built on them. The window comes
// last, so it is destroyed first, before the session and transport it uses.
struct ChartWindowTest : ::testing::Test
{
    // Thursday 14:20 is inside trading hours and before the evening cut-over, so auto refresh
    // counts and the date stays that Thursday.
    ChartWindowTest() : clock(QDateTime(kThursday, QTime(14, 20))), session(transport, alerts)
    {
        // Set before the window exists; every envelope carries this phone member.
        session.setPhone("13912345678");
        window = std::make_unique<ChartWindow>(session);
        // A display name and the variety code. Envelopes carry the code, and FindChartWindow finds
        // a window by it.
        window->setVariety("纯碱", "qh_chunjian");
    }

    void answerBoth()
    {
        // An answer stays in place for every later request of its code until another call replaces
        // it, which lets one call serve the forty queries of the cache test.
        transport.answer(RequestCode::TwentyThreeDayChart, ChartReplyBody(RequestCode::TwentyThreeDayChart));
        transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart));
    }

    ChartSection* fifteen() const { return FifteenMinuteSection(window.get()); }
    ChartSection* day() const { return DayChartSection(window.get()); }
    QScrollArea* scroller() const { return window->findChild<QScrollArea*>(); }

    // Moved by set or advance; showClock and the stepped timers read it.
    test::FakeClock clock;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    session::Session session;
    // Collects the texts the session reports when the account is in use elsewhere. The window only
    // reports this, so exits stay empty in those tests.
    test::RevocationRecorder revocations{session};
    std::unique_ptr<ChartWindow> window;
};

} // namespace

TEST_F(ChartWindowTest, StartsOnTodayWithTheClockAndNoCells)
{
    // Until showClock runs the label shows 12:00, not the clock's time. Building the window posts
    // nothing, and auto refresh is off until its box is clicked.
    EXPECT_EQ(window->date(), kThursday);
    EXPECT_EQ(DatePicker(window.get())->date(), kThursday);
    EXPECT_EQ(Label(window.get(), "lbl_currtime")->text(), "12:00");
    window.get()->showClock();
    EXPECT_EQ(Label(window.get(), "lbl_currtime")->text(), "14:20");
    EXPECT_FALSE(fifteen()->mainTable()->hasCells());
    EXPECT_TRUE(QueryButton(window.get())->isDefault());
    EXPECT_TRUE(TimerNamed(window.get(), "tmr_currtime")->isActive());
    EXPECT_FALSE(TimerNamed(window.get(), "tmr_auto")->isActive());
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

TEST_F(ChartWindowTest, WeekendDateIsRefusedWithoutARequest)
{
    // Even with answers ready, a weekend date is refused before anything is posted: one message,
    // no envelope, and the button neither disables nor starts its cool-down.
    answerBoth();
    DatePicker(window.get())->setDate(kSaturday);
    QueryButton(window.get())->click();
    test::AwaitReplies(transport);
    EXPECT_EQ(boxes.texts(), QStringList{"不要选择周末！"});
    EXPECT_TRUE(transport.envelopes.isEmpty());
    EXPECT_TRUE(QueryButton(window.get())->isEnabled());
    EXPECT_FALSE(TimerNamed(window.get(), "tmr_btn_jg")->isActive());
}

TEST_F(ChartWindowTest, QueryFillsBothSectionsAndTheSummary)
{
    answerBoth();
    QueryButton(window.get())->click();
    test::AwaitReplies(transport);
    EXPECT_EQ(transport.codes(), kBothCharts);
    EXPECT_TRUE(boxes.entries.isEmpty());

    ChartSection* day = this->day();
    ChartSection* fifteen = this->fifteen();
    EXPECT_FALSE(day->image()->pixmap().isNull());
    EXPECT_FALSE(fifteen->volumeImage()->pixmap().isNull());
    // Row 0 is the first action and column 1 the first slot. Column 24 follows the 23 slots and
    // holds the row's total.
    EXPECT_EQ(day->mainTable()->cellText(0, 1), "10");
    EXPECT_EQ(day->mainTable()->cellText(4, 24), "92"); // 23 slots of net 4
    EXPECT_EQ(day->retailTable()->cellText(4, 24), "0");
    EXPECT_EQ(day->mainTable()->slotCaption(1), "12-01");
    EXPECT_EQ(day->slotLabel(23)->text(), "12-23");
    EXPECT_EQ(fifteen->mainTable()->slotCaption(1), "21:15");
    EXPECT_EQ(fifteen->state().kind, engine::ChartKind::FifteenMinute);
    EXPECT_EQ(day->state().kind, engine::ChartKind::TwentyThreeDay);
    // The base is the price at the hover readout's zero line; the hover test below expects it as
    // the readout's text at row 100.
    EXPECT_EQ(fifteen->state().base, 1501);

    // The 多开 cell holds the column maximum: red; the others plain; retail never reaches 10.
    EXPECT_EQ(fifteen->mainTable()->cellColour(0, 5), QColor(255, 19, 19));
    EXPECT_EQ(fifteen->mainTable()->cellColour(2, 5), QColor(1, 0, 0));
    EXPECT_EQ(fifteen->retailTable()->cellColour(0, 5), QColor(1, 0, 0));
    EXPECT_EQ(fifteen->mainTable()->cellColour(4, 24), QColor(1, 0, 0));

    // Summary: totals 230, 46, 115, 23 and nets 92 / 0: below 1600 the value is 50.
    QLabel* value = Label(window.get(), "lbl_jiaoyihint");
    QLabel* change = Label(window.get(), "lbl_pingzhonghint");
    EXPECT_EQ(value->text(), "当日多空值：50");
    // The change label writes the fifteen-minute state's change as QString::arg formats it. It is
    // red because that change is positive.
    EXPECT_EQ(change->text(), QString("相对开盘涨跌幅：%1%").arg(fifteen->state().change));
    EXPECT_TRUE(fifteen->volumeImage()->toolTip().startsWith("15分钟最大量是昨日均量的"));
    EXPECT_EQ(change->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(ChartWindowTest, EnvelopesCarryTheRightMembers)
{
    answerBoth();
    // The picked date differs from the clock's day, so the date and mtime members can be told
    // apart.
    window->setDate(kFriday);
    QueryButton(window.get())->click();
    test::AwaitReplies(transport);
    const QList<protocol::RequestEnvelope>& sent = transport.envelopes;
    ASSERT_EQ(sent.size(), 2);

    EXPECT_EQ(sent[0].code(), RequestCode::TwentyThreeDayChart);
    // Only the fifteen-minute request names the picked day. In both requests mtime is the clock's
    // time.
    EXPECT_FALSE(sent[0].has(field::date));
    EXPECT_EQ(sent[0].value(field::variety), "qh_chunjian");
    EXPECT_EQ(sent[0].value(field::phone), "13912345678");
    EXPECT_EQ(sent[0].value(field::localTime), "2026-12-10 14:20:00");
    const QString sn = sent[0].value(field::deviceId);
    // The device id has eight characters and is the same in both envelopes of a query.
    EXPECT_EQ(sn.size(), 8);
    EXPECT_EQ(sn, protocol::DeviceId());

    EXPECT_EQ(sent[1].code(), RequestCode::FifteenMinuteChart);
    EXPECT_EQ(sent[1].value(field::date), "2026-12-11");
    EXPECT_EQ(sent[1].value(field::deviceId), sn);

    // The members in the order the service has always received them.
    EXPECT_EQ(
        sent[0].serialize(),
        QString(
            R"({"f":6,"phone":"13912345678","tname":"qh_chunjian","mtime":"2026-12-10 14:20:00","sn":"%1"})")
            .arg(sn));
    EXPECT_EQ(sent[1].serialize(),
              QString(R"({"f":4,"phone":"13912345678","tname":"qh_chunjian","date":"2026-12-11",)"
                      R"("mtime":"2026-12-10 14:20:00","sn":"%1"})")
                  .arg(sn));
}

TEST_F(ChartWindowTest, EnterInThePickerQueries)
{
    answerBoth();
    window->show();
    QTest::keyClick(DatePicker(window.get()), Qt::Key_Return);
    test::AwaitReplies(transport);
    // Enter in the picker queries like the button: day chart, then fifteen-minute chart.
    EXPECT_EQ(transport.codes(), kBothCharts);
    // While the button rests, Enter does nothing.
    QTest::keyClick(DatePicker(window.get()), Qt::Key_Return);
    test::AwaitReplies(transport);
    // Still two envelopes, because the first query's cool-down keeps the button disabled.
    EXPECT_EQ(transport.envelopes.size(), 2);
}

TEST_F(ChartWindowTest, CoolDownCountsFiveToOneAndEnablesOnTheSixthTick)
{
    answerBoth();
    QPushButton* button = QueryButton(window.get());
    button->click();
    test::AwaitReplies(transport);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(TimerNamed(window.get(), "tmr_btn_jg")->isActive());
    QStringList captions;
    // Each stepCooldown is one tick. Ticks one to five show the count, and the sixth restores the
    // plain caption and enables the button.
    for (int tick = 1; tick <= 6; ++tick) {
        window.get()->feed().stepCooldown();
        captions << button->text();
        EXPECT_EQ(button->isEnabled(), tick == 6) << tick;
    }
    EXPECT_EQ(captions, (QStringList{"查询(5)", "查询(4)", "查询(3)", "查询(2)", "查询(1)", "查询"}));
    EXPECT_FALSE(TimerNamed(window.get(), "tmr_btn_jg")->isActive());

    // Usable again: the next click queries.
    button->click();
    test::AwaitReplies(transport);
    // Four envelopes, two per query.
    EXPECT_EQ(transport.envelopes.size(), 4);
}

TEST_F(ChartWindowTest, RepaintingTheQueryButtonThroughItsCoolDownsKeepsThePixmapCache)
{
    // The style keeps pictures of button faces in the application's pixmap cache. A button that
    // handed the style a new palette for every paint would add a picture each time it is drawn,
    // and, over a trading day of refreshes, push everything else out of the cache: here, a
    // picture put in before the queries, in a cache much smaller than those paints would need.
    const int limit = QPixmapCache::cacheLimit();
    const auto restore = qScopeGuard([limit] {
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(limit);
    });
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(256); // KB; the query button's face is about 11 KB
    QPixmap earlier(32, 32);
    earlier.fill(Qt::red);
    const QString earlierKey = QStringLiteral("put in before the queries");
    ASSERT_TRUE(QPixmapCache::insert(earlierKey, earlier));

    answerBoth();
    QPushButton* button = QueryButton(window.get());
    // Each round paints the face once after the click and once on each of six ticks, with the
    // caption different each time. Forty rounds make 280 paints, about 3 MB of faces at 11 KB
    // each, against the 256 KB limit.
    for (int query = 0; query < 40; ++query) {
        button->click();
        test::AwaitReplies(transport);
        button->grab();
        for (int tick = 1; tick <= 6; ++tick) {
            window.get()->feed().stepCooldown();
            button->grab();
        }
        // The cool-down has to end in every round, or the next click would post nothing and the
        // count of 80 would fail.
        ASSERT_TRUE(button->isEnabled()) << query;
    }
    // 40 queries × 2 requests.
    EXPECT_EQ(transport.envelopes.size(), 80);
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(earlierKey, &found));
}

namespace {

struct DayChartFailureCase
{
    const char* name;
    bool quiet;          // the window refreshes itself
    QByteArray dayReply; // empty: no answer at all
    // The messages expected, in order. Quiet rows expect none for the same failures that loud rows
    // report.
    QStringList messages;
};

// The rows named no data use status 5, which is reported only when loud. An unknown status and a
// body that is not JSON fail without a message even when loud.
std::vector<DayChartFailureCase> DayChartFailureRows()
{
    return {
        {"no data, loud", false, ChartReplyBody(RequestCode::TwentyThreeDayChart, 5), {"无该日期的数据"}},
        {"no data, quiet", true, ChartReplyBody(RequestCode::TwentyThreeDayChart, 5), {}},
        {"lost connection, loud", false, {}, {"网络可能异常"}},
        {"lost connection, quiet", true, {}, {}},
        {"unknown status", false, ChartReplyBody(RequestCode::TwentyThreeDayChart, 7), {}},
        {"not json", false, "<html>", {}},
    };
}

struct DayChartFailure : ChartWindowTest, ::testing::WithParamInterface<DayChartFailureCase>
{
};

} // namespace

TEST_P(DayChartFailure, SkipsTheSlotChart)
{
    const DayChartFailureCase& c = GetParam();
    // This window gets its own transport and session, so the rows' replies and the request list
    // belong to it alone.
    test::FakeTransport local;
    if (!c.dayReply.isEmpty())
        local.answer(RequestCode::TwentyThreeDayChart, c.dayReply);
    local.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart));
    session::Session localSession(local, alerts);
    // Emptied so that only the messages of this window's query count.
    boxes.clear();
    auto w = std::make_unique<ChartWindow>(localSession);
    w->setVariety("玻璃", "qh_boli");
    // Clicking the box turns auto refresh on, which is what quiet means here; at the fixture's
    // 14:20 it leaves the date as it is.
    if (c.quiet)
        AutoRefreshBox(w.get())->click();
    ASSERT_EQ(AutoRefreshBox(w.get())->isChecked(), c.quiet);
    // A marker: the summary label keeps it when the day chart fails, showing that no summary was
    // written.
    Label(w.get(), "lbl_jiaoyihint")->setText("before");
    w->query();
    test::AwaitReplies(local);
    EXPECT_EQ(local.codes(), kDayChartOnly);
    EXPECT_EQ(boxes.texts(), c.messages);
    EXPECT_EQ(Label(w.get(), "lbl_jiaoyihint")->text(), "before");
    EXPECT_TRUE(DayChartSection(w.get())->image()->pixmap().isNull());
    EXPECT_EQ(DayChartSection(w.get())->mainTable()->cellText(0, 1), ""); // first reset: empty cells
    EXPECT_TRUE(exits.codes.empty());
}

INSTANTIATE_TEST_SUITE_P(ChartWindowTest, DayChartFailure, ::testing::ValuesIn(DayChartFailureRows()),
                         orvandel::test::CaseName());

TEST_F(ChartWindowTest, FailedSlotChartStillWritesTheSummaryFromResetCells)
{
    transport.answer(RequestCode::TwentyThreeDayChart, ChartReplyBody(RequestCode::TwentyThreeDayChart));
    // Status 5 here applies to the fifteen-minute chart only, so the day chart succeeds. Unlike a
    // day chart failure, this still writes the summary.
    transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart, 5));
    window->query(); // first query: cells empty
    test::AwaitReplies(transport);
    window->query(); // second query: cells "0"
    test::AwaitReplies(transport);
    EXPECT_EQ(boxes.texts(), (QStringList{"无该日期的数据", "无该日期的数据"}));
    // From the second reset on, cells read "0", and the summary takes them as zero totals, which
    // gives 50.
    EXPECT_EQ(fifteen()->mainTable()->cellText(0, 1), "0");
    EXPECT_EQ(Label(window.get(), "lbl_jiaoyihint")->text(), "当日多空值：50");
    EXPECT_TRUE(fifteen()->image()->pixmap().isNull());
    // The day chart succeeded and stays on show; only the fifteen-minute picture is missing.
    EXPECT_FALSE(day()->image()->pixmap().isNull());
}

TEST_F(ChartWindowTest, SummaryAfterAFailedSlotChartCountsItsResetCellsAsZero)
{
    QJsonObject reply = QJsonDocument::fromJson(ChartReplyBody(RequestCode::FifteenMinuteChart)).object();
    QJsonObject d = reply["d"].toObject();
    // Every member of d gets the same eight numbers. The first four are the main force's, summing
    // to 18000 a slot, or 414000 over 23 slots, with a net of 10000 − 2000 − 5000 + 1000 = 4000 a
    // slot. The retail net is 3000 − 3000 − 4000 + 4000 = 0.
    for (auto it = d.begin(); it != d.end(); ++it)
        it.value() = "10000,2000,5000,1000,3000,3000,4000,4000";
    reply["d"] = d;
    transport.answer(RequestCode::TwentyThreeDayChart, ChartReplyBody(RequestCode::TwentyThreeDayChart));
    transport.answer(RequestCode::FifteenMinuteChart, QJsonDocument(reply).toJson());
    QLabel* value = Label(window.get(), "lbl_jiaoyihint");
    window->query();
    test::AwaitReplies(transport);
    // Totals 414000 in all, nets 92000 and 0: bullish, stretched to the cap.
    EXPECT_EQ(value->text(), "当日多空值：95");
    EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // The next fifteen-minute request fails: the summary reads the reset totals, not the last chart's.
    transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart, 5));
    window->query();
    test::AwaitReplies(transport);
    // Column 24, the row total, is reset like the slots.
    EXPECT_EQ(fifteen()->mainTable()->cellText(0, 24), "0");
    EXPECT_EQ(value->text(), "当日多空值：50");
    EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST_F(ChartWindowTest, LoggedElsewhereEndsTheProgramWithEachRequestsText)
{
    // The window only reports the end; the program's end tells the user, once, and ends.
    transport.answer(RequestCode::TwentyThreeDayChart, ChartReplyBody(RequestCode::TwentyThreeDayChart, 3));
    window->query();
    test::AwaitReplies(transport);
    // The wording depends on whether auto refresh is on; the quiet test below expects the other
    // text.
    EXPECT_EQ(revocations.texts, QStringList{"账号已在其它地点登陆,请退出"});
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(exits.codes.empty());
    EXPECT_EQ(transport.codes(), kDayChartOnly);
}

TEST_F(ChartWindowTest, LoggedElsewhereWhileRefreshingQuietlyStillEndsTheProgram)
{
    AutoRefreshBox(window.get())->click();
    ASSERT_TRUE(AutoRefreshBox(window.get())->isChecked());
    answerBoth();
    // The day chart succeeds and the fifteen-minute reply carries status 3, so the revocation can
    // come from the second request as well.
    transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart, 3));
    window->query();
    test::AwaitReplies(transport);
    EXPECT_EQ(revocations.texts, QStringList{"账号已在其它地点登陆,可重新登陆!"});
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(exits.codes.empty());
}

TEST_F(ChartWindowTest, UnreadableDayChartStillCountsAsSuccess)
{
    // The status passes but d is a string, not an object. The day chart draws nothing, yet the
    // query goes on to the fifteen-minute chart.
    transport.answer(RequestCode::TwentyThreeDayChart, R"({"zt":0,"d":"not an object"})");
    transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart));
    window->query();
    test::AwaitReplies(transport);
    EXPECT_EQ(transport.codes(), kBothCharts);
    EXPECT_TRUE(day()->image()->pixmap().isNull());
    EXPECT_FALSE(fifteen()->image()->pixmap().isNull());
}

TEST_F(ChartWindowTest, BadRetailItemsKeepTheMainForceColumnOfTheirSlot)
{
    QJsonObject reply = QJsonDocument::fromJson(ChartReplyBody(RequestCode::TwentyThreeDayChart)).object();
    QJsonObject d = reply["d"].toObject();
    // Slot 5's item has four good main-force numbers, a retail group with an x in it, then the
    // caption. The main column and caption of that slot are still written.
    d["t5"] = "7,8,9,6,1,x,1,1,12-05";
    reply["d"] = d;
    transport.answer(RequestCode::TwentyThreeDayChart, QJsonDocument(reply).toJson());
    window->query();
    test::AwaitReplies(transport);
    const SubItemTableView* main = day()->mainTable();
    const SubItemTableView* retail = day()->retailTable();
    EXPECT_EQ(main->cellText(0, 4), "10");
    EXPECT_EQ(main->cellText(0, 5), "7");
    EXPECT_EQ(main->cellText(4, 5), "-4"); // 7 − 8 − 9 + 6
    EXPECT_EQ(main->slotCaption(5), "12-05");
    // The retail column and everything after the fault stay as the reset left them.
    EXPECT_EQ(retail->cellText(0, 5), "");
    EXPECT_EQ(main->cellText(0, 6), "");
    EXPECT_EQ(main->slotCaption(6), "----");
}

TEST_F(ChartWindowTest, AutoRefreshCountsDownInsideTradingHoursOnly)
{
    answerBoth();
    QCheckBox* refresh = AutoRefreshBox(window.get());
    QTimer* autoTimer = TimerNamed(window.get(), "tmr_auto");
    QLabel* countdown = Label(window.get(), "lbl_time");
    refresh->click();
    EXPECT_TRUE(refresh->isChecked());
    EXPECT_TRUE(autoTimer->isActive());
    EXPECT_TRUE(countdown->isVisibleTo(window.get()));

    clock.set(QDateTime(kThursday, QTime(12, 0))); // the midday break
    for (int tick = 0; tick < 12; ++tick)
        window.get()->feed().stepAutoRefresh();
    // Outside trading hours the ticks neither count nor query, so the label still reads 8S when
    // hours resume.
    EXPECT_EQ(countdown->text(), "8S");
    EXPECT_TRUE(transport.envelopes.isEmpty());

    clock.set(QDateTime(kThursday, QTime(14, 0)));
    QStringList labels;
    // Nine ticks take the label from 8S to 0S, and the query is posted on the ninth. That is the
    // 9-second period that the data flag's two-period rule doubles to 18.
    for (int tick = 0; tick < 9; ++tick) {
        window.get()->feed().stepAutoRefresh();
        labels << countdown->text();
    }
    test::AwaitReplies(transport);
    EXPECT_EQ(labels, (QStringList{"8S", "7S", "6S", "5S", "4S", "3S", "2S", "1S", "0S"}));
    EXPECT_EQ(transport.codes(), kBothCharts);
    EXPECT_TRUE(boxes.entries.isEmpty());

    refresh->click();
    EXPECT_FALSE(refresh->isChecked());
    EXPECT_FALSE(autoTimer->isActive());
    EXPECT_FALSE(countdown->isVisibleTo(window.get()));
    // Switched off, a tick inside trading hours neither counts nor queries.
    for (int tick = 0; tick < 9; ++tick)
        window.get()->feed().stepAutoRefresh();
    EXPECT_EQ(countdown->text(), "0S");
    EXPECT_EQ(transport.envelopes.size(), 2);
}

// The auto refresh's whole count-down, 8S to 0S, and the replies of the query it starts.
void RefreshOnce(const ChartWindow* w, test::FakeTransport& transport)
{
    // This only posts when auto refresh is on and the clock is inside trading hours; otherwise the
    // ticks do nothing.
    for (int tick = 0; tick < 9; ++tick)
        w->feed().stepAutoRefresh();
    test::AwaitReplies(transport);
}

TEST_F(ChartWindowTest, DataFlagTellsWhenTheChartsCameAndTurnsRedWhenARefreshFails)
{
    QLabel* flag = Label(window.get(), "lbl_datatime");
    EXPECT_EQ(flag->text(), "");
    answerBoth();
    AutoRefreshBox(window.get())->click();
    RefreshOnce(window.get(), transport);
    // The flag shows, by the clock, the time at which both charts arrived: here the fixture's
    // 14:20:00.
    EXPECT_EQ(flag->text(), "数据 14:20:00");
    EXPECT_EQ(flag->toolTip(), "数据获取于 2026-12-10 14:20:00");
    const QColor freshInk = flag->palette().color(QPalette::WindowText);

    // The line goes: the refresh asks and hears nothing. The charts on show stay, the flag turns red.
    clock.advance(9'000);
    // The day chart request goes unanswered, so the fifteen-minute one is not asked for. This
    // refresh adds one envelope, three in all.
    transport.silence(RequestCode::TwentyThreeDayChart);
    RefreshOnce(window.get(), transport);
    EXPECT_EQ(transport.codes().size(), 3);
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_FALSE(day()->image()->pixmap().isNull());
    EXPECT_FALSE(fifteen()->image()->pixmap().isNull());
    EXPECT_EQ(flag->text(), "数据 14:20:00");
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), QColor(220, 0, 0));
    // The tooltip keeps the last good fetch and adds the failure, 9 seconds later.
    EXPECT_EQ(flag->toolTip(), "数据获取于 2026-12-10 14:20:00\n最近一次获取失败：2026-12-10 14:20:09");

    // Only the fifteen-minute chart fails: still red, the day chart is the new one.
    clock.advance(9'000);
    // answerBoth ends the silence, and the next line replaces the fifteen-minute answer with a
    // lost connection.
    answerBoth();
    transport.answer(RequestCode::FifteenMinuteChart, test::FakeTransport::LostConnection());
    RefreshOnce(window.get(), transport);
    // The fetch time does not move while either chart fails; a new day chart alone does not count.
    EXPECT_EQ(flag->text(), "数据 14:20:00");
    EXPECT_NE(flag->palette().color(QPalette::WindowText), freshInk);
    EXPECT_FALSE(fifteen()->image()->pixmap().isNull());

    // The line is back.
    clock.advance(9'000);
    answerBoth();
    RefreshOnce(window.get(), transport);
    // 27 seconds after the first fetch: three advances of 9000 ms.
    EXPECT_EQ(flag->text(), "数据 14:20:27");
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), freshInk);
}

TEST_F(ChartWindowTest, DataFlagTurnsRedWhenNoRefreshCameForTwoPeriods)
{
    answerBoth();
    QLabel* flag = Label(window.get(), "lbl_datatime");
    AutoRefreshBox(window.get())->click();
    RefreshOnce(window.get(), transport);
    const QColor freshInk = flag->palette().color(QPalette::WindowText);

    // The next refresh waits for its reply; the clock's tick reads the flag again.
    transport.holdReplies();
    for (int tick = 0; tick < 9; ++tick)
        window.get()->feed().stepAutoRefresh();
    // The one waiting reply is the day chart's, so the refresh is still under way while the clock
    // moves.
    ASSERT_EQ(transport.repliesWaiting(), 1);
    struct Step
    {
        int seconds; // after the data came
        bool stale;
    } steps[] = {{10, false}, {18, false}, {19, true}};
    for (const Step& step : steps) {
        clock.set(QDateTime(kThursday, QTime(14, 20).addSecs(step.seconds)));
        window.get()->showClock();
        EXPECT_EQ(flag->palette().color(QPalette::WindowText) != freshInk, step.stale) << step.seconds;
    }
    EXPECT_TRUE(flag->toolTip().endsWith("已超过两个刷新周期（18 秒）没有新数据"));

    // Without auto refresh, or in the midday break, nothing newer is expected: old is not stale.
    AutoRefreshBox(window.get())->click();
    // Turning auto refresh off recolours the flag at once, without a clock tick.
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), freshInk);
    AutoRefreshBox(window.get())->click();
    clock.set(QDateTime(kThursday, QTime(12, 0)));
    window.get()->showClock();
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), freshInk);
    // Let go so that the test ends with nothing waiting.
    transport.releaseReplies();
    test::AwaitReplies(transport);
}

TEST_F(ChartWindowTest, AFailedQueryOfAnotherDateShowsTheFailureAlone)
{
    QLabel* flag = Label(window.get(), "lbl_datatime");
    answerBoth();
    window->query();
    test::AwaitReplies(transport);
    ASSERT_EQ(flag->text(), "数据 14:20:00");

    // Another date, with the line down: the charts empty at once, and so does the flag, which
    // spoke of them.
    clock.advance(60'000);
    window->setDate(kThursday.addDays(-1));
    transport.silence(RequestCode::TwentyThreeDayChart);
    // The day reply is held, so the empty charts and flag can be seen before the failure arrives.
    transport.holdReplies();
    window->query();
    EXPECT_TRUE(day()->image()->pixmap().isNull());
    EXPECT_EQ(flag->text(), "");
    // It fails: nothing on show, and the flag tells the failure, not an old fetch time.
    transport.releaseReplies();
    test::AwaitReplies(transport);
    EXPECT_TRUE(day()->image()->pixmap().isNull());
    // 60 seconds after 14:20:00, the failure is stamped 14:21:00, and the old fetch time is gone
    // from both text and tooltip.
    EXPECT_EQ(flag->text(), "获取失败 14:21:00");
    EXPECT_EQ(flag->toolTip(), "最近一次获取失败：2026-12-10 14:21:00");
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), QColor(220, 0, 0));
}

TEST_F(ChartWindowTest, ARefreshKeepsTheChartsOnShowUntilTheNewOnesAreIn)
{
    answerBoth();
    AutoRefreshBox(window.get())->click();
    RefreshOnce(window.get(), transport);
    ASSERT_FALSE(day()->image()->pixmap().isNull());

    // Renewing the same day: the wait shows the last charts.
    transport.holdReplies();
    for (int tick = 0; tick < 9; ++tick)
        window.get()->feed().stepAutoRefresh();
    // Renewing the day on show keeps both pictures while the replies are held.
    EXPECT_FALSE(day()->image()->pixmap().isNull());
    EXPECT_FALSE(fifteen()->image()->pixmap().isNull());
    transport.releaseReplies();
    test::AwaitReplies(transport);
    EXPECT_FALSE(day()->image()->pixmap().isNull());
    EXPECT_FALSE(fifteen()->image()->pixmap().isNull());

    // Another day is no renewal: its query starts from empty charts, as any query does.
    window->setDate(kThursday.addDays(-1));
    transport.holdReplies();
    window->query();
    EXPECT_TRUE(day()->image()->pixmap().isNull());
    EXPECT_TRUE(fifteen()->image()->pixmap().isNull());
    transport.releaseReplies();
    test::AwaitReplies(transport);
}

TEST_F(ChartWindowTest, TickingAutoRefreshSetsTheDateByTheEveningCutOver)
{
    // 20:30 is the cut-over: from then on the date is the next weekday, so Friday evening and
    // Saturday both give Monday. Each row first moves the date elsewhere, so the click has to set
    // it.
    struct Case
    {
        QDateTime now;
        QDate expected;
    } cases[] = {
        {QDateTime(kThursday, QTime(20, 29)), kThursday},
        {QDateTime(kThursday, QTime(20, 30)), kFriday},
        {QDateTime(kFriday, QTime(20, 30)), kMonday},
        {QDateTime(kSaturday, QTime(10, 0)), kMonday},
    };
    for (const Case& c : cases) {
        clock.set(c.now);
        window->setDate(QDate(2026, 1, 5));
        // The box is clicked once per row, so it turns on and off in turn; every row still expects
        // the date set by the clock.
        AutoRefreshBox(window.get())->click();
        EXPECT_EQ(window->date(), c.expected) << c.now.toString().toStdString();
    }
}

TEST_F(ChartWindowTest, HidingTheTables)
{
    QCheckBox* hide = test::Control<QCheckBox>(window.get(), "chk_hidetable");
    ASSERT_NE(scroller(), nullptr);
    hide->click();
    EXPECT_EQ(fifteen()->height(), 280);
    EXPECT_EQ(day()->height(), 280);
    // Hiding the tables brings each section down from 442 to 280 and the window from 760 to 640.
    EXPECT_EQ(window->height(), 640);
    // 41 is the top bar above the sections.
    EXPECT_EQ(scroller()->widget()->height(), 41 + 280 + 280);
    EXPECT_FALSE(fifteen()->mainTable()->isVisibleTo(window.get()));
    hide->click();
    EXPECT_EQ(fifteen()->height(), 442);
    EXPECT_EQ(window->height(), 760);
    // 41 + 442 + 442 = 925 with the tables shown.
    EXPECT_EQ(scroller()->widget()->height(), 925);
    EXPECT_TRUE(fifteen()->retailTable()->isVisibleTo(window.get()));
}

TEST_F(ChartWindowTest, HoverReadoutBeforeAndAfterAQuery)
{
    window->show();
    ChartSection* section = fifteen();
    section->hoverAt(500, 100);
    EXPECT_TRUE(section->hoverLine()->isVisible());
    EXPECT_EQ(section->hoverText()->text(), ""); // nothing drawn yet: no price to show
    // x 10 lies outside the chart's active area, so both line and text hide.
    section->hoverAt(10, 100);
    EXPECT_FALSE(section->hoverLine()->isVisible());
    EXPECT_FALSE(section->hoverText()->isVisible());

    answerBoth();
    section->hoverAt(500, 100);
    ASSERT_TRUE(section->hoverLine()->isVisible());
    window->query();
    test::AwaitReplies(transport);
    EXPECT_FALSE(section->hoverLine()->isVisible()); // a query hides the readout
    section->hoverAt(500, 100);
    // At row 100 the readout is the base with a 0% change, green as on the zero line in the
    // ChartTexts rows.
    EXPECT_EQ(section->hoverText()->text(), QString("%1\n0%").arg(section->state().base));
    EXPECT_EQ(section->hoverText()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The line sits one row above the pointer.
    EXPECT_EQ(section->hoverLine()->y(), ChartSection::kImageTop + 99);
}

TEST_F(ChartWindowTest, AScreenReaderHearsTheSelectedSlotAndEachValueBoxWithItsSlot)
{
    answerBoth();
    QueryButton(window.get())->click();
    test::AwaitReplies(transport);
    ChartSection* day = this->day();
    EXPECT_EQ(test::AccessibleText(day, QAccessible::Name), "近23日曲线");
    EXPECT_EQ(test::AccessibleText(fifteen(), QAccessible::Name), "15分钟曲线");
    EXPECT_EQ(test::AccessibleText(test::Control<QDateEdit>(window.get(), "dtp1"), QAccessible::Name),
              "查询日期");
    EXPECT_TRUE(test::AccessibleText(day, QAccessible::Description).isEmpty()) << "no slot selected yet";

    // Each step of the cursor makes the slot's readout the chart's description (a change Qt tells
    // the screen reader of, which speaks it).
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_End}) {
        QTest::keyClick(day, key);
        // Both the section and its image carry the description, so the reader hears it whichever
        // one has focus.
        EXPECT_EQ(test::AccessibleText(day, QAccessible::Description), day->slotReadout()->toolTip());
        EXPECT_EQ(test::AccessibleText(day->image(), QAccessible::Description),
                  day->slotReadout()->toolTip());
    }
    EXPECT_TRUE(test::AccessibleText(day, QAccessible::Description).startsWith("12-23  开"));

    // A value box is read with its slot, then its value.
    EXPECT_EQ(test::AccessibleText(day->valueBox(5), QAccessible::Name), "12-05 多空值");
    EXPECT_EQ(test::AccessibleText(fifteen()->valueBox(1), QAccessible::Name), "21:15 多空值");
    day->valueBox(5)->setText(QStringLiteral("79.6"));
    // The value is read from the box's text, set directly here.
    EXPECT_EQ(test::AccessibleText(day->valueBox(5), QAccessible::Value), "79.6");
}

TEST_F(ChartWindowTest, StepThroughTheSlotsWithClicksAndKeys)
{
    answerBoth();
    QueryButton(window.get())->click();
    test::AwaitReplies(transport);
    ChartSection* day = this->day();
    // 0 means no slot is selected, and the cursor and readout are hidden.
    EXPECT_EQ(day->selectedSlot(), 0);
    EXPECT_TRUE(day->slotCursor()->isHidden());
    EXPECT_TRUE(day->slotReadout()->isHidden());

    // A click near slot 5 selects it: the cursor stands on the slot, the readout reads it out.
    QTest::mouseClick(day->image(), Qt::LeftButton, {}, QPoint(5 * 42 + 9, 120));
    EXPECT_EQ(day->selectedSlot(), 5);
    EXPECT_FALSE(day->slotCursor()->isHidden());
    EXPECT_EQ(day->slotCursor()->x(), day->image()->x() + 5 * 42);
    EXPECT_TRUE(day->slotReadout()->toolTip().startsWith(
        "12-05  开1505 高1511 低1502 收1507  主力净量4 散户净量0  多空值"))
        << day->slotReadout()->toolTip().toStdString();
    EXPECT_FALSE(day->slotReadout()->isHidden());

    // Right and Left step by one and stop at 1 and 23; Home goes to 1 and End to 23.
    const struct
    {
        Qt::Key key;
        int slot;
        const char* caption;
    } steps[] = {
        {Qt::Key_Right, 6, "12-06"}, {Qt::Key_Left, 5, "12-05"}, {Qt::Key_Home, 1, "12-01"},
        {Qt::Key_Left, 1, "12-01"},  {Qt::Key_End, 23, "12-23"}, {Qt::Key_Right, 23, "12-23"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(day, step.key);
        EXPECT_EQ(day->selectedSlot(), step.slot) << step.caption;
        EXPECT_TRUE(day->slotReadout()->toolTip().startsWith(QString::fromUtf8(step.caption) + "  开"))
            << step.caption;
        EXPECT_EQ(day->slotCursor()->x(), day->image()->x() + step.slot * 42) << step.caption;
    }

    // Each chart has its own cursor: the first → on the fifteen-minute chart starts at its first slot.
    ChartSection* fifteen = this->fifteen();
    EXPECT_TRUE(fifteen->slotCursor()->isHidden());
    QTest::keyClick(fifteen, Qt::Key_Right);
    EXPECT_EQ(fifteen->selectedSlot(), 1);
    EXPECT_TRUE(fifteen->slotReadout()->toolTip().startsWith("21:15  开1501 高1507 低1498 收1503"));
    EXPECT_EQ(day->selectedSlot(), 23);

    // The hover readout works as before beside the cursor.
    fifteen->hoverAt(300, 60);
    EXPECT_FALSE(fifteen->hoverText()->isHidden());

    // A new query keeps the selection and reads out the new data.
    window->query();
    test::AwaitReplies(transport);
    EXPECT_EQ(day->selectedSlot(), 23);
    EXPECT_FALSE(day->slotReadout()->isHidden());

    // Escape returns the selection to 0 and hides the cursor.
    QTest::keyClick(day, Qt::Key_Escape);
    EXPECT_EQ(day->selectedSlot(), 0);
    EXPECT_TRUE(day->slotCursor()->isHidden());
}

TEST_F(ChartWindowTest, NoSelectionBeforeTheFirstChart)
{
    // Before any chart has come, clicks and keys select nothing, and the key press posts no
    // request.
    QTest::mouseClick(day()->image(), Qt::LeftButton, {}, QPoint(5 * 42, 120));
    QTest::keyClick(day(), Qt::Key_Right);
    EXPECT_EQ(day()->selectedSlot(), 0);
    EXPECT_TRUE(day()->slotReadout()->isHidden());
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

TEST_F(ChartWindowTest, EnterOnADayOfTheDayChartQueriesThatDay)
{
    answerBoth();
    QueryButton(window.get())->click();
    test::AwaitReplies(transport);
    // Six ticks end the first query's cool-down, so Enter on a day can query.
    for (int tick = 0; tick < 6; ++tick)
        window.get()->feed().stepCooldown();
    ASSERT_TRUE(QueryButton(window.get())->isEnabled());

    day()->selectSlot(8); // "12-08", a Tuesday
    QTest::keyClick(day(), Qt::Key_Return);
    test::AwaitReplies(transport);
    EXPECT_EQ(DatePicker(window.get())->date(), QDate(2026, 12, 8));
    // Two more envelopes; the fourth, index 3, is the fifteen-minute request for the chosen day.
    ASSERT_EQ(transport.envelopes.size(), 4);
    EXPECT_EQ(transport.envelopes[3].code(), RequestCode::FifteenMinuteChart);
    EXPECT_EQ(transport.envelopes[3].value(field::date), "2026-12-08");

    // While the button rests, Enter on a day only moves the picker.
    day()->selectSlot(3);
    QTest::keyClick(day(), Qt::Key_Return);
    EXPECT_EQ(DatePicker(window.get())->date(), QDate(2026, 12, 3));
    EXPECT_EQ(transport.envelopes.size(), 4);

    // Enter on the fifteen-minute chart goes on to the window, which queries as it always has.
    for (int tick = 0; tick < 6; ++tick)
        window.get()->feed().stepCooldown();
    // Selecting a fifteen-minute slot does not move the date, so the query uses the picker's date
    // as it stands.
    fifteen()->selectSlot(4);
    QTest::keyClick(fifteen(), Qt::Key_Return);
    test::AwaitReplies(transport);
    EXPECT_EQ(transport.envelopes.size(), 6);
    EXPECT_EQ(DatePicker(window.get())->date(), QDate(2026, 12, 3));
}

TEST_F(ChartWindowTest, CopyDataAppendsALine)
{
    // Eleven bytes with a NUL after the text; only the text before the NUL is appended.
    window->receiveCopyData(QByteArray("B 1503\0junk", 11));
    // Text sent GBK-encoded is decoded back, and each call adds one line.
    window->receiveCopyData(protocol::ToGbk("纯碱 S"));
    EXPECT_EQ(test::Control<QPlainTextEdit>(window.get(), "mmo_bs")->toPlainText(), "B 1503\n纯碱 S");
}

namespace {

struct BatchCase
{
    const char* name;
    QDateTime now;
    // The batch runs from this date, or from the start of the 23-weekday span if that is later, up
    // to today.
    QDate picked;
    // The number of fifteen-minute requests; 0 when the picked date is after today.
    int requests;
    // ISO dates of the first and the last request.
    QString first;
    QString last;
};

// From a Monday, picking the Thursday before gives that Thursday, Friday and Monday: three
// requests. The span is 23 weekdays ending today, today included. On a Saturday it ends on the
// Friday before, so its first day moves one weekday back.
std::vector<BatchCase> BatchRows()
{
    return {
        {"a few days back", QDateTime(kMonday, QTime(16, 0)), kThursday, 3, "2026-12-10", "2026-12-14"},
        {"today only", QDateTime(kMonday, QTime(16, 0)), kMonday, 1, "2026-12-14", "2026-12-14"},
        {"the picked date after today", QDateTime(kFriday, QTime(16, 0)), kMonday, 0, {}, {}},
        // 23 weekdays counted back from today, however far back the picker is.
        {"a year back", QDateTime(kMonday, QTime(16, 0)), QDate(2025, 12, 15), 23, "2026-11-12",
         "2026-12-14"},
        {"exactly the span", QDateTime(kMonday, QTime(16, 0)), QDate(2026, 11, 12), 23, "2026-11-12",
         "2026-12-14"},
        {"one day more than the span", QDateTime(kMonday, QTime(16, 0)), QDate(2026, 11, 11), 23,
         "2026-11-12", "2026-12-14"},
        {"today on a weekend", QDateTime(kSaturday, QTime(10, 0)), QDate(2025, 12, 15), 23, "2026-11-11",
         "2026-12-11"},
    };
}

struct BatchQuery : ChartWindowTest, ::testing::WithParamInterface<BatchCase>
{
};

} // namespace

TEST_P(BatchQuery, WalksTheWeekdaysUpToTodayWithinTheChartsSpan)
{
    const BatchCase& c = GetParam();
    // Only the fifteen-minute chart is answered; the loop below checks that the batch asks for
    // nothing else.
    transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart));
    clock.set(c.now);
    window->setDate(c.picked);
    test::Control<QPushButton>(window.get(), "btn_querybs")->click();
    test::AwaitReplies(transport);
    QStringList dates;
    for (const protocol::RequestEnvelope& e : transport.envelopes) {
        EXPECT_EQ(e.code(), RequestCode::FifteenMinuteChart);
        dates << e.value(field::date);
    }
    ASSERT_EQ(dates.size(), c.requests);
    if (c.requests == 0)
        return;
    EXPECT_EQ(dates.first(), c.first);
    EXPECT_EQ(dates.last(), c.last);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so 5 or less is a weekday.
    for (const QString& date : dates)
        EXPECT_LE(QDate::fromString(date, Qt::ISODate).dayOfWeek(), 5) << date.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ChartWindowTest, BatchQuery, ::testing::ValuesIn(BatchRows()),
                         orvandel::test::CaseName());

TEST_F(ChartWindowTest, NothingElseQueriesWhileTheBatchRuns)
{
    transport.answer(RequestCode::TwentyThreeDayChart, ChartReplyBody(RequestCode::TwentyThreeDayChart));
    transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart));
    clock.set(QDateTime(kMonday, QTime(16, 0)));
    window->setDate(kThursday);
    QPushButton* batch = test::Control<QPushButton>(window.get(), "btn_querybs");
    QPushButton* query = QueryButton(window.get());
    // The window goes on while the batch waits for its days: the user clicks both buttons meanwhile.
    bool clicked = false;
    // onPost runs as each envelope is posted. On the first one, both buttons are clicked while the
    // batch is under way.
    transport.onPost = [&](const protocol::RequestEnvelope&) {
        if (clicked)
            return;
        clicked = true;
        batch->click();
        query->click();
    };
    batch->click();
    test::AwaitReplies(transport);
    ASSERT_TRUE(clicked);
    QStringList dates;
    for (const protocol::RequestEnvelope& e : transport.envelopes) {
        EXPECT_EQ(e.code(), RequestCode::FifteenMinuteChart);
        dates << e.value(field::date);
    }
    // Only the batch's three days: neither click added a request.
    EXPECT_EQ(dates, (QStringList{"2026-12-10", "2026-12-11", "2026-12-14"}));
    // The batch leaves the query button enabled and starts no cool-down.
    EXPECT_TRUE(query->isEnabled());
    EXPECT_FALSE(TimerNamed(window.get(), "tmr_btn_jg")->isActive());

    // Once the batch is over, both work again.
    transport.envelopes.clear();
    query->click();
    test::AwaitReplies(transport);
    EXPECT_EQ(transport.codes(), kBothCharts);
    transport.envelopes.clear();
    batch->click();
    test::AwaitReplies(transport);
    // Three again: the same clock and picker give the same Thursday, Friday and Monday.
    EXPECT_EQ(transport.envelopes.size(), 3);
}

TEST_F(ChartWindowTest, WheelScrollsTheWindow)
{
    // 400 high so that the content overflows, leaving the scroll bar a range beyond two notches of
    // 120.
    window->resize(1086, 400);
    window->show();
    QScrollArea* scroll = scroller();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 240);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(fifteen()->mainTable()->viewport(), &down);
    // The table does not keep the wheel: one notch over it scrolls the window by 120.
    EXPECT_EQ(bar->value(), 120);
    QCoreApplication::sendEvent(scroll->viewport(), &down);
    EXPECT_EQ(bar->value(), 240);
}

TEST_F(ChartWindowTest, WheelOverTheDatePickerChangesTheDateOnlyWhileItHasTheFocus)
{
    window->resize(1086, 400);
    window->show();
    // The window is made active so that focus can move inside it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QDateEdit* picker = DatePicker(window.get());
    QWidget* dateText = picker->childAt(picker->rect().center());
    ASSERT_NE(dateText, nullptr);
    QScrollBar* bar = scroller()->verticalScrollBar();
    // Focus goes elsewhere first, so the picker starts without it.
    QueryButton(window.get())->setFocus();
    ASSERT_FALSE(picker->hasFocus());

    // Passing over the picker, the wheel scrolls the window and leaves the date (and the focus) alone.
    WheelNotch(dateText, -120);
    EXPECT_EQ(picker->date(), kThursday);
    EXPECT_EQ(bar->value(), 120);
    EXPECT_FALSE(picker->hasFocus());
    WheelNotch(picker, -120); // over the drop-down arrow
    EXPECT_EQ(picker->date(), kThursday);
    EXPECT_EQ(bar->value(), 240);

    // Clicked into the day, the picker steps that day and the window stays where it is.
    QTest::mouseClick(dateText, Qt::LeftButton, {}, QPoint(dateText->width() - 4, dateText->height() / 2));
    ASSERT_TRUE(picker->hasFocus());
    WheelNotch(dateText, -120);
    EXPECT_EQ(picker->date(), kThursday.addDays(-1));
    WheelNotch(dateText, 120);
    WheelNotch(dateText, 120);
    // One day back and two forward: the Friday after the starting Thursday.
    EXPECT_EQ(picker->date(), kFriday);
    EXPECT_EQ(bar->value(), 240);
}

TEST_F(ChartWindowTest, ContentFitsTheViewportAndTheLegendKeepsToTheRight)
{
    // In the main window's frame, as the program opens it: the frame draws the window's border.
    QMdiArea frame;
    frame.resize(1284, 981);
    frame.addSubWindow(window.get());
    const auto giveBack = qScopeGuard([&] { frame.removeSubWindow(window.get()); });
    frame.show();
    window->show();
    // Added to the frame, the window takes its designed size.
    EXPECT_EQ(window->size(), QSize(ChartWindow::kDesignedWidth, ChartWindow::kDesignedHeight));
    QScrollArea* scroll = scroller();
    ASSERT_NE(scroll, nullptr);
    QWidget* content = scroll->widget();
    QWidget* bar = test::Control<QWidget>(window.get(), "pnl_top");
    QWidget* legend = test::Control<QWidget>(window.get(), "pnl1");
    const QSize legendSize = legend->size();
    const struct
    {
        const char* name;
        int width;
    } cases[] = {
        {"designed", ChartWindow::kDesignedWidth},
        {"widened", ChartWindow::kDesignedWidth + 150},
        {"narrowed back", ChartWindow::kDesignedWidth},
    };
    for (const auto& c : cases) {
        window->resize(c.width, ChartWindow::kDesignedHeight);
        QCoreApplication::processEvents();
        const int visible = scroll->viewport()->width();
        EXPECT_GT(visible, c.width - 40) << c.name;
        // At each width the content, the top bar and both sections take exactly the visible width,
        // and the legend's right edge meets it.
        EXPECT_EQ(content->width(), visible) << c.name;
        EXPECT_EQ(bar->geometry(), QRect(0, 0, visible, ChartWindow::kTopBarHeight)) << c.name;
        EXPECT_EQ(legend->geometry(), QRect(QPoint(visible - legendSize.width(), 0), legendSize)) << c.name;
        for (ChartSection* section : {fifteen(), day()}) {
            EXPECT_EQ(section->width(), visible) << c.name;
            // The frames of the groups close inside the visible part, around the tables.
            for (QObject* child : section->children()) {
                auto* group = qobject_cast<QWidget*>(child);
                if (!group || group->isHidden())
                    continue;
                EXPECT_LE(group->geometry().right(), visible - 1)
                    << c.name << " " << group->objectName().toStdString();
            }
            const QRect table(section->mainTable()->mapTo(section, QPoint()), section->mainTable()->size());
            EXPECT_LT(table.right(), visible - 1) << c.name;
        }
        // Everything else stays where it was designed.
        EXPECT_EQ(fifteen()->pos(), QPoint(0, 41)) << c.name;
        // 442 is the fifteen-minute section's height with its tables shown.
        EXPECT_EQ(day()->pos(), QPoint(0, 41 + 442)) << c.name;
        EXPECT_EQ(DatePicker(window.get())->geometry(), QRect(19, 7, 113, 27)) << c.name;
        EXPECT_EQ(QueryButton(window.get())->geometry(), QRect(142, 4, 83, 34)) << c.name;
        EXPECT_EQ(fifteen()->image()->geometry(), QRect(12, 14, engine::kChartWidth, engine::kChartHeight))
            << c.name;
        EXPECT_EQ(fifteen()->hoverText()->x(), 988) << c.name;
        EXPECT_EQ(fifteen()->mainTable()->size(), QSize(1050, 71)) << c.name;
    }
    // Narrowing back leaves the window at its designed size.
    EXPECT_EQ(window->size(), QSize(ChartWindow::kDesignedWidth, ChartWindow::kDesignedHeight));
}

TEST_F(ChartWindowTest, HoverLineRunsAcrossTheWholeChart)
{
    window->show();
    for (ChartSection* section : {fifteen(), day()}) {
        section->hoverAt(500, 100);
        QLabel* line = section->hoverLine();
        ASSERT_TRUE(line->isVisible());
        // 1010 wide and 4 high, starting at the image's left edge, one row above the pointer at y
        // 100.
        EXPECT_EQ(line->geometry(), QRect(ChartSection::kImageLeft, ChartSection::kImageTop + 99, 1010, 4));
        // Transparent for the mouse, so clicks and hovering reach the chart beneath the line.
        EXPECT_TRUE(line->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Looked at in logical pixels, whatever the screen's density.
        QImage picture = line->grab().toImage();
        picture.setDevicePixelRatio(1);
        picture = picture.scaled(line->size());
        ASSERT_EQ(picture.width(), 1010);
        // Dark pixels at both ends and in the middle show that the line spans the whole width. The
        // dash check that follows allows fewer than 1010 × 4 / 2 = 2020 dark pixels.
        EXPECT_GT(DarkPixels(picture, 0, 20), 3) << section->objectName().toStdString();
        EXPECT_GT(DarkPixels(picture, 990, 1010), 3) << section->objectName().toStdString();
        EXPECT_GT(DarkPixels(picture, 500, 520), 3) << section->objectName().toStdString();
        // Dashes, not a solid bar: the chart shows between them.
        EXPECT_LT(DarkPixels(picture, 0, 1010), 1010 * 4 / 2) << section->objectName().toStdString();
    }
}

TEST(ChartWindowOpener, OpenFindsOrCreatesAndSetsTheDate)
{
    // Friday 22:00 is past the evening cut-over, yet a window opened without a date mode keeps
    // Friday.
    test::FakeClock clock(QDateTime(kFriday, QTime(22, 0)));
    test::MessageRecorder boxes;
    test::FakeTransport transport;
    transport.answer(RequestCode::TwentyThreeDayChart, ChartReplyBody(RequestCode::TwentyThreeDayChart));
    transport.answer(RequestCode::FifteenMinuteChart, ChartReplyBody(RequestCode::FifteenMinuteChart));
    settings::AlertSettings alerts;
    session::Session session(transport, alerts);
    QMdiArea frame;
    frame.resize(1284, 981);

    ChartWindow* glass = OpenChartWindow(&frame, session, "玻璃", "qh_boli");
    ASSERT_NE(glass, nullptr);
    // The variety's name followed by the caption suffix of the ChartTexts test.
    EXPECT_EQ(glass->windowTitle(), "玻璃主连 (统计由Orvandel http://www.orvandel.net-提供)");
    EXPECT_EQ(glass->varietyCode(), "qh_boli");
    EXPECT_EQ(glass->size(), QSize(1086, 800));
    EXPECT_EQ(glass->date(), kFriday);
    // Opening without a date mode queries nothing.
    EXPECT_TRUE(transport.envelopes.isEmpty());

    // A signal at 21:30 on Friday belongs to Monday's trading day.
    ChartWindow* soda = OpenChartWindow(&frame, session, "纯碱", "qh_chunjian",
                                        features::ChartDateMode::signal(kFriday, "21:30"));
    test::AwaitReplies(transport);
    EXPECT_EQ(soda->date(), kMonday);
    EXPECT_EQ(transport.codes(), kBothCharts);
    EXPECT_EQ(transport.envelopes.last().value(field::date), "2026-12-14");
    EXPECT_EQ(transport.envelopes.last().value(field::variety), "qh_chunjian");

    // An open window comes forward untouched: no query, its date kept.
    glass->setDate(kThursday);
    EXPECT_EQ(OpenChartWindow(&frame, session, "玻璃", "qh_boli",
                              features::ChartDateMode::signal(kFriday, "21:30")),
              glass);
    EXPECT_EQ(frame.activeSubWindow(), glass);
    EXPECT_EQ(glass->date(), kThursday);
    EXPECT_EQ(transport.envelopes.size(), 2);
    EXPECT_EQ(FindChartWindow(&frame, "qh_boli"), glass);
    EXPECT_EQ(FindChartWindow(&frame, "qh_tiekuangshi"), nullptr);
    // The variety is told by its code: neither part of a code nor a text of the caption finds it.
    EXPECT_EQ(FindChartWindow(&frame, "qh_bo"), nullptr);
    EXPECT_EQ(FindChartWindow(&frame, "玻璃"), nullptr);
    ChartWindow* other = OpenChartWindow(&frame, session, "主连", "qh_zhulian");
    EXPECT_NE(other, glass);
    EXPECT_EQ(other->varietyCode(), "qh_zhulian");
    // Closed, and its deferred deletion run, so later lookups no longer see it.
    other->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A given date is used as it is, weekend or not.
    ChartWindow* iron = OpenChartWindow(&frame, session, "铁矿石", "qh_tiekuangshi",
                                        features::ChartDateMode::given(kSaturday));
    // A given date is queried at once, so the Saturday meets the weekend refusal.
    EXPECT_EQ(iron->date(), kSaturday);
    EXPECT_EQ(boxes.texts(), QStringList{"不要选择周末！"});

    const struct
    {
        const char* time;
        QDate expected;
    } signals_[] = {{"20:59", kThursday}, {"21:00", kFriday}};
    for (const auto& c : signals_) {
        ChartWindow* w = OpenChartWindow(&frame, session, "甲醇", "qh_jiachun",
                                         features::ChartDateMode::signal(kThursday, c.time));
        EXPECT_EQ(w->date(), c.expected) << c.time;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once deleted, a closed window is not found, so each row opens a new one.
        EXPECT_EQ(FindChartWindow(&frame, "qh_jiachun"), nullptr);
    }
}

namespace {

// A chart result whose display list fills a box on each picture.
engine::ChartResult PicturedResult()
{
    // The box covers 10 to 20 on both axes in opaque red, ARGB 0xffff0000. The first copy goes on
    // the default canvas, which the chart image shows, and the second on the volume canvas.
    engine::ChartResult result;
    engine::Primitive box;
    box.kind = engine::Primitive::Kind::Fill;
    box.x1 = 10;
    box.y1 = 10;
    box.x2 = 20;
    box.y2 = 20;
    box.brush = 0xffff0000;
    result.displayList.push_back(box);
    box.canvas = engine::Canvas::Volume;
    result.displayList.push_back(box);
    return result;
}

// A picture painted at the label's ratio, shown at the label's logical size.
void ExpectPaintedForScreen(const QLabel* label, QSize logical)
{
    // A picture painted for the screen has the label's ratio and a pixel size equal to the logical
    // size times that ratio, rounded up, so that dividing by the ratio gives the logical size
    // back.
    const qreal ratio = label->devicePixelRatioF();
    const QPixmap pixmap = label->pixmap();
    ASSERT_FALSE(pixmap.isNull()) << label->objectName().toStdString();
    EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
    EXPECT_EQ(pixmap.size(), QSize(static_cast<int>(std::ceil(logical.width() * ratio)),
                                   static_cast<int>(std::ceil(logical.height() * ratio))));
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), logical);
}

} // namespace

TEST(ChartSectionPictures, PaintedAtTheScreensPixelRatio)
{
    // A section on its own, with no window around it.
    ChartSection section(engine::ChartKind::FifteenMinute, nullptr);
    section.apply(PicturedResult());
    ExpectPaintedForScreen(section.image(), QSize(engine::kChartWidth, engine::kChartHeight));
    ExpectPaintedForScreen(section.volumeImage(), QSize(engine::kVolumeWidth, engine::kVolumeHeight));
}

TEST(ChartSectionPictures, PaintedAgainForAScreenOfAnotherRatio)
{
    // Pictures shown at a ratio that is not the screen's, as after a move to another screen.
    ChartSection section(engine::ChartKind::FifteenMinute, nullptr);
    section.apply(PicturedResult());
    const auto stale = [](QLabel* label) {
        // Three times the pixels at three times the ratio: the same logical size, but not the
        // screen's ratio.
        QPixmap pixmap(label->pixmap().size() * 3);
        pixmap.setDevicePixelRatio(label->devicePixelRatioF() * 3);
        label->setPixmap(pixmap);
    };
    stale(section.image());
    stale(section.volumeImage());
    QEvent moved(QEvent::ScreenChangeInternal);
    // A screen change makes the section paint its pictures again from the last result.
    QCoreApplication::sendEvent(&section, &moved);
    ExpectPaintedForScreen(section.image(), QSize(engine::kChartWidth, engine::kChartHeight));
    ExpectPaintedForScreen(section.volumeImage(), QSize(engine::kVolumeWidth, engine::kVolumeHeight));
    // The red box from PicturedResult is found at its centre, 15 logical pixels in on each axis.
    EXPECT_EQ(section.image()->pixmap().toImage().pixel(15 * section.image()->devicePixelRatioF(),
                                                        15 * section.image()->devicePixelRatioF()) &
                  0xffffff,
              0xff0000u);

    // A picture the batch query removed stays removed.
    section.clearForBatch();
    stale(section.volumeImage());
    QCoreApplication::sendEvent(&section, &moved);
    // After clearForBatch the chart picture stays empty through a screen change, while the volume
    // picture is painted again.
    EXPECT_TRUE(section.image()->pixmap().isNull());
    ExpectPaintedForScreen(section.volumeImage(), QSize(engine::kVolumeWidth, engine::kVolumeHeight));
}

// While a query waits for its replies the window goes on, but nothing in it starts a second
// request. Each row tries one way in a fresh window; then the replies come and the query ends
// as it always does.
TEST_F(ChartWindowTest, NothingStartsASecondRequestWhileOneWaits)
{
    const struct Case
    {
        const char* name;
        // Each act runs while the first query's day reply is held.
        std::function<void(ChartWindow*)> act;
    } cases[] = {
        {"查询 again once the cool-down is over",
         [](ChartWindow* w) {
             for (int tick = 1; tick <= 6; ++tick)
                 w->feed().stepCooldown();
             // The cool-down ends while the reply waits: the button is enabled, yet its click
             // posts nothing.
             ASSERT_TRUE(QueryButton(w)->isEnabled());
             QueryButton(w)->click();
         }},
        {"Enter once the cool-down is over",
         [](ChartWindow* w) {
             for (int tick = 1; tick <= 6; ++tick)
                 w->feed().stepCooldown();
             QTest::keyClick(DatePicker(w), Qt::Key_Return);
         }},
        {"auto refresh counting down to zero",
         [](ChartWindow* w) {
             AutoRefreshBox(w)->click();
             for (int tick = 0; tick < 9; ++tick)
                 w->feed().stepAutoRefresh();
             EXPECT_EQ(Label(w, "lbl_time")->text(), "0S");
             AutoRefreshBox(w)->click();
         }},
        {"the batch", [](ChartWindow* w) { test::Control<QPushButton>(w, "btn_querybs")->click(); }},
    };
    clock.set(QDateTime(kThursday, QTime(14, 0))); // trading hours: auto refresh counts
    answerBoth();
    for (const Case& c : cases) {
        // A fresh window for each row on the fixture's session, destroyed when the row ends.
        ChartWindow w(session);
        w.setVariety("纯碱", "qh_chunjian");
        w.show();
        transport.envelopes.clear();
        // With replies held, the click posts only the day chart request and then waits.
        transport.holdReplies();
        QueryButton(&w)->click();
        ASSERT_EQ(transport.codes(), kDayChartOnly) << c.name;
        EXPECT_EQ(w.cursor().shape(), Qt::BusyCursor) << c.name;

        c.act(&w);
        EXPECT_EQ(transport.codes(), kDayChartOnly) << c.name;

        transport.releaseReplies();
        test::AwaitReplies(transport);
        // Releasing lets the day reply through, and the query then asks for the fifteen-minute
        // chart: two codes and no more.
        EXPECT_EQ(transport.codes(), kBothCharts) << c.name;
        EXPECT_NE(w.cursor().shape(), Qt::BusyCursor) << c.name;
        // The standard replies give the summary 50, as in the query test.
        EXPECT_EQ(Label(&w, "lbl_jiaoyihint")->text(), "当日多空值：50") << c.name;
        EXPECT_TRUE(boxes.entries.isEmpty()) << c.name;
    }
}

// The busy cursor is over the waiting window only: the rest of the program keeps its own.
TEST_F(ChartWindowTest, BusyCursorOverTheWaitingWindowOnly)
{
    answerBoth();
    QMdiArea frame;
    ChartWindow* other = OpenChartWindow(&frame, session, "玻璃", "qh_boli");
    window->show();
    transport.holdReplies();
    window->query();
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
    // There is no application-wide override cursor; the busy shape is set on the waiting window
    // alone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(other->cursor().shape(), Qt::BusyCursor);

    transport.releaseReplies();
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor) << "the fifteen-minute chart is still on its way";
    test::AwaitReplies(transport);
    EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);
}

// Closing a window whose request waits abandons the request: its reply, whenever it comes, is
// dropped. No message, no next request, no end of the program, and nothing of the window is
// touched (the sanitizers would catch a write to it).
TEST_F(ChartWindowTest, ClosingTheWindowWhileItWaitsDropsTheReply)
{
    const struct Case
    {
        const char* name;
        QByteArray dayReply; // empty: no answer at all
    } cases[] = {
        {"the day chart, which would ask for the fifteen-minute one",
         ChartReplyBody(RequestCode::TwentyThreeDayChart)},
        {"no answer, which would say so", {}},
        {"the account in use elsewhere, which would end the program",
         ChartReplyBody(RequestCode::TwentyThreeDayChart, 3)},
    };
    answerBoth();
    QMdiArea frame;
    // The window's deletion comes from the event loop: the reply may be handed over before it.
    for (const bool deletedFirst : {true, false}) {
        for (const Case& c : cases) {
            const std::string name = (deletedFirst ? "deleted, " : "deletion queued, ") + std::string(c.name);
            if (c.dayReply.isEmpty())
                transport.silence(RequestCode::TwentyThreeDayChart);
            else
                transport.answer(RequestCode::TwentyThreeDayChart, c.dayReply);
            transport.envelopes.clear();
            // QPointer turns null once the window is deleted, so the checks below can tell whether
            // the window still exists.
            QPointer<ChartWindow> w = OpenChartWindow(&frame, session, "玻璃", "qh_boli");
            transport.holdReplies();
            w->query();
            w->close();
            if (deletedFirst) {
                // Runs the queued deletion now, before the reply is released.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_TRUE(w.isNull()) << name;
            }

            transport.releaseReplies();
            test::AwaitReplies(transport);
            // Only the day chart request: the reply of a closed window does not lead to the
            // fifteen-minute one.
            EXPECT_EQ(transport.codes(), kDayChartOnly) << name;
            EXPECT_TRUE(boxes.entries.isEmpty()) << name;
            EXPECT_TRUE(exits.codes.empty()) << name;
            if (!w.isNull()) {
                EXPECT_NE(w->cursor().shape(), Qt::BusyCursor) << name;
            }
            // Deletes the window if it is still there; deleting a null pointer does nothing.
            delete w.data();
        }
    }
}

// The clock goes on while the reply waits; when it comes late with the account in use elsewhere,
// the program still ends at once.
TEST_F(ChartWindowTest, AccountInUseElsewhereEndsTheProgramWhenTheReplyComesLate)
{
    transport.answer(RequestCode::TwentyThreeDayChart, ChartReplyBody(RequestCode::TwentyThreeDayChart, 3));
    transport.holdReplies();
    window->query();
    clock.set(QDateTime(kThursday, QTime(14, 25)));
    // Time moves and the cool-down steps while the reply waits.
    window.get()->showClock();
    window.get()->feed().stepCooldown();
    EXPECT_EQ(Label(window.get(), "lbl_currtime")->text(), "14:25");
    EXPECT_EQ(QueryButton(window.get())->text(), "查询(5)");
    EXPECT_TRUE(revocations.texts.isEmpty());

    transport.releaseReplies();
    // releaseReplies hands the held reply over at once, so the revocation is recorded without
    // AwaitReplies.
    EXPECT_EQ(revocations.texts, QStringList{"账号已在其它地点登陆,请退出"});
    // The window reports the revocation but ends nothing itself.
    EXPECT_TRUE(exits.codes.empty());
}
