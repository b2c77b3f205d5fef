// Memory over many pop-ups: signals shown and then closed or viewed, in turns, offscreen.
// Prints the resident memory after a warm-up and after each further thousand signals, and the
// growth per thousand after the warm-up.
//   popup_soak [thousands]    default 3
#include "alerts/AlertPopup.h"
#include "alerts/SignalAlerts.h"
#include "platform/widgets/Fonts.h"
#include "settings/AlertSettings.h"
#include "testing/ToneRecorder.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace orvandel;

namespace {

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Shows `count` signals, a few at a time as they come in a busy minute, and ends every pop-up:
// every second one by its close button, the others by 查 看.
void ShowAndEnd(features::SignalFeed& feed, alerts::SignalAlerts& alerts, int count)
{
    const char* codes[] = {"qh_boli", "qh_pta", "qh_chunjian", "qh_luowengang"};
    for (int i = 0; i < count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            feed.handle(QStringLiteral(R"({"pcode":"%1","s":%2,"dv":%3,"time":"%4:%5"})")
                            .arg(QLatin1String(codes[k]))
                            .arg((i + k) % 2)
                            .arg((i + k) % 3 == 0 ? 80 : -1)
                            .arg(9 + (i / 60) % 6, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0'))
                            .toUtf8());
        }
        QCoreApplication::processEvents();
        int n = 0;
        for (alerts::AlertPopup* popup : alerts.popups()) {
            if (n++ % 2 == 0)
                popup->close();
            else
                popup->viewNow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTest::qWait(10);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    const int thousands = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    test::ToneRecorder silence; // no sound from a benchmark
    settings::AlertSettings settings;
    int viewed = 0;
    features::SignalFeed feed(settings);
    alerts::SignalAlerts alerts(feed,
                                [&viewed](const QString&, const QString&, const QString&) { ++viewed; });

    ShowAndEnd(feed, alerts, 1000); // warm-up: fonts, styles, allocator pools
    const double warm = ResidentMegabytes();
    std::printf("after warm-up (1000 pop-ups): %.2f MB\n", warm);
    for (int t = 1; t <= thousands; ++t) {
        ShowAndEnd(feed, alerts, 1000);
        std::printf("after %d more thousand: %.2f MB\n", t, ResidentMegabytes());
    }
    const double growth = (ResidentMegabytes() - warm) / thousands;
    std::printf("growth per 1000 pop-ups after warm-up: %.3f MB (%d viewed, %d still open)\n", growth, viewed,
                alerts.popupCount());
    return 0;
}
