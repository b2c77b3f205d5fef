#include "chart/ChartWindows.h"
#include "chart/ChartWindow.h"
#include "platform/Clock.h"
#include "testing/FakeClock.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "platform/ProcessExit.h"
#include "testing/ExitRecorder.h"
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "session/SessionState.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

using namespace orvandel;
using namespace orvandel::chart;
using orvandel::test::ScriptedHttpServer;

namespace {

const QDate kThursday(2026, 12, 10);
const QDate kFriday(2026, 12, 11);
const QDate kSaturday(2026, 12, 12);
const QDate kMonday(2026, 12, 14);

// Every slot the same record: main 10,2,5,1 (net 4), retail 3,3,4,4 (net 0).
QByteArray ChartReplyBody(int f, int zt = 0)
{
    QJsonObject reply{{"zt", zt}};
    if (zt == 0) {
        QJsonObject d, k;
        for (int i = 1; i <= 23; ++i) {
            const QString key = QStringLiteral("t%1").arg(i);
            d[key] = f == 6 ? QStringLiteral("10,2,5,1,3,3,4,4,12-%1").arg(i, 2, 10, QLatin1Char('0'))
                            : QStringLiteral("10,2,5,1,3,3,4,4");
            k[key] = QStringLiteral("%1,%2,%3,%4").arg(1500 + i).arg(1502 + i).arg(1506 + i).arg(1497 + i);
        }
        reply["d"] = d;
        reply["k"] = k;
        reply["b"] = "1490,1495,1500";
        if (f == 4) {
            reply["div"] = "20,3";
            reply["s"] = "summary";
        }
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A data service whose answers the test sets per request code. A code without an answer
// closes the connection without a word (the client reads an empty reply).
class ScriptedChartService {
public:
    ScriptedChartService()
        : server_([this](const ScriptedHttpServer::Request& request, ScriptedHttpServer::Responder& out) {
              const QJsonObject envelope = decode(request.body);
              std::lock_guard lock(mutex_);
              const auto found = replies_.find(envelope.value("f").toInt());
              if (found != replies_.end())
                  out.send(ScriptedHttpServer::reply(200, found->second));
          }),
          host_("ORVANDEL_SERVICE_HOST", "127.0.0.1"), port_("ORVANDEL_SERVICE_PORT", QByteArray::number(server_.port()))
    {
    }

    void answer(int f, const QByteArray& body)
    {
        std::lock_guard lock(mutex_);
        replies_[f] = body;
    }
    void silence(int f)
    {
        std::lock_guard lock(mutex_);
        replies_.erase(f);
    }

    QList<QJsonObject> envelopes() const
    {
        QList<QJsonObject> out;
        for (const auto& request : server_.requests())
            out << decode(request.body);
        return out;
    }
    QList<int> codes() const
    {
        QList<int> out;
        for (const QJsonObject& e : envelopes())
            out << e.value("f").toInt();
        return out;
    }

private:
    static QJsonObject decode(const QByteArray& body)
    {
        const QString json = protocol::FromGbk(protocol::DecodeFormValue(body.mid(body.indexOf('=') + 1)));
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }

    mutable std::mutex mutex_;
    std::map<int, QByteArray> replies_;
    ScriptedHttpServer server_;
    test::ScopedEnv host_;
    test::ScopedEnv port_;
};

struct ChartWindowTest : ::testing::Test {
    ChartWindowTest() : clock(QDateTime(kThursday, QTime(14, 20)))
    {
        session::SessionState.account = "13912345678";
        window = std::make_unique<ChartWindow>();
        window->VarietyName = "纯碱";
        window->VarietyCode = "qh_chunjian";
    }
    ~ChartWindowTest() override { session::ResetSessionState(); }

    void answerBoth()
    {
        service.answer(6, ChartReplyBody(6));
        service.answer(4, ChartReplyBody(4));
    }

    test::FakeClock clock;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;
    ScriptedChartService service;
    std::unique_ptr<ChartWindow> window;
};

} // namespace

TEST_F(ChartWindowTest, StartsOnTodayWithTheClockAndNoCells)
{
    EXPECT_EQ(window->dtp1->date(), kThursday);
    EXPECT_EQ(window->lbl_currtime->text(), "12:00");
    window->tmr_currtimeTimer();
    EXPECT_EQ(window->lbl_currtime->text(), "14:20");
    EXPECT_FALSE(window->section15()->mainTable()->hasCells());
    EXPECT_TRUE(window->btn_qry->isDefault());
    EXPECT_TRUE(window->tmr_currtime->isActive());
    EXPECT_FALSE(window->tmr_auto->isActive());
}

TEST_F(ChartWindowTest, WeekendDateIsRefusedWithoutARequest)
{
    answerBoth();
    window->dtp1->setDate(kSaturday);
    window->btn_qry->click();
    EXPECT_EQ(boxes.texts(), QStringList{"不要选择周末！"});
    EXPECT_TRUE(service.envelopes().isEmpty());
    EXPECT_TRUE(window->btn_qry->isEnabled());
    EXPECT_FALSE(window->tmr_btn_jg->isActive());
}

TEST_F(ChartWindowTest, QueryFillsBothSectionsAndTheSummary)
{
    answerBoth();
    window->btn_qry->click();
    EXPECT_EQ(service.codes(), (QList<int>{6, 4}));
    EXPECT_TRUE(boxes.entries.isEmpty());

    ChartSection* day = window->section23();
    ChartSection* fifteen = window->section15();
    EXPECT_FALSE(day->image()->pixmap().isNull());
    EXPECT_FALSE(fifteen->volumeImage()->pixmap().isNull());
    EXPECT_EQ(day->mainTable()->cellText(0, 1), "10");
    EXPECT_EQ(day->mainTable()->cellText(4, 24), "92"); // 23 slots of net 4
    EXPECT_EQ(day->retailTable()->cellText(4, 24), "0");
    EXPECT_EQ(day->mainTable()->slotCaption(1), "12-01");
    EXPECT_EQ(day->slotLabel(23)->text(), "12-23");
    EXPECT_EQ(fifteen->mainTable()->slotCaption(1), "21:15");
    EXPECT_EQ(fifteen->state().kind, 1);
    EXPECT_EQ(day->state().kind, 2);
    EXPECT_EQ(fifteen->state().base, 1501);

    // The 多开 cell holds the column maximum: red; the others plain; retail never reaches 10.
    EXPECT_EQ(fifteen->mainTable()->cellColour(0, 5), QColor(255, 19, 19));
    EXPECT_EQ(fifteen->mainTable()->cellColour(2, 5), QColor(1, 0, 0));
    EXPECT_EQ(fifteen->retailTable()->cellColour(0, 5), QColor(1, 0, 0));
    EXPECT_EQ(fifteen->mainTable()->cellColour(4, 24), QColor(1, 0, 0));

    // Summary: totals 230, 46, 115, 23 and nets 92 / 0: below 1600 the value is 50.
    EXPECT_EQ(window->lbl_jiaoyihint->text(), "当日多空值：50");
    EXPECT_EQ(window->lbl_pingzhonghint->text(), QString("相对开盘涨跌幅：%1%").arg(fifteen->state().change));
    EXPECT_TRUE(fifteen->volumeImage()->toolTip().startsWith("15分钟最大量是昨日均量的"));
    EXPECT_EQ(window->lbl_pingzhonghint->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(ChartWindowTest, EnvelopesCarryTheRightMembers)
{
    answerBoth();
    window->dtp1->setDate(kFriday);
    window->btn_qry->click();
    const QList<QJsonObject> sent = service.envelopes();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("f").toInt(), 6);
    EXPECT_FALSE(sent[0].contains("date"));
    EXPECT_EQ(sent[0].value("tname").toString(), "qh_chunjian");
    EXPECT_EQ(sent[0].value("phone").toString(), "13912345678");
    EXPECT_EQ(sent[0].value("mtime").toString(), "2026-12-10 14:20:00");
    EXPECT_EQ(sent[0].value("sn").toString().size(), 8);
    EXPECT_EQ(sent[1].value("f").toInt(), 4);
    EXPECT_EQ(sent[1].value("date").toString(), "2026-12-11");
}

TEST_F(ChartWindowTest, EnterInThePickerQueries)
{
    answerBoth();
    window->show();
    QTest::keyClick(window->dtp1, Qt::Key_Return);
    EXPECT_EQ(service.codes(), (QList<int>{6, 4}));
    // While the button rests, Enter does nothing.
    QTest::keyClick(window->dtp1, Qt::Key_Return);
    EXPECT_EQ(service.codes().size(), 2);
}

TEST_F(ChartWindowTest, CoolDownCountsFiveToOneAndEnablesOnTheSixthTick)
{
    answerBoth();
    window->btn_qry->click();
    EXPECT_FALSE(window->btn_qry->isEnabled());
    EXPECT_TRUE(window->tmr_btn_jg->isActive());
    QStringList captions;
    for (int tick = 1; tick <= 6; ++tick) {
        window->tmr_btn_jgTimer();
        captions << window->btn_qry->text();
        EXPECT_EQ(window->btn_qry->isEnabled(), tick == 6) << tick;
    }
    EXPECT_EQ(captions, (QStringList{"查询(5)", "查询(4)", "查询(3)", "查询(2)", "查询(1)", "查询"}));
    EXPECT_FALSE(window->tmr_btn_jg->isActive());
}

TEST_F(ChartWindowTest, FailuresOfTheDayChartSkipTheSlotChart)
{
    struct Case {
        const char* name;
        bool quiet;
        QByteArray dayReply; // empty: no answer at all
        QStringList messages;
    } cases[] = {
        {"no data, loud", false, ChartReplyBody(6, 5), {"无该日期的数据"}},
        {"no data, quiet", true, ChartReplyBody(6, 5), {}},
        {"lost connection, loud", false, {}, {"网络可能异常"}},
        {"lost connection, quiet", true, {}, {}},
        {"unknown status", false, ChartReplyBody(6, 7), {}},
        {"not json", false, "<html>", {}},
    };
    for (const Case& c : cases) {
        ScriptedChartService local;
        if (!c.dayReply.isEmpty())
            local.answer(6, c.dayReply);
        local.answer(4, ChartReplyBody(4));
        boxes.clear();
        auto w = std::make_unique<ChartWindow>();
        w->VarietyCode = "qh_boli";
        w->AutoRefresh = c.quiet;
        w->lbl_jiaoyihint->setText("before");
        w->btn_qryClick();
        EXPECT_EQ(local.codes(), QList<int>{6}) << c.name;
        EXPECT_EQ(boxes.texts(), c.messages) << c.name;
        EXPECT_EQ(w->lbl_jiaoyihint->text(), "before") << c.name;
        EXPECT_TRUE(w->section23()->image()->pixmap().isNull()) << c.name;
        EXPECT_EQ(w->section23()->mainTable()->cellText(0, 1), "") << c.name; // first reset: empty cells
        EXPECT_TRUE(exits.codes.empty());
    }
}

TEST_F(ChartWindowTest, FailedSlotChartStillWritesTheSummaryFromResetCells)
{
    service.answer(6, ChartReplyBody(6));
    service.answer(4, ChartReplyBody(4, 5));
    window->btn_qryClick(); // first query: cells empty
    window->btn_qryClick(); // second query: cells "0"
    EXPECT_EQ(boxes.texts(), (QStringList{"无该日期的数据", "无该日期的数据"}));
    EXPECT_EQ(window->section15()->mainTable()->cellText(0, 1), "0");
    EXPECT_EQ(window->lbl_jiaoyihint->text(), "当日多空值：50");
    EXPECT_TRUE(window->section15()->image()->pixmap().isNull());
    EXPECT_FALSE(window->section23()->image()->pixmap().isNull());
}

TEST_F(ChartWindowTest, LoggedElsewhereEndsTheProgramWithEachRequestsText)
{
    service.answer(6, ChartReplyBody(6, 3));
    window->btn_qryClick();
    EXPECT_EQ(boxes.texts(), QStringList{"账号已在其它地点登陆,请退出"});
    EXPECT_EQ(exits.codes, std::vector<int>{0});
    EXPECT_EQ(service.codes(), QList<int>{6});

    boxes.clear();
    exits.codes.clear();
    window->AutoRefresh = true; // the message shows even while refreshing quietly
    service.answer(6, ChartReplyBody(6));
    service.answer(4, ChartReplyBody(4, 3));
    window->btn_qryClick();
    EXPECT_EQ(boxes.texts(), QStringList{"账号已在其它地点登陆,可重新登陆!"});
    EXPECT_EQ(exits.codes, std::vector<int>{0});
}

TEST_F(ChartWindowTest, UnreadableDayChartStillCountsAsSuccess)
{
    service.answer(6, R"({"zt":0,"d":"not an object"})");
    service.answer(4, ChartReplyBody(4));
    window->btn_qryClick();
    EXPECT_EQ(service.codes(), (QList<int>{6, 4}));
    EXPECT_TRUE(window->section23()->image()->pixmap().isNull());
    EXPECT_FALSE(window->section15()->image()->pixmap().isNull());
}

TEST_F(ChartWindowTest, AutoRefreshCountsDownInsideTradingHoursOnly)
{
    answerBoth();
    window->chk_refresh->click();
    EXPECT_TRUE(window->AutoRefresh);
    EXPECT_TRUE(window->tmr_auto->isActive());
    EXPECT_TRUE(window->lbl_time->isVisibleTo(window.get()));

    clock.set(QDateTime(kThursday, QTime(12, 0))); // the midday break
    for (int tick = 0; tick < 12; ++tick)
        window->tmr_autoTimer();
    EXPECT_EQ(window->lbl_time->text(), "8S");
    EXPECT_TRUE(service.envelopes().isEmpty());

    clock.set(QDateTime(kThursday, QTime(14, 0)));
    QStringList labels;
    for (int tick = 0; tick < 9; ++tick) {
        window->tmr_autoTimer();
        labels << window->lbl_time->text();
    }
    EXPECT_EQ(labels, (QStringList{"8S", "7S", "6S", "5S", "4S", "3S", "2S", "1S", "0S"}));
    EXPECT_EQ(service.codes(), (QList<int>{6, 4}));
    EXPECT_TRUE(boxes.entries.isEmpty());

    window->chk_refresh->click();
    EXPECT_FALSE(window->AutoRefresh);
    EXPECT_FALSE(window->tmr_auto->isActive());
    EXPECT_FALSE(window->lbl_time->isVisibleTo(window.get()));
}

TEST_F(ChartWindowTest, TickingAutoRefreshSetsTheDateByTheEveningCutOver)
{
    struct Case {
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
        window->dtp1->setDate(QDate(2026, 1, 5));
        window->chk_refresh->click();
        EXPECT_EQ(window->dtp1->date(), c.expected) << c.now.toString().toStdString();
    }
}

TEST_F(ChartWindowTest, HidingTheTables)
{
    window->chk_hidetable->click();
    EXPECT_EQ(window->section15()->height(), 280);
    EXPECT_EQ(window->section23()->height(), 280);
    EXPECT_EQ(window->height(), 640);
    EXPECT_EQ(window->scroller()->widget()->height(), 41 + 280 + 280);
    EXPECT_FALSE(window->section15()->mainTable()->isVisibleTo(window.get()));
    window->chk_hidetable->click();
    EXPECT_EQ(window->section15()->height(), 442);
    EXPECT_EQ(window->height(), 760);
    EXPECT_EQ(window->scroller()->widget()->height(), 925);
    EXPECT_TRUE(window->section15()->retailTable()->isVisibleTo(window.get()));
}

TEST_F(ChartWindowTest, HoverReadoutBeforeAndAfterAQuery)
{
    window->show();
    ChartSection* section = window->section15();
    section->hoverAt(500, 100);
    EXPECT_TRUE(section->hoverLine()->isVisible());
    EXPECT_EQ(section->hoverText()->text(), ""); // nothing drawn yet: no price to show
    section->hoverAt(10, 100);
    EXPECT_FALSE(section->hoverLine()->isVisible());
    EXPECT_FALSE(section->hoverText()->isVisible());

    answerBoth();
    window->btn_qryClick();
    EXPECT_FALSE(section->hoverLine()->isVisible()); // a query hides the readout
    section->hoverAt(500, 100);
    EXPECT_EQ(section->hoverText()->text(), QString("%1\n0%").arg(section->state().base));
    EXPECT_EQ(section->hoverText()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(section->hoverLine()->y(), ChartSection::kImageTop + 99);
}

TEST_F(ChartWindowTest, CopyDataAppendsALine)
{
    window->CopyDataReceived(QByteArray("B 1503\0junk", 11));
    window->CopyDataReceived(protocol::ToGbk("纯碱 S"));
    EXPECT_EQ(window->mmo_bs->toPlainText(), "B 1503\n纯碱 S");
}

TEST_F(ChartWindowTest, BatchQueryWalksTheWeekdaysUpToToday)
{
    service.answer(4, ChartReplyBody(4));
    clock.set(QDateTime(kMonday, QTime(16, 0)));
    window->dtp1->setDate(kThursday);
    window->btn_querybsClick();
    QStringList dates;
    for (const QJsonObject& e : service.envelopes())
        dates << e.value("date").toString();
    EXPECT_EQ(dates, (QStringList{"2026-12-10", "2026-12-11", "2026-12-14"}));
}

TEST_F(ChartWindowTest, WheelScrollsTheWindow)
{
    window->resize(1086, 400);
    window->show();
    QScrollBar* bar = window->scroller()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 240);
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window->section15()->mainTable()->viewport(), &down);
    EXPECT_EQ(bar->value(), 120);
    QCoreApplication::sendEvent(window->scroller()->viewport(), &down);
    EXPECT_EQ(bar->value(), 240);
}

TEST(ChartWindows, OpenFindsOrCreatesAndSetsTheDate)
{
    test::FakeClock clock(QDateTime(kFriday, QTime(22, 0)));
    test::MessageRecorder boxes;
    ScriptedChartService service;
    service.answer(6, ChartReplyBody(6));
    service.answer(4, ChartReplyBody(4));
    QMdiArea frame;
    frame.resize(1284, 981);

    ChartWindow* glass = OpenChartWindow(&frame, "玻璃", "qh_boli");
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->windowTitle(), "玻璃主连 (统计由Orvandel http://www.orvandel.net-提供)");
    EXPECT_EQ(glass->size(), QSize(1086, 800));
    EXPECT_EQ(glass->dtp1->date(), kFriday);
    EXPECT_TRUE(service.envelopes().isEmpty());

    // A signal at 21:30 on Friday belongs to Monday's trading day.
    ChartWindow* soda = OpenChartWindow(&frame, "纯碱", "qh_chunjian", ChartDateMode::signal(kFriday, "21:30"));
    EXPECT_EQ(soda->dtp1->date(), kMonday);
    EXPECT_EQ(service.codes(), (QList<int>{6, 4}));
    EXPECT_EQ(service.envelopes().last().value("date").toString(), "2026-12-14");

    // An open window comes forward untouched: no query, its date kept.
    glass->dtp1->setDate(kThursday);
    EXPECT_EQ(OpenChartWindow(&frame, "玻璃", "qh_boli", ChartDateMode::signal(kFriday, "21:30")), glass);
    EXPECT_EQ(frame.activeSubWindow(), glass);
    EXPECT_EQ(glass->dtp1->date(), kThursday);
    EXPECT_EQ(service.envelopes().size(), 2);
    EXPECT_EQ(FindChartWindow(&frame, "玻璃"), glass);
    EXPECT_EQ(FindChartWindow(&frame, "铁矿石"), nullptr);

    // A given date is used as it is, weekend or not.
    ChartWindow* iron = OpenChartWindow(&frame, "铁矿石", "qh_tiekuangshi", ChartDateMode::given(kSaturday));
    EXPECT_EQ(iron->dtp1->date(), kSaturday);
    EXPECT_EQ(boxes.texts(), QStringList{"不要选择周末！"});

    const struct {
        const char* time;
        QDate expected;
    } signals_[] = {{"20:59", kThursday}, {"21:00", kFriday}};
    for (const auto& c : signals_) {
        ChartWindow* w = OpenChartWindow(&frame, "甲醇", "qh_jiachun", ChartDateMode::signal(kThursday, c.time));
        EXPECT_EQ(w->dtp1->date(), c.expected) << c.time;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FindChartWindow(&frame, "甲醇"), nullptr);
    }
}
