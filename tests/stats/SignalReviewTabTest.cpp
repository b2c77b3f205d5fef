// The signal review tab of the statistics window, its service scripted in memory: a day with
// signals of two varieties whose fifteen-minute charts give known moves.
#include "stats/StatisticsWindow.h"

#include "ChartsOpenedAsTheAppDoes.h"
#include "StatisticsEnvironment.h"
#include "chart/ChartWindow.h"
#include "session/FreshnessLabel.h"
#include "testing/AwaitReplies.h"
#include "testing/Controls.h"

#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace orvandel;
using namespace orvandel::stats;
using orvandel::protocol::RequestCode;
using orvandel::test::Control;

namespace {

// The fake clock stands at 16:00 on the reviewed day itself; the tab's data flag is expected to
// read "数据 16:00:00" from this moment.
const QDateTime kNow(QDate(2026, 12, 10), QTime(16, 0));
const QDate kReviewed(2026, 12, 10);

// Closes of slots 9 to 23 (neither variety trades at night).
const std::map<QString, std::vector<int>> kDayCloses{
    {QStringLiteral("qh_boli"),
     {1000, 1010, 1005, 990, 1000, 1020, 1030, 1040, 1000, 1000, 1000, 1000, 1000, 1000, 1050}},
    {QStringLiteral("qh_chunjian"),
     {2000, 1980, 1980, 1980, 1980, 1980, 1980, 1980, 1980, 1980, 1980, 2000, 2020, 2040, 2040}},
};

// Builds a fifteen-minute chart reply from the 15 closes of slots 9 to 23, so `closes` must hold
// exactly 15 values; slots 1 to 8 get an empty "k" entry, matching the note above that neither
// variety trades at night.
QByteArray ChartReply(const std::vector<int>& closes)
{
    QJsonObject d, k;
    for (int slot = 1; slot <= 23; ++slot) {
        const QString key = QStringLiteral("t%1").arg(slot);
        // Every slot carries the same "d" string, so only the "k" entries differ between the two
        // varieties' charts.
        d[key] = QStringLiteral("10,2,5,1,3,3,4,4");
        if (slot < 9) {
            k[key] = QString();
            continue;
        }
        // Slot 9 reads closes[0] and slot 23 reads closes[14]; for 玻璃 that is 1000 at the first
        // slot and 1050 at the last.
        const int close = closes[static_cast<std::size_t>(slot - 9)];
        // The first two fields are both the close, and the next two are close+5 and close−5; for a
        // close of 1000 the entry is "1000,1000,1005,995".
        k[key] = QStringLiteral("%1,%2,%3,%4").arg(close).arg(close).arg(close + 5).arg(close - 5);
    }
    // "zt" 0 is the status the reply needs to be taken as a chart; the failure cases below use 5,
    // 7 and 3, or drop "k" altogether.
    const QJsonObject reply{{"zt", 0},       {"d", d},   {"k", k}, {"b", "990,995,1000"},
                            {"div", "20,3"}, {"s", "ok"}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// The day: 玻璃 long at 09:15, 纯碱 short at 10:45, a daily 玻璃 long (listed, not measured), a
// 纯碱 turn up at 14:15, no needles, a 纯碱 breakout down at 09:15.
const QByteArray kLongShort =
    R"({"zt":0,"data":[{"t":"2026-12-10 09:15:00","pname":"玻璃","dk":"1","score":"72","type":"0"},)"
    R"({"t":"2026-12-10 10:45:00","pname":"纯碱","dk":"0","score":"30","type":"0"},)"
    R"({"t":"2026-12-10 15:00:00","pname":"玻璃","dk":"1","score":"80","type":"1"}]})";
// A turn up for 纯碱 at 14:15; its expected price of 2000 and move of 2.00 come from the closes near
// the end of the day.
const QByteArray kTurningPoints = R"({"zt":0,"data":[{"t":"2026-12-10 14:15:00","pname":"纯碱","dk":"1"}]})";
const QByteArray kNeedles = R"({"zt":0,"data":[]})";
// Here "dk" is a JSON number, while the long/short list sends it as a string.
const QByteArray kBreakouts = R"({"zt":0,"data":[{"t":"2026-12-10 09:15:00","pname":"纯碱","dk":0}]})";

// One full run makes six requests: the four record lists in this order, then one chart per
// variety, 玻璃 (qh_boli) before 纯碱 (qh_chunjian); the progress bar's maximum of 6 counts these same
// six.
const QList<RequestCode> kWholeRun{RequestCode::LongShortSignals,   RequestCode::TurningPointSignals,
                                   RequestCode::NeedleSignals,      RequestCode::BreakoutSignals,
                                   RequestCode::FifteenMinuteChart, RequestCode::FifteenMinuteChart};

// The 玻璃 long at 09:15 opens at 1000 and the day closes at 1050, so the last column reads
// (1050−1000)/1000 = 5.00.
const QStringList kGlassSignal{
    "2026-12-10 09:15:00", "玻璃", "多空信号", "多", "1000", "1.00", "0.00", "0.00", "5.00"};
// For a short, a rise counts against the signal: it enters at 1980 and the day closes at 2040, so
// the move is −60/1980 = −3.03.
const QStringList kSodaShort{
    "2026-12-10 10:45:00", "纯碱", "多空信号", "空", "1980", "0.00", "0.00", "-3.03", "-3.03"};
// A "type" of "1" marks the daily long. It is listed, but its price reads "日线不计" and its move
// columns stay blank.
const QStringList kGlassDaily{
    "2026-12-10 15:00:00", "玻璃", "多空信号(日线)", "多", "日线不计", "", "", "", ""};
// Turn up from 2000 with a close of 2040 gives +2.00; the three blank middle columns are expected
// empty for a turning point.
const QStringList kSodaTurn{
    "2026-12-10 14:15:00", "纯碱", "拐点信号", "上拐", "2000", "1.00", "", "", "2.00"};
// A breakout down from 2000 that closes at 2040 moves against the signal, so the move is −2.00.
const QStringList kSodaBreakout{
    "2026-12-10 09:15:00", "纯碱", "放量突破", "向下突破", "2000", "1.00", "1.00", "1.00", "-2.00"};

// An empty needle list still gets its row in the kind sums, with a count of 0 and every figure
// left blank.
const QStringList kNoNeedles{"避雷针与探底针", "0", "", "", "", "", "", "", "", ""};
// 玻璃 has a single measured signal, and its move is up, so each of its rates is either 100.00 or
// 0.00.
const QStringList kGlassSums{"玻璃", "1", "100.00", "1.00", "0.00", "0.00", "0.00", "0.00", "100.00", "5.00"};

struct SignalReviewTabTest : ::testing::Test, test::StatisticsEnvironment
{
    SignalReviewTabTest() : StatisticsEnvironment(kNow)
    {
        // The charts are opened before the window is shown, and before any answers are scripted.
        test::OpenChartsAsTheAppDoes(*this);
        show(QSize(1600, 1100));
        transport.answer(RequestCode::LongShortSignals, kLongShort);
        transport.answer(RequestCode::TurningPointSignals, kTurningPoints);
        transport.answer(RequestCode::NeedleSignals, kNeedles);
        transport.answer(RequestCode::BreakoutSignals, kBreakouts);
        // Each variety's chart of its own; a variety in `failingCharts` gets `failedChart`.
        transport.onPost = [this](const protocol::RequestEnvelope& envelope) {
            if (envelope.code() != RequestCode::FifteenMinuteChart)
                return;
            const QString code = envelope.value(QStringLiteral("tname"));
            if (failingCharts.contains(code))
                transport.answer(RequestCode::FifteenMinuteChart, failedChart);
            else
                transport.answer(RequestCode::FifteenMinuteChart, ChartReply(kDayCloses.at(code)));
            // The chart reply is queued first, and only then are replies held, so the held chart
            // is the one reply left waiting.
            if (code == holdAtChartOf)
                transport.holdReplies();
        };
        // Index 7 of page_ctr is the signal review tab; its date box dtp7 is set to the reviewed
        // day.
        control<QTabWidget>("page_ctr")->setCurrentIndex(7);
        control<QDateEdit>("dtp7")->setDate(kReviewed);
    }

    template <typename T> T* control(const char* name) const { return Control<T>(window, name); }
    GridView* grid(const char* name) const { return control<GridView>(name); }
    QList<QStringList> rowsOf(const char* name) const
    {
        QList<QStringList> rows;
        const GridView* view = grid(name);
        for (int row = 1; row < view->gridRowCount(); ++row)
            rows << view->rowTexts(row);
        return rows;
    }
    QString hint() const { return control<QLabel>("lbl8")->text(); }
    // The tab's data flag, at the end of its hint line.
    const session::FreshnessLabel* dataTime() const
    {
        // The freshness flag sits beside lbl8 and is found by searching lbl8's parent for it.
        return control<QLabel>("lbl8")->parentWidget()->findChild<session::FreshnessLabel*>();
    }
    // Presses 查询 and lets the run go (the record lists are read on a worker thread) until it is
    // over or a held reply waits.
    void query()
    {
        control<QPushButton>("btn_fupan")->click();
        // Each pass delivers the queued replies. The wait ends when the busy cursor is gone, or
        // when a reply is being held and is still waiting, which is how a held run is left in
        // progress.
        test::RunEventsUntil(
            [this] {
                transport.deliverReplies();
                return window->cursor().shape() != Qt::BusyCursor ||
                       (transport.holding() && transport.repliesWaiting() > 0);
            },
            "the review");
    }

    // These three fields are read by the onPost handler at each chart request, so a test must set
    // them before it calls query().
    QStringList failingCharts;
    QByteArray failedChart;
    QString holdAtChartOf; // the chart request after which replies wait
};

} // namespace

TEST_F(SignalReviewTabTest, TheDaysMovesAndTheirSums)
{
    query();
    // Envelope 0 is the long/short list and carries the date; envelopes 4 and 5 are the two chart
    // requests, in the order of kWholeRun.
    EXPECT_EQ(transport.codes(), kWholeRun);
    EXPECT_EQ(transport.envelopes[0].value(QStringLiteral("date")), QStringLiteral("2026-12-10"));
    EXPECT_EQ(transport.envelopes[4].value(QStringLiteral("tname")), QStringLiteral("qh_boli"));
    EXPECT_EQ(transport.envelopes[5].value(QStringLiteral("tname")), QStringLiteral("qh_chunjian"));
    EXPECT_EQ(transport.envelopes[5].value(QStringLiteral("date")), QStringLiteral("2026-12-10"));

    // Rows follow the record lists' order: the long/short list comes first, then turns, then
    // breakouts.
    EXPECT_EQ(rowsOf("gd_fupan"),
              (QList<QStringList>{kGlassSignal, kSodaShort, kGlassDaily, kSodaTurn, kSodaBreakout}));
    // The daily long is left out: two long/short signals measured.
    EXPECT_EQ(rowsOf("gd_fupan_kind"),
              (QList<QStringList>{
                  {"多空信号", "2", "50.00", "0.50", "0.00", "0.00", "0.00", "-1.52", "50.00", "0.98"},
                  {"拐点信号", "1", "100.00", "1.00", "", "", "", "", "100.00", "2.00"},
                  kNoNeedles,
                  {"放量突破", "1", "100.00", "1.00", "100.00", "1.00", "100.00", "1.00", "0.00", "-2.00"},
              }));
    // 纯碱's three moves, −3.03, +2.00 and −2.00, average −1.01, and one of the three is up, which
    // gives 33.33.
    EXPECT_EQ(rowsOf("gd_fupan_variety"),
              (QList<QStringList>{
                  kGlassSums,
                  {"纯碱", "3", "66.67", "0.67", "50.00", "0.50", "50.00", "-1.02", "33.33", "-1.01"},
              }));
    auto* progress = control<QProgressBar>("fupan_progress");
    EXPECT_EQ(progress->maximum(), 6);
    EXPECT_EQ(progress->value(), 6);
    EXPECT_FALSE(control<QPushButton>("btn_fupan_cancel")->isEnabled());
    // Five signals are listed but only four are measured, because the daily long is left out.
    EXPECT_TRUE(hint().endsWith(QStringLiteral("复盘完成：共5个信号，计算了4个"))) << hint().toStdString();
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_EQ(dataTime()->text(), QStringLiteral("数据 16:00:00"));
    EXPECT_FALSE(dataTime()->stale());
    test::AwaitIdle(window);
}

TEST_F(SignalReviewTabTest, AVarietyWhoseChartFailsIsMarkedAndLeftOutOfTheSums)
{
    const struct
    {
        const char* name;
        QByteArray reply;
    } failures[] = {
        {"no reply", QByteArray()},
        {"no data", R"({"zt":5})"},
        {"other status", R"({"zt":7})"},
        {"no JSON", "<html>"},
        {"no k", R"({"zt":0,"d":{},"b":"","div":""})"},
    };
    // The same fixture is reused for each failure, so the envelopes are cleared to compare just
    // this run; each query rewrites the grids.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        transport.envelopes.clear();
        failingCharts = QStringList{"qh_chunjian"};
        failedChart = f.reply;
        query();
        ASSERT_EQ(transport.codes(), kWholeRun);
        const QList<QStringList> rows = rowsOf("gd_fupan");
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[0], kGlassSignal);
        // Rows 1, 3 and 4 are 纯碱's short, turn and breakout. cellLook takes row+1 because grid row
        // 0 is the header, which rowsOf skips.
        for (int row : {1, 3, 4}) {
            EXPECT_EQ(rows[row][4], QStringLiteral("图表获取失败")) << row;
            EXPECT_EQ(rows[row].mid(5).join(QString()), QString()) << row;
            EXPECT_EQ(grid("gd_fupan")->cellLook(row + 1, 4).ink, kInkNote) << row;
        }
        // With 纯碱 out, only the 玻璃 long is counted, so the long/short row matches kGlassSums'
        // figures.
        EXPECT_EQ(rowsOf("gd_fupan_kind"),
                  (QList<QStringList>{
                      {"多空信号", "1", "100.00", "1.00", "0.00", "0.00", "0.00", "0.00", "100.00", "5.00"},
                      {"拐点信号", "0", "", "", "", "", "", "", "", ""},
                      kNoNeedles,
                      {"放量突破", "0", "", "", "", "", "", "", "", ""},
                  }));
        EXPECT_EQ(rowsOf("gd_fupan_variety"), (QList<QStringList>{kGlassSums}));
        EXPECT_TRUE(hint().endsWith(QStringLiteral("；图表获取失败：纯碱"))) << hint().toStdString();
        // What came is on show, but the flag is red: part of the day is missing.
        EXPECT_EQ(dataTime()->text(), QStringLiteral("数据 16:00:00"));
        EXPECT_TRUE(dataTime()->stale());
        // Charts fail quietly: the grid says it, once per variety.
        EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.texts().join(',').toStdString();
    }
}

