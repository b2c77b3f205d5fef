// The signal review against the stand-in service over HTTP: the tab fills for a finished trading
// day with the service's own records and charts.
#include "ServiceFixture.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "stats/StatisticsWindow.h"
#include "testing/AwaitReplies.h"
#include "testing/Controls.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeClock.h"
#include "testing/MessageRecorder.h"

#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::stats;
using orvandel::test::Control;

// The demo account logged in to the stand-in service, at 16:00 of a finished trading day.
struct SignalReviewAgainstService : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(test::LoginDemo(protocol::DeviceId()));
        session.setPhone(QString::fromLatin1(service::kDemoAccount));
        window = new StatisticsWindow(session);
        frame.addSubWindow(window);
        frame.resize(1200, 1000);
        frame.show();
        window->show();
    }

    test::RunningService running{QStringLiteral("2026-12-10 16:00:00")};
    test::FakeClock clock{QDateTime(QDate(2026, 12, 10), QTime(16, 0))};
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;
    protocol::HttpTransport transport;
    settings::AlertSettings alerts;
    session::Session session{transport, alerts};
    QMdiArea frame;
    StatisticsWindow* window = nullptr; // owned by the frame
};

TEST_F(SignalReviewAgainstService, ReviewOfAFinishedTradingDay)
{
    Control<QTabWidget>(window, "page_ctr")->setCurrentIndex(7);
    ASSERT_EQ(Control<QDateEdit>(window, "dtp7")->date(), QDate(2026, 12, 10));
    Control<QPushButton>(window, "btn_fupan")->click();
    test::AwaitIdle(window);
    EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.texts().join(',').toStdString();
    EXPECT_TRUE(Control<QLabel>(window, "lbl8")->text().contains(QStringLiteral("复盘完成")))
        << Control<QLabel>(window, "lbl8")->text().toStdString();

    // Every fifteen-minute signal was measured on its variety's chart: a price, and the sums count
    // exactly those signals, by kind as by variety.
    const GridView* signalGrid = Control<GridView>(window, "gd_fupan");
    ASSERT_GT(signalGrid->gridRowCount(), 2);
    // The service, like the real one, stamps a signal with the moment it formed inside its slot.
    int measured = 0;
    int insideSlots = 0;
    for (int row = 1; row < signalGrid->gridRowCount(); ++row) {
        const QString price = signalGrid->cellText(row, 4);
        if (price == QStringLiteral("日线不计"))
            continue;
        EXPECT_GT(price.toInt(), 0) << row << " " << signalGrid->rowTexts(row).join(' ').toStdString();
        ++measured;
        const QTime time = QDateTime::fromString(signalGrid->cellText(row, 0), "yyyy-MM-dd HH:mm:ss").time();
        if (time.second() != 0 || time.minute() % 15 != 0)
            ++insideSlots;
    }
    EXPECT_GT(measured, 0);
    EXPECT_GT(insideSlots, measured / 2);
    auto countsOf = [&](const char* name) {
        const GridView* grid = Control<GridView>(window, name);
        int sum = 0;
        for (int row = 1; row < grid->gridRowCount(); ++row)
            sum += grid->cellText(row, 1).toInt();
        return sum;
    };
    EXPECT_EQ(countsOf("gd_fupan_kind"), measured);
    EXPECT_EQ(countsOf("gd_fupan_variety"), measured);
}
