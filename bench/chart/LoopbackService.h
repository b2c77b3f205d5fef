#pragma once

// The stand-in service started inside a benchmark program on free loopback ports, with its clock
// fixed at `now`, and the client's endpoint variables pointed at it.

#include "service/DataService.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace orvandel::bench {

class LoopbackService
{
public:
    // `extraOptions` are further command-line options of the service (for example a reply delay).
    LoopbackService(const QDateTime& now, const QStringList& extraOptions = {})
    {
        QStringList arguments{
            QStringLiteral("--http-port"),    QStringLiteral("0"),
            QStringLiteral("--udp-port"),     QStringLiteral("0"),
            QStringLiteral("--picture-port"), QStringLiteral("0"),
            QStringLiteral("--db"),           dir_.filePath(QStringLiteral("bench.sqlite")),
            QStringLiteral("--now"),          now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        arguments += extraOptions;
        service_ = std::make_unique<service::DataService>(service::ParseServiceOptions(arguments).options,
                                                          [](const QString&) {});
        QString error;
        started_ = service_->start(&error);
        if (!started_) {
            std::fprintf(stderr, "the service did not start: %s\n", qPrintable(error));
            return;
        }
        qputenv("ORVANDEL_SERVICE_HOST", "127.0.0.1");
        qputenv("ORVANDEL_SERVICE_PORT", QByteArray::number(service_->httpPort()));
    }

    bool started() const { return started_; }
    void stop() { service_->stop(); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<service::DataService> service_;
    bool started_ = false;
};

} // namespace orvandel::bench