TEST_F(SignalReviewTabTest, ThousandsOfUnknownNamesFailTogetherWithoutAStepEach)
{
    // A list naming thousands of varieties the catalogue does not know, each its own, beside
    // the day's 玻璃 long: the names have no chart to ask for and fail in one pass.
    constexpr int kUnknown = 3000;
    // The JSON is built by hand: the 玻璃 record opens the array, and each unknown record is
    // prefixed with a comma.
    QByteArray records =
        R"({"zt":0,"data":[{"t":"2026-12-10 09:15:00","pname":"玻璃","dk":"1","score":"72","type":"0"})";
    for (int i = 0; i < kUnknown; ++i)
        records +=
            QStringLiteral(
                R"(,{"t":"2026-12-10 10:45:00","pname":"无此品种%1","dk":"0","score":"30","type":"0"})")
                .arg(i)
                .toUtf8();
    records += "]}";
    // This replaces the long/short answer set in the constructor, so 纯碱's short is absent from
    // this run.
    transport.answer(RequestCode::LongShortSignals, records);
    // The spy counts dataChanged on the signal grid's model; each counted emission is one write to
    // the grid.
    QSignalSpy gridWrites(&grid("gd_fupan")->cells(), &QAbstractItemModel::dataChanged);

    query();
    // Only the known varieties' charts are asked for, and the grids are written at most once a
    // reply: never once a name.
    EXPECT_EQ(transport.codes(), kWholeRun);
    // The bound is the six replies plus two, which is 8 writes, and it stays the same however many
    // unknown names arrive.
    EXPECT_LE(gridWrites.count(), kWholeRun.size() + 2);
    auto* progress = control<QProgressBar>("fupan_progress");
    EXPECT_EQ(progress->maximum(), 6);
    EXPECT_EQ(progress->value(), 6);

    const QList<QStringList> rows = rowsOf("gd_fupan");
    // That is 1 long for 玻璃, 3000 unknown names, and 纯碱's turn and breakout, giving 3003 rows.
    ASSERT_EQ(rows.size(), kUnknown + 3); // with 纯碱's turn and breakout
    EXPECT_EQ(rows[0], kGlassSignal);
    // Row r holds unknown name r−1, because row 0 is the 玻璃 long; the rows checked are the first,
    // the middle and the last.
    for (int row : {1, kUnknown / 2, kUnknown}) {
        EXPECT_EQ(rows[row][1], QStringLiteral("无此品种%1").arg(row - 1)) << row;
        EXPECT_EQ(rows[row][4], QStringLiteral("图表获取失败")) << row;
    }
    EXPECT_EQ(rowsOf("gd_fupan_variety").size(), 2);
    // The hint line names the first dozen and counts the rest.
    EXPECT_TRUE(hint().endsWith(
        QStringLiteral("；图表获取失败：无此品种0、无此品种1、无此品种2、无此品种3、无此品种4、"
                       "无此品种5、无此品种6、无此品种7、无此品种8、无此品种9、无此品种10、"
                       "无此品种11等3000个品种")))
        << hint().toStdString();
}

