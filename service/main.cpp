// orvandel-service: the stand-in data service that the client, its demo and its tests run
// against on one machine.
#include "platform/Logging.h"
#include "service/DataService.h"
#include "service/ServiceOptions.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>

using namespace orvandel::service;

namespace {

std::mutex consoleMutex;

void printLine(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::lock_guard lock(consoleMutex);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The picture is drawn with Qt's painter, which needs fonts but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Log lines go to standard error with their time, level and category; the console lines above
    // them on standard output stay as they are. QT_LOGGING_RULES turns on the debug lines.
    const orvandel::platform::LogSink log({.standardError = true, .filePath = {}, .fileLimits = {}});

    const ParsedOptions parsed = ParseServiceOptions(app.arguments().mid(1));
    if (parsed.options.help) {
        std::fputs(ServiceUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "orvandel-service: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     ServiceUsage().toLocal8Bit().constData());
        return 2;
    }

    // SIGINT and SIGTERM are taken by sigwait below; every thread started from here on
    // inherits the blocked mask, so the signal reaches the main thread only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const ServiceOptions& options = parsed.options;
    DataService service(options, printLine);
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "orvandel-service: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    printLine(QStringLiteral("http-port %1").arg(service.httpPort()));
    printLine(QStringLiteral("udp-port %1").arg(service.udpPort()));
    printLine(QStringLiteral("picture-port %1").arg(service.picturePort()));
    const QString host = options.bindAddress;
    printLine(QStringLiteral("data service   http://%1:%2/QH").arg(host).arg(service.httpPort()));
    printLine(
        QStringLiteral("message gateway http://%1:%2/message/sendmessage").arg(host).arg(service.httpPort()));
    printLine(QStringLiteral("group picture  http://%1:%2/down/wx.jpg").arg(host).arg(service.picturePort()));
    printLine(QStringLiteral("heartbeats     udp %1:%2").arg(host).arg(service.udpPort()));
    printLine(QStringLiteral("database       %1").arg(options.databasePath));
    printLine(QStringLiteral("service time   %1")
                  .arg(service.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    if (options.demoSignalSeconds > 0)
        printLine(QStringLiteral("demo signals   one every %1 s from the latest recorded trading day")
                      .arg(options.demoSignalSeconds));
    printLine(QStringLiteral("demo account   %1  password %2")
                  .arg(QLatin1String(kDemoAccount), QLatin1String(kDemoPassword)));

    int received = 0;
    sigwait(&stopSignals, &received);
    printLine(QStringLiteral("stopping (signal %1)").arg(received));
    service.stop();
    return 0;
}
