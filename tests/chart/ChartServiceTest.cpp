#include "ServiceFixture.h"
#include "chart/ChartWindow.h"
#include "engine/Numeric.h"
#include "engine/SubItemTables.h"
#include "platform/Clock.h"
#include "testing/FakeClock.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "protocol/TextEncoders.h"
#include "session/SessionState.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::chart;

namespace {

std::int64_t rowTotal(const SubItemTableWidget* table, int row)
{
    std::int64_t sum = 0;
    for (int column = 1; column <= 23; ++column)
        sum += table->cellText(row, column).toLongLong();
    return sum;
}

} // namespace

// A trader's query of a finished trading day against the stand-in service.
TEST(ChartWindowAgainstService, QueryOfATradingDay)
{
    test::RunningService running(QStringLiteral("2026-12-10 16:00:00"));
    test::FakeClock clock(QDateTime(QDate(2026, 12, 10), QTime(16, 0)));
    test::MessageRecorder boxes;
    ASSERT_TRUE(test::LoginDemo(protocol::DeviceId()));
    session::SessionState.account = QString::fromLatin1(service::kDemoAccount);

    ChartWindow window;
    window.VarietyName = "玻璃";
    window.VarietyCode = "qh_boli";
    window.btn_qryClick();
    EXPECT_TRUE(boxes.entries.isEmpty()) << boxes.texts().join(',').toStdString();

    for (ChartSection* section : {window.section15(), window.section23()}) {
        const QImage chart = section->image()->pixmap().toImage();
        ASSERT_EQ(chart.size(), QSize(1032, 200));
        EXPECT_EQ(section->volumeImage()->pixmap().size(), QSize(1020, 30));
        EXPECT_GT(section->state().base, 0);
        EXPECT_GT(section->state().scale, 0.0);
        // Every total is the sum of its row.
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(section->mainTable()->cellText(row, 24).toLongLong(), rowTotal(section->mainTable(), row));
            EXPECT_EQ(section->retailTable()->cellText(row, 24).toLongLong(), rowTotal(section->retailTable(), row));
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
    EXPECT_NE(window.section23()->slotLabel(23)->text(), "----");

    const SubItemTableWidget* main = window.section15()->mainTable();
    const double value = engine::LongShortValue(
        static_cast<std::int32_t>(rowTotal(main, 0) + rowTotal(main, 1) + rowTotal(main, 2) + rowTotal(main, 3)),
        main->cellText(4, 24).toInt(), window.section15()->retailTable()->cellText(4, 24).toInt(), 2);
    EXPECT_EQ(window.lbl_jiaoyihint->text(), "当日多空值：" + engine::FormatShortest(value));
}