TEST_F(SignalReviewTabTest, CancelKeepsWhatWasMeasured)
{
    // 纯碱's chart is the last request, so the run stops with four lists and the 玻璃 chart done.
    holdAtChartOf = QStringLiteral("qh_chunjian");
    query();
    ASSERT_EQ(transport.codes(), kWholeRun);
    ASSERT_EQ(transport.repliesWaiting(), 1);
    auto* cancelButton = control<QPushButton>("btn_fupan_cancel");
    EXPECT_TRUE(cancelButton->isEnabled());
    // Five of the six steps are counted; the held 纯碱 chart is the sixth.
    EXPECT_EQ(control<QProgressBar>("fupan_progress")->value(), 5);
    // While the run goes, neither 查询 nor another tab's query asks for anything.
    control<QPushButton>("btn_fupan")->click();
    control<QPushButton>("btn_tongji")->click();
    EXPECT_EQ(transport.codes(), kWholeRun);

    cancelButton->click();
    EXPECT_FALSE(cancelButton->isEnabled());
    // The held reply arrives after the cancel and must not be used, so 纯碱's rows read "未计算" rather
    // than carrying moves.
    transport.releaseReplies();
    test::AwaitReplies(transport);
    QCoreApplication::processEvents();
    EXPECT_EQ(transport.codes(), kWholeRun);
    const QList<QStringList> rows = rowsOf("gd_fupan");
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], kGlassSignal);
    // 纯碱's chart never counted: its rows say so and have no moves.
    for (int row : {1, 3, 4}) {
        EXPECT_EQ(rows[row][4], QStringLiteral("未计算")) << row;
        EXPECT_EQ(rows[row].mid(5).join(QString()), QString()) << row;
    }
    EXPECT_EQ(rowsOf("gd_fupan_variety"), (QList<QStringList>{kGlassSums}));
    // Kind row 1 is 多空信号, and only the 玻璃 long was measured before the cancel.
    EXPECT_EQ(grid("gd_fupan_kind")->cellText(1, 1), QStringLiteral("1"));
    EXPECT_TRUE(hint().endsWith(QStringLiteral("复盘已取消：共5个信号，计算了1个，汇总只含已计算的信号")))
        << hint().toStdString();
    EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);

    // 查询 starts again at once.
    holdAtChartOf.clear();
    transport.envelopes.clear();
    query();
    EXPECT_EQ(transport.codes(), kWholeRun);
    EXPECT_EQ(rowsOf("gd_fupan_variety").size(), 2);
}

