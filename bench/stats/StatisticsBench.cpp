// Filling the statistics window's grids from a reply, driven offscreen: the press of the query
// button (request routine, reply classification, clearing, filling) and the drawing of the grid.
// The reply comes from memory, so the figure is the window's own share of a query. The signal
// review's figure is a whole run: four record lists, then a chart per variety.
#include "ReviewReplies.h"
#include "StatisticsEnvironment.h"
#include "platform/widgets/Fonts.h"
#include "protocol/VarietyCatalogue.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>

#include <benchmark/benchmark.h>

using namespace orvandel;

namespace {

QByteArray DailyBoardReply()
{
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    QByteArray rows;
    for (int i = 0; i < catalogue.size(); ++i) {
        if (i)
            rows += ',';
        rows += QStringLiteral(R"({"pname":"%1","p":"%2,%3","z":"%4,1203,988,%5","s":"%6,2210,2301,%7"})")
                    .arg(catalogue.nameAt(i))
                    .arg(3000 + 17 * i)
                    .arg(3000 + 23 * i - 200)
                    .arg(1500 + i)
                    .arg(700 + 3 * i)
                    .arg(2400 - i)
                    .arg(1900 + 5 * i)
                    .toUtf8();
    }
    return R"({"zt":0,"data":[)" + rows + "]}";
}

QByteArray LongShortReply()
{
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    QByteArray rows;
    for (int i = 0; i < 30; ++i) {
        if (i)
            rows += ',';
        rows +=
            QStringLiteral(R"({"t":"2026-12-10 %1:%2:00","pname":"%3","dk":"%4","score":"%5","type":"%6"})")
                .arg(9 + i / 4, 2, 10, QLatin1Char('0'))
                .arg(15 * (i % 4), 2, 10, QLatin1Char('0'))
                .arg(catalogue.nameAt(i))
                .arg(i % 2)
                .arg(20 + 2 * i)
                .arg(i % 3 == 0 ? 1 : 0)
                .toUtf8();
    }
    return R"({"zt":0,"data":[)" + rows + "]}";
}

// Thirty records of one kind on the date, spread over the varieties from `first` on.
QByteArray ReviewRecords(int first)
{
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    static const char* const kTimes[] = {"09:15", "09:45", "10:15", "10:45",
                                         "11:15", "13:45", "14:15", "14:45"};
    QByteArray rows;
    for (int i = 0; i < 30; ++i) {
        if (i)
            rows += ',';
        rows += QStringLiteral(R"({"t":"2026-12-10 %1:00","pname":"%2","dk":"%3","score":"60","type":"0"})")
                    .arg(QLatin1String(kTimes[i % 8]))
                    .arg(catalogue.nameAt((first + i) % catalogue.size()))
                    .arg(i % 2)
                    .toUtf8();
    }
    return R"({"zt":0,"data":[)" + rows + "]}";
}

struct Window : test::StatisticsEnvironment
{
    QImage image;

    Window()
    {
        transport.answer(protocol::RequestCode::DailyRanking, DailyBoardReply());
        transport.answer(protocol::RequestCode::LongShortSignals, LongShortReply());
        transport.answer(protocol::RequestCode::TurningPointSignals, ReviewRecords(0));
        transport.answer(protocol::RequestCode::NeedleSignals, ReviewRecords(10));
        transport.answer(protocol::RequestCode::BreakoutSignals, ReviewRecords(20));
        transport.answer(protocol::RequestCode::FifteenMinuteChart, bench::ReviewChart());
        show(QSize(1200, 1000));
        QApplication::processEvents();
    }

    // Presses the button on its tab, then draws the grid as the screen would get it (into an
    // image, so that the offscreen platform's flush of the whole window is not counted).
    void query(int tab, const char* button, const char* grid)
    {
        window->findChild<QTabWidget*>(QStringLiteral("page_ctr"))->setCurrentIndex(tab);
        window->findChild<QPushButton*>(QLatin1String(button))->click();
        // Until the window is idle again: the review reads its record lists on a worker thread.
        while (transport.repliesWaiting() > 0 || window->cursor().shape() == Qt::BusyCursor)
            QApplication::processEvents();
        QWidget* view = window->findChild<QWidget*>(QLatin1String(grid));
        if (image.size() != view->size())
            image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
        view->render(&image);
    }
};

Window& window()
{
    static Window w;
    return w;
}

void BM_FillDailyBoard(benchmark::State& state)
{
    Window& w = window();
    for (auto _ : state)
        w.query(0, "btn_tongji", "grid");
    if (w.window->findChild<stats::GridView*>(QStringLiteral("grid"))->gridRowCount() != 41)
        state.SkipWithError("the daily board did not get its forty rows");
}

void BM_FillLongShortRecords(benchmark::State& state)
{
    Window& w = window();
    for (auto _ : state)
        w.query(2, "btn_yjrecord", "grid3");
    if (w.window->findChild<stats::GridView*>(QStringLiteral("grid3"))->gridRowCount() != 31)
        state.SkipWithError("the long/short grid did not get its thirty rows");
}

// 多空信号's thirty records and thirty of each other kind: 120 signals over all forty varieties,
// so 44 replies, each writing the three grids anew.
void BM_ReviewDay(benchmark::State& state)
{
    Window& w = window();
    for (auto _ : state)
        w.query(7, "btn_fupan", "gd_fupan");
    const auto* sums = w.window->findChild<stats::GridView*>(QStringLiteral("gd_fupan_variety"));
    if (w.window->findChild<stats::GridView*>(QStringLiteral("gd_fupan"))->gridRowCount() != 121 ||
        sums->gridRowCount() != 41)
        state.SkipWithError("the review did not list its 120 signals over forty varieties");
}

} // namespace

BENCHMARK(BM_FillDailyBoard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FillLongShortRecords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReviewDay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
