#include "ServiceFixture.h"
#include "chart/ChartSection.h"
#include "chart/ChartWindow.h"
#include "engine/Numeric.h"
#include "engine/SubItemTables.h"
#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/Painter.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/AwaitReplies.h"
#include "testing/Controls.h"
#include "testing/FakeClock.h"
#include "testing/MessageRecorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::chart;

namespace {

std::int64_t rowTotal(const SubItemTableView* table, int row)
{
    std::int64_t sum = 0;
    for (int column = 1; column <= 23; ++column)
        sum += table->cellText(row, column).toLongLong();
    return sum;
}

// What the section should show for a chart reply drawn with these settings, at its screen's ratio.
QImage expectedChart(const ChartSection* section, const QJsonObject& reply, engine::ChartKind kind,
                     const engine::AnalysisSettings& analysis)
{
    return engine::PaintChart(engine::RunChart(reply, kind, analysis).displayList,
                              section->image()->devicePixelRatioF())
        .chart.convertToFormat(QImage::Format_RGB32);
}

QImage shownChart(const ChartSection* section)
{
    return section->image()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The demo account logged in to the stand-in service over HTTP, at 16:00 of a finished trading day.
struct ChartWindowAgainstService : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(test::LoginDemo(protocol::DeviceId()));
        session.setPhone(QString::fromLatin1(service::kDemoAccount));
    }

    test::RunningService running{QStringLiteral("2026-12-10 16:00:00")};
    test::FakeClock clock{QDateTime(QDate(2026, 12, 10), QTime(16, 0))};
    test::MessageRecorder boxes;
    protocol::HttpTransport transport;
    settings::AlertSettings alerts;
    session::Session session{transport, alerts};
};

// A trader's query of a finished trading day against the stand-in service.
TEST_F(ChartWindowAgainstService, QueryOfATradingDay)
{

    ChartWindow window(session);
    window.setVariety("玻璃", "qh_boli");
    ASSERT_EQ(window.date(), QDate(2026, 12, 10));
    test::Control<QPushButton>(&window, "btn_qry")->click();
    test::AwaitIdle(&window);
    EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.texts().join(',').toStdString();

    ChartSection* fifteen = test::Control<ChartSection>(&window, "pnl_table1");
    ChartSection* day = test::Control<ChartSection>(&window, "pnl_table2");
    ASSERT_TRUE(fifteen && day);
    for (ChartSection* section : {fifteen, day}) {
        const QImage chart = section->image()->pixmap().toImage();
        ASSERT_EQ(chart.deviceIndependentSize().toSize(), QSize(1032, 200));
        EXPECT_EQ(section->volumeImage()->pixmap().deviceIndependentSize().toSize(), QSize(1020, 30));
        EXPECT_GT(section->state().base, 0);
        EXPECT_GT(section->state().scale, 0.0);
        // Every total is the sum of its row.
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(section->mainTable()->cellText(row, 24).toLongLong(),
                      rowTotal(section->mainTable(), row));
            EXPECT_EQ(section->retailTable()->cellText(row, 24).toLongLong(),
                      rowTotal(section->retailTable(), row));
        }
        int coloured = 0;
        for (int slot = 1; slot <= 23; ++slot) {
            const QLineEdit* box = section->valueBox(slot);
            if (box->text().isEmpty())
                continue;
            ++coloured;
            // One decimal: 55.04 shows as "55.0" in red, so the colour tells the side, not the text.
            const QColor ink = box->palette().color(QPalette::Text);
            const double value = box->text().toDouble();
            if (ink == QColor(255, 0, 0))
                EXPECT_GE(value, 55.0) << box->text().toStdString();
            else
                EXPECT_EQ(ink, QColor(0, 128, 0)) << box->text().toStdString();
        }
        EXPECT_GT(coloured, 0);
    }
    // The day chart names its columns after the days.
    EXPECT_NE(day->slotLabel(23)->text(), "----");

    const SubItemTableView* main = fifteen->mainTable();
    const double value =
        engine::LongShortValue(static_cast<std::int32_t>(rowTotal(main, 0) + rowTotal(main, 1) +
                                                         rowTotal(main, 2) + rowTotal(main, 3)),
                               main->cellText(4, 24).toInt(), fifteen->retailTable()->cellText(4, 24).toInt(),
                               engine::ChartKind::TwentyThreeDay);
    EXPECT_EQ(test::Control<QLabel>(&window, "lbl_jiaoyihint")->text(),
              "当日多空值：" + engine::FormatShortest(value));
}

// The thresholds and the long/short switch are read from the session's settings at every query:
// a change shows from the next query on. The service's fifteen-minute chart of glass on this
// day has a short mark that a lower frequency drops and that loses its glyph when switched off.
TEST_F(ChartWindowAgainstService, MarksFollowTheSessionsAlertSettings)
{
    const QDate day(2026, 12, 4);

    // The reply the window is going to receive, fetched the same way.
    const protocol::Reply reply = protocol::ClassifyReply(transport.post(protocol::FifteenMinuteChartRequest(
        session.account().phone, "qh_boli", day, clock.now(), protocol::DeviceId())));
    ASSERT_TRUE(reply.succeeded()) << reply.problem.toStdString();

    ChartWindow window(session);
    window.setVariety("玻璃", "qh_boli");
    window.setDate(day);
    ChartSection* fifteen = test::Control<ChartSection>(&window, "pnl_table1");
    ASSERT_NE(fifteen, nullptr);

    struct Case
    {
        const char* name;
        int frequency;
        bool longShortOn;
    } cases[] = {
        {"high frequency", 3, true},
        {"low frequency", 1, true},
        {"switched off", 3, false},
        {"high frequency again", 3, true},
    };
    QList<QImage> expected;
    for (const Case& c : cases) {
        alerts.setFrequency(c.frequency);
        alerts.setLongShortAlertsOn(c.longShortOn);
        expected << expectedChart(fifteen, reply.members, engine::ChartKind::FifteenMinute,
                                  engine::AnalysisSettings::ForFrequency(c.frequency, c.longShortOn));
        window.query();
        test::AwaitIdle(&window);
        EXPECT_TRUE(boxes.entries.isEmpty()) << c.name;
        EXPECT_TRUE(shownChart(fifteen) == expected.last()) << c.name;
    }
    // Each setting draws its own chart, so the window cannot have passed with one of them alone.
    EXPECT_TRUE(expected[0] != expected[1]);
    EXPECT_TRUE(expected[0] != expected[2]);
    EXPECT_TRUE(expected[1] != expected[2]);
}