TEST_F(SignalReviewTabTest, OtherTabsSayWhyTheyWaitForTheReview)
{
    const struct
    {
        const char* button;
        const char* hintLine;
    } presses[] = {
        {"btn_tongji", "lbl1"},    {"day_export", "lbl1"},     {"btn_tongji_s", "lbl3"},
        {"day_export_s", "lbl3"},  {"btn_yjrecord", "lbl6"},   {"btn_getyj30", "lbl6"},
        {"btn_gdrecord", "lbl7"},  {"btn_getgd30", "lbl7"},    {"btn_zhenrecord", "lbl2"},
        {"btn_getzhen30", "lbl2"}, {"btn_tuporecord", "lbl4"}, {"btn_gettupo30", "lbl4"},
        {"btn_hebing", "lbl5"},
    };
    // Several buttons share a hint label, so each label is stored once; a repeated insert writes
    // the same text again.
    QHash<QString, QString> hintsBefore;
    for (const auto& p : presses)
        hintsBefore.insert(p.hintLine, control<QLabel>(p.hintLine)->text());

    holdAtChartOf = QStringLiteral("qh_chunjian");
    // The run is held at 纯碱's chart, so the review is still in progress while every other tab's
    // buttons are pressed.
    query();
    ASSERT_EQ(transport.repliesWaiting(), 1);
    for (const auto& p : presses) {
        SCOPED_TRACE(p.button);
        control<QPushButton>(p.button)->click();
        EXPECT_EQ(control<QLabel>(p.hintLine)->text(), QStringLiteral("信号复盘进行中，请稍候"));
    }
    EXPECT_EQ(transport.codes(), kWholeRun);
    EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.texts().join(',').toStdString();

    // Once the review is over each tab shows its own hint again and answers its buttons.
    transport.releaseReplies();
    test::AwaitReplies(transport);
    for (const auto& p : presses)
        EXPECT_EQ(control<QLabel>(p.hintLine)->text(), hintsBefore.value(p.hintLine)) << p.hintLine;
    control<QPushButton>("btn_hebing")->click();
    // btn_hebing, pressed after the review, sends its own request; the other buttons are not
    // checked for requests here.
    EXPECT_EQ(transport.codes().last(), RequestCode::MergedSignals);
}

