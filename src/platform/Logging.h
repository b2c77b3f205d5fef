#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace orvandel::platform {

struct LogFileLimits
{
    qint64 maxBytes = 1024 * 1024;
    int keptFiles = 3; // old files beside the current one
};

// A log file that never grows without bound: when the next line would take it past maxBytes, it
// becomes <path>.1 (older ones move up to <path>.<keptFiles>, the oldest is dropped) and a new
// file is begun. The file is its owner's only (0600), its folders too (0700); a symlink at the
// path is never followed. Another process that rotates the same file is noticed and followed.
class RotatingLogFile
{
public:
    explicit RotatingLogFile(QString path, LogFileLimits limits = {});
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // False when the line could not be written; nothing else happens then.
    bool append(const QByteArray& line);

private:
    bool openCurrent();
    void close();
    void rotate();

    QString path_;
    QByteArray nativePath_;
    LogFileLimits limits_;
    int fd_ = -1;
};

// "debug", "info", "warning", "critical" or "fatal".
const char* LogLevelName(QtMsgType type);

// One line of the log: "2026-12-13 14:31:05.123 warning orvandel.protocol: text", with the
// message's own line breaks written as "\n" so that every entry stays one line.
QByteArray FormatLogLine(QtMsgType type, const char* category, const QString& message, const QDateTime& when);

// $XDG_STATE_HOME/orvandel, or ~/.local/state/orvandel when the variable is unset or not absolute.
QString LogFolder();

struct LogOptions
{
    bool standardError = true;
    QString filePath; // empty: no file
    LogFileLimits fileLimits;
};

// While it lives, every message of the process (Qt's own included) goes to standard error and to
// the log file, and debug lines of the program's categories are off unless QT_LOGGING_RULES or a
// logging configuration file turns them on. A line that cannot be written is dropped without a
// word. One sink at a time; the previous message handler is back when it ends.
class LogSink
{
public:
    explicit LogSink(LogOptions options);
    ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;
};

} // namespace orvandel::platform
