// Draws every fixed window and dialog offscreen and either saves the pictures, with the order in
// which Tab walks the controls, or compares both with what was saved earlier on the same machine
// (pixel for pixel, and line for line):
//
//   form_grabs save <folder>
//   form_grabs compare <folder>
//
// The windows are built against fakes (settings file, keyring, clock, service, message boxes),
// so the pictures depend only on the program and the machine's fonts.
#include "TestPicture.h"
#include "account/ChangePasswordDialog.h"
#include "account/LoginDialog.h"
#include "account/SignUpDialog.h"
#include "alerts/AlertPopup.h"
#include "alerts/TodaysSignalsWindow.h"
#include "app/MainWindow.h"
#include "chart/ChartWindow.h"
#include "features/ChartFeed.h"
#include "features/TodaysSignals.h"
#include "platform/widgets/Fonts.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "settings/AlertSettingsDialog.h"
#include "stats/StatisticsWindow.h"
#include "testing/ChartReplies.h"
#include "testing/DesktopRecorder.h"
#include "testing/FakeClock.h"
#include "testing/FakeKeyring.h"
#include "testing/FakeTransport.h"
#include "testing/MessageRecorder.h"
#include "testing/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace orvandel;

namespace {

struct Grab
{
    QString name;
    QImage image;
    QString focusChain;
};

// The widgets in the order Tab visits them from `window`, one a line.
QString focusChainOf(QWidget* window)
{
    QString chain;
    QWidget* widget = window;
    do {
        chain += QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                 widget->objectName() + QLatin1Char('\n');
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    return chain;
}

Grab grabShown(const QString& name, QWidget* window)
{
    window->show();
    QApplication::processEvents();
    return {name, window->grab().toImage(), focusChainOf(window)};
}

// Everything the windows need below them, faked.
struct Fakes
{
    Fakes()
    {
        keyring.state = test::FakeKeyring::State::Absent;
        session.setPhone(QStringLiteral("13912345678"));
        session.setPassword(QStringLiteral("pass"));
        transport.picture = test::GroupPictureJpeg();
    }

    test::TemporarySettings store;
    test::FakeKeyring keyring;
    test::MessageRecorder boxes;
    test::DesktopRecorder desktop;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    session::Session session{transport, alerts};
};

// The chart window in the main window's frame: fresh, and with both charts of a reply drawn.
void grabChartWindows(Fakes& fakes, QList<Grab>& grabs)
{
    fakes.transport.answer(protocol::RequestCode::TwentyThreeDayChart,
                           test::ChartReplyBody(protocol::RequestCode::TwentyThreeDayChart));
    fakes.transport.answer(protocol::RequestCode::FifteenMinuteChart,
                           test::ChartReplyBody(protocol::RequestCode::FifteenMinuteChart));
    for (const bool queried : {false, true}) {
        QMdiArea frame;
        frame.resize(1200, 900);
        auto* window = new chart::ChartWindow(fakes.session);
        window->setVariety(QStringLiteral("纯碱"), QStringLiteral("qh_chunjian"));
        frame.addSubWindow(window);
        frame.show();
        window->show();
        // The clock reads the fake clock's time, however long the grab takes.
        window->showClock();
        if (queried) {
            window->query();
            fakes.transport.deliverReplies();
            // The query button's rest runs out: it reads 查询 again, however long the grab takes.
            for (int second = 0; second <= features::ChartFeed::kCooldownSeconds; ++second)
                window->feed().stepCooldown();
        }
        grabs.append(grabShown(
            queried ? QStringLiteral("chart-window-charts") : QStringLiteral("chart-window"), window));
    }
}

QList<Grab> grabAll()
{
    Fakes fakes;
    QList<Grab> grabs;

    {
        account::LoginDialog dialog(fakes.session);
        grabs.append(grabShown(QStringLiteral("login"), &dialog));
    }
    {
        auto* dialog = new settings::AlertSettingsDialog(fakes.alerts);
        grabs.append(grabShown(QStringLiteral("settings"), dialog));
        dialog->close();
    }
    {
        auto* dialog = new account::ChangePasswordDialog(fakes.session);
        grabs.append(grabShown(QStringLiteral("change-password"), dialog));
        dialog->close();
    }
    {
        auto* dialog = new account::SignUpDialog(fakes.transport);
        grabs.append(grabShown(QStringLiteral("sign-up"), dialog));
        dialog->close();
    }
    {
        const struct
        {
            const char* name;
            alerts::Signal signal;
        } kSignals[] = {
            {"popup-long", {QStringLiteral("SA"), 1, QStringLiteral("3"), 3, QStringLiteral("10:45")}},
            {"popup-short", {QStringLiteral("RB"), 0, QStringLiteral("-3"), -3, QStringLiteral("21:15")}},
            {"popup-turning-point",
             {QStringLiteral("CU"), 1, QStringLiteral("0"), 0, QStringLiteral("09:15")}},
            {"popup-unknown-direction",
             {QStringLiteral("AU"), 7, QStringLiteral("3"), 3, QStringLiteral("14:30")}},
        };
        for (const auto& entry : kSignals) {
            alerts::AlertPopup popup(entry.signal, QString::fromUtf8("纯碱"));
            grabs.append(grabShown(QLatin1String(entry.name), &popup));
        }
    }
    {
        features::TodaysSignals todays;
        todays.add({{{QStringLiteral("qh_chunjian"), 1, QStringLiteral("72"), 72, QStringLiteral("09:21")},
                     QString::fromUtf8("纯碱")},
                    {{QStringLiteral("qh_boli"), 0, QStringLiteral("0"), 0, QStringLiteral("10:45")},
                     QString::fromUtf8("玻璃")}});
        alerts::TodaysSignalsWindow list(todays);
        grabs.append(grabShown(QStringLiteral("todays-signals"), &list));
    }
    {
        app::MainWindow window(fakes.session);
        grabs.append(grabShown(QStringLiteral("main-window"), &window));
    }
    {
        QMdiArea frame;
        frame.resize(900, 1000);
        auto* statistics = new stats::StatisticsWindow(fakes.session);
        frame.addSubWindow(statistics);
        frame.show();
        statistics->show();
        auto* pages = statistics->findChild<QTabWidget*>(QStringLiteral("page_ctr"));
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            grabs.append(grabShown(QStringLiteral("statistics-tab%1").arg(i), statistics));
        }
    }
    grabChartWindows(fakes, grabs);
    return grabs;
}

int save(const QString& folder)
{
    QDir().mkpath(folder);
    for (const Grab& grab : grabAll()) {
        QFile chain(QDir(folder).filePath(grab.name + QStringLiteral(".focus.txt")));
        if (!grab.image.save(QDir(folder).filePath(grab.name + QStringLiteral(".png"))) ||
            !chain.open(QIODevice::WriteOnly) || chain.write(grab.focusChain.toUtf8()) < 0) {
            QTextStream(stderr) << "cannot write the files of " << grab.name << " in " << folder << '\n';
            return 1;
        }
    }
    return 0;
}

int compare(const QString& folder)
{
    QTextStream out(stdout);
    int differing = 0;
    for (const Grab& grab : grabAll()) {
        const QImage saved(QDir(folder).filePath(grab.name + QStringLiteral(".png")));
        const bool samePixels = !saved.isNull() && saved.convertToFormat(QImage::Format_ARGB32) ==
                                                       grab.image.convertToFormat(QImage::Format_ARGB32);
        QFile chain(QDir(folder).filePath(grab.name + QStringLiteral(".focus.txt")));
        const bool sameChain =
            chain.open(QIODevice::ReadOnly) && QString::fromUtf8(chain.readAll()) == grab.focusChain;
        out << (samePixels ? "same pixels    " : "PIXELS DIFFER  ")
            << (sameChain ? "same Tab order    " : "TAB ORDER DIFFERS ") << grab.name << '\n';
        if (!samePixels || !sameChain)
            ++differing;
    }
    return differing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No session bus (the main window's notifications) and no keyring of the user's.
    QTemporaryDir runtime;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    // Both ports held for the run: the main window finds its signal port taken and stays without
    // signals, and its heartbeats go nowhere.
    const test::HeldPort signalPort(test::HeldPort::Kind::Udp);
    const test::HeldPort heartbeatPort(test::HeldPort::Kind::Udp);
    qputenv("ORVANDEL_SIGNAL_PORT", QByteArray::number(signalPort.number()));
    qputenv("ORVANDEL_HEARTBEAT_PORT", QByteArray::number(heartbeatPort.number()));
    QApplication app(argc, argv);
    platform::SubstituteWindowsFaces();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3 ||
        (arguments[1] != QLatin1String("save") && arguments[1] != QLatin1String("compare"))) {
        QTextStream(stderr) << "usage: form_grabs save|compare <folder>\n";
        return 2;
    }
    return arguments[1] == QLatin1String("save") ? save(arguments[2]) : compare(arguments[2]);
}