TEST_F(SignalReviewTabTest, AFailedRecordListIsNamedAndTheOthersGoOn)
{
    // This overrides the constructor's answer: "zt" 7 fails the turning point list, while the
    // other three lists still come through.
    transport.answer(RequestCode::TurningPointSignals, R"({"zt":7})");
    query();
    EXPECT_EQ(transport.codes(), kWholeRun);
    EXPECT_EQ(rowsOf("gd_fupan").size(), 4);
    // Kind row 2 is 拐点信号, which keeps its row with a count of 0.
    EXPECT_EQ(grid("gd_fupan_kind")->cellText(2, 1), QStringLiteral("0"));
    EXPECT_TRUE(hint().endsWith(QStringLiteral("复盘完成：共4个信号，计算了3个；记录获取失败：拐点信号")))
        << hint().toStdString();
    EXPECT_TRUE(boxes.entries.isEmpty());
}

TEST_F(SignalReviewTabTest, NoConnectionOrNoDataStopsTheRunWithOneMessage)
{
    const struct
    {
        const char* name;
        QByteArray reply;
        const char* message;
    } cases[] = {
        {"no reply", QByteArray(), "网络可能异常"},
        {"no data for the date", R"({"zt":5})", "无该日期的数据"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport.envelopes.clear();
        boxes.clear();
        // The needle list is the third request, so a failure there stops the run before the fourth
        // list and before both charts.
        transport.answer(RequestCode::NeedleSignals, c.reply);
        query();
        EXPECT_EQ(transport.codes(), kWholeRun.mid(0, 3));
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(hint().endsWith(QStringLiteral("复盘中止：避雷针与探底针记录未能获取")))
            << hint().toStdString();
        EXPECT_TRUE(dataTime()->stale());
        EXPECT_FALSE(control<QPushButton>("btn_fupan_cancel")->isEnabled());
        EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);
    }
}

