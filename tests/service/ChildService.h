#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace orvandel::test {

// The service executable as a child process that the test starts and ends by its pid, on
// free loopback ports with a fixed clock. It records no signals: their recording at start
// would run beside what the test measures.
class ChildService
{
public:
    explicit ChildService(const QString& database, const QStringList& extra = {})
    {
        process_.setProgram(QStringLiteral(ORVANDEL_SERVICE_EXE));
        process_.setArguments(QStringList{"--http-port", "0", "--udp-port", "0", "--picture-port", "0",
                                          "--db", database, "--now", "2026-12-10 14:20:00", "--no-signals"} +
                              extra);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000))
            return;
        // The first line names the HTTP port.
        QByteArray out;
        while (!out.contains('\n') && process_.waitForReadyRead(20000))
            out += process_.readAllStandardOutput();
        const QByteArray first = out.left(out.indexOf('\n'));
        if (first.startsWith("http-port "))
            port_ = first.mid(10).toUShort();
    }
    ~ChildService()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished(10000);
        }
    }
    ChildService(const ChildService&) = delete;
    ChildService& operator=(const ChildService&) = delete;

    quint16 port() const { return port_; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/QH").arg(port_); }
    pid_t pid() const { return static_cast<pid_t>(process_.processId()); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace orvandel::test
