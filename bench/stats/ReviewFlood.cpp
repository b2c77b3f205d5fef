// review_flood [records per list] [unknown|known] [reply delay ms]
//
// The signal review of a day whose four record lists hold many records (default 10,000 each),
// the statistics window shown offscreen and its service answering from memory after the delay
// (default 1 ms, a reply on loopback), so that nearly every moment of the run is the window's
// own work, and each reply comes by itself as from a network. With "unknown" (the default) every record
// names a variety of its own that the catalogue does not know; with "known" the records are
// spread over the forty varieties, whose charts are then measured. Prints how long the run took
// and how late a 10 ms timer on the window's thread came meanwhile: the longest the window
// could not answer the user.
#include "ReviewReplies.h"
#include "StatisticsEnvironment.h"
#include "platform/widgets/Fonts.h"
#include "protocol/VarietyCatalogue.h"
#include "stats/GridView.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace orvandel;
using protocol::RequestCode;

namespace {

constexpr int kTickMs = 10;

QByteArray RecordList(int records, int listIndex, bool unknownNames)
{
    static const char* const kTimes[] = {"09:15", "09:45", "10:15", "10:45",
                                         "11:15", "13:45", "14:15", "14:45"};
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    QByteArray rows;
    rows.reserve(records * 90);
    for (int i = 0; i < records; ++i) {
        const QString name = unknownNames ? QStringLiteral("未知%1-%2").arg(listIndex).arg(i)
                                          : catalogue.nameAt((i + listIndex) % catalogue.size());
        if (i)
            rows += ',';
        rows += QStringLiteral(R"({"t":"2026-12-10 %1:00","pname":"%2","dk":"%3","score":"60","type":"0"})")
                    .arg(QLatin1String(kTimes[i % 8]), name)
                    .arg(i % 2)
                    .toUtf8();
    }
    return R"({"zt":0,"data":[)" + rows + "]}";
}

qint64 ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

double Percentile(std::vector<qint64> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return static_cast<double>(values[at]);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const bool unknownNames = !(argc > 2 && QByteArray(argv[2]) == "known");
    const int replyDelayMs = argc > 3 ? std::max(0, atoi(argv[3])) : 1;

    test::StatisticsEnvironment env;
    const RequestCode lists[] = {RequestCode::LongShortSignals, RequestCode::TurningPointSignals,
                                 RequestCode::NeedleSignals, RequestCode::BreakoutSignals};
    for (int i = 0; i < 4; ++i)
        env.transport.answer(lists[i], RecordList(records, i, unknownNames));
    env.transport.answer(RequestCode::FifteenMinuteChart, bench::ReviewChart());
    env.transport.onPost = [&env, replyDelayMs](const protocol::RequestEnvelope&) {
        env.transport.holdReplies();
        QTimer::singleShot(replyDelayMs, [&env] { env.transport.releaseReplies(); });
    };
    env.show(QSize(1200, 1000));
    env.window->findChild<QTabWidget*>(QStringLiteral("page_ctr"))->setCurrentIndex(7);
    env.window->findChild<QDateEdit*>(QStringLiteral("dtp7"))->setDate(QDate(2026, 12, 10));
    QApplication::processEvents();
    const QLabel* hint = env.window->findChild<QLabel*>(QStringLiteral("lbl8"));

    // The lateness of each turn of a 10 ms timer while the run goes, and the processor time the
    // window's thread spent between two turns: on a busy machine the lateness also counts other
    // programs' time, the processor time only the window's own work.
    std::vector<qint64> lateness;
    std::vector<qint64> workMs;
    QElapsedTimer sinceTick;
    qint64 cpuAtTick = ThreadCpuMs();
    const auto tick = [&] {
        lateness.push_back(std::max<qint64>(0, sinceTick.restart() - kTickMs));
        const qint64 cpu = ThreadCpuMs();
        workMs.push_back(cpu - cpuAtTick);
        cpuAtTick = cpu;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, tick);

    QElapsedTimer run;
    run.start();
    sinceTick.start();
    ticker.start();
    // The press comes from the event loop, as the user's would, so that the timer sees it too.
    QTimer::singleShot(0, [&] { env.window->findChild<QPushButton*>(QStringLiteral("btn_fupan"))->click(); });
    while (!hint->text().contains(QStringLiteral("复盘完成")) &&
           !hint->text().contains(QStringLiteral("复盘中止")))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 ms = run.elapsed();
    ticker.stop();
    // The wait since the last turn counts too: it may be the longest.
    tick();

    const auto* grid = env.window->findChild<stats::GridView*>(QStringLiteral("gd_fupan"));
    std::printf(
        "review of 4 x %d records, %s names, replies after %d ms: %d signal rows, %d chart requests\n",
        records, unknownNames ? "unknown" : "known", replyDelayMs, grid->gridRowCount() - 1,
        static_cast<int>(env.transport.codes().count(RequestCode::FifteenMinuteChart)));
    std::printf("whole run: %.2f s\n", static_cast<double>(ms) / 1000.0);
    std::printf("timer turns: %zu; lateness median %.0f ms, 99th percentile %.0f ms, worst %.0f ms\n",
                lateness.size(), Percentile(lateness, 0.5), Percentile(lateness, 0.99),
                Percentile(lateness, 1.0));
    std::printf("processor time of the window's thread between two turns: median %.0f ms, 99th percentile "
                "%.0f ms, most %.0f ms\n",
                Percentile(workMs, 0.5), Percentile(workMs, 0.99), Percentile(workMs, 1.0));
    std::printf("hint: %s\n", qPrintable(hint->text().section(QLatin1Char('\n'), 1)));
    return 0;
}