TEST_F(SignalReviewTabTest, AnEndedSessionEndsTheProgramFromAChartToo)
{
    failingCharts = QStringList{"qh_boli"};
    // "zt" 3 on the first chart, 玻璃's, ends the session, and the test expects a revocation text
    // rather than an exit code.
    failedChart = R"({"zt":3})";
    query();
    EXPECT_EQ(revocations.texts, QStringList{"账号已在其它地点登陆,可重新登陆!"});
    EXPECT_TRUE(exits.codes.empty());
    // The program ends here; no further chart is asked for.
    EXPECT_EQ(transport.codes(), kWholeRun.mid(0, 5));
}

TEST_F(SignalReviewTabTest, ClosingTheWindowDuringARunDropsItsReplies)
{
    holdAtChartOf = QStringLiteral("qh_boli");
    query();
    ASSERT_EQ(transport.repliesWaiting(), 1);
    // window is watched as a QMdiSubWindow; the pointer becomes null only once the deferred
    // deletion has run.
    QPointer<QMdiSubWindow> closing(window);
    window->close();
    // The reply comes while the closed window still waits for its deletion: it is never used.
    transport.releaseReplies();
    test::AwaitReplies(transport);
    ASSERT_FALSE(closing.isNull());
    // The signal grid's first row still has no price, so the reply that came after close never
    // reached the grid.
    EXPECT_EQ(grid("gd_fupan")->cellText(1, 4), QString());
    EXPECT_EQ(transport.codes(), kWholeRun.mid(0, 5));
    // Delivering the posted DeferredDelete events carries out the window's pending deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
}

TEST_F(SignalReviewTabTest, SortsByHeaderAndOpensTheChartAtTheSignal)
{
    query();
    GridView* varieties = grid("gd_fupan_variety");
    // By the average move to the close: 纯碱 (-1.01) before 玻璃 (5.00).
    QTest::mouseClick(varieties->header()->viewport(), Qt::LeftButton, {},
                      varieties->cellRect(0, 9).center() - varieties->header()->pos());
    EXPECT_EQ(varieties->cellText(1, 0), QStringLiteral("纯碱"));
    EXPECT_EQ(varieties->cellText(2, 0), QStringLiteral("玻璃"));

    GridView* signalGrid = grid("gd_fupan");
    // Column 8 is the move to the close. Sorted ascending, 纯碱's short (−3.03) comes first and the
    // 玻璃 long (5.00) comes last, in row 5.
    QTest::mouseClick(signalGrid->header()->viewport(), Qt::LeftButton, {},
                      signalGrid->cellRect(0, 8).center() - signalGrid->header()->pos());
    EXPECT_EQ(signalGrid->rowTexts(1), kSodaShort);
    EXPECT_EQ(signalGrid->rowTexts(5), kGlassSignal);

    signalGrid->window()->activateWindow();
    // Clicking a variety cell opens one chart, for 纯碱, whose short now heads the sorted list, and
    // the chart opens at the reviewed date.
    QTest::mouseClick(signalGrid->viewport(), Qt::LeftButton, {},
                      signalGrid->visualRect(signalGrid->model()->index(0, 1)).center());
    QList<chart::ChartWindow*> charts;
    for (QMdiSubWindow* w : frame.subWindowList())
        if (auto* c = qobject_cast<chart::ChartWindow*>(w))
            charts << c;
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]->varietyName(), QStringLiteral("纯碱"));
    EXPECT_EQ(charts[0]->date(), kReviewed);
}
