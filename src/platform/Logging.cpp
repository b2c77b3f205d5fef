/*
 * Sends every message of the process to standard error and to a log file whose size is capped.
 * RotatingLogFile keeps one open descriptor, reopens it when the path now names another file, and
 * moves older copies to numbered names before a line would pass the cap. FormatLogLine turns each
 * Qt message into one line. LogSink installs handleMessage as Qt's handler and puts the options
 * and the file in a mutex-guarded global that the handler reads for every message.
 */
#include "platform/Logging.h"

#include "platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvandel::platform {

// The path is encoded to the system's file-name bytes once, because every open, stat, rename and
// unlink below needs that form.
RotatingLogFile::RotatingLogFile(QString path, LogFileLimits limits)
    : path_(std::move(path)), nativePath_(QFile::encodeName(path_)), limits_(limits)
{
}

RotatingLogFile::~RotatingLogFile()
{
    close();
}

void RotatingLogFile::close()
{
    // Safe to call more than once: fd_ is -1 after the first call, so a descriptor is never closed
    // twice.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool RotatingLogFile::openCurrent()
{
    if (!MakeOwnerOnlyFolders(QFileInfo(path_).absolutePath()))
        return false;
    // O_APPEND puts each write at the current end even when another process writes the same file.
    // O_NOFOLLOW makes a symlink at the path fail the open. O_NONBLOCK keeps a FIFO there from
    // blocking the open.
    fd_ = ::open(nativePath_.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                 S_IRUSR | S_IWUSR);
    if (fd_ < 0)
        return false;
    struct stat info
    {
    };
    // Only a plain file of our own is written, and only the owner may read it, whatever the umask
    // or an earlier version left.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || ::fchmod(fd_, S_IRUSR | S_IWUSR) != 0) {
        close();
        return false;
    }
    return true;
}

void RotatingLogFile::rotate()
{
    close();
    // With path "log": numbered(2) is "log.2".
    const auto numbered = [this](int n) { return nativePath_ + '.' + QByteArray::number(n); };
    // With no files kept, the full file is deleted and the next openCurrent starts an empty one.
    if (limits_.keptFiles <= 0) {
        ::unlink(nativePath_.constData());
        return;
    }
    ::unlink(numbered(limits_.keptFiles).constData());
    // With keptFiles 3: "log.3" is deleted, then "log.2" becomes "log.3", "log.1" becomes "log.2",
    // and "log" becomes "log.1". A rename whose source does not exist fails, and the loop goes on.
    for (int n = limits_.keptFiles - 1; n >= 1; --n)
        ::rename(numbered(n).constData(), numbered(n + 1).constData());
    ::rename(nativePath_.constData(), numbered(1).constData());
}

bool RotatingLogFile::append(const QByteArray& line)
{
    // Another copy of the program may have rotated the file since this one last wrote.
    if (fd_ >= 0) {
        // Compares the open file with what the path names now. A rename by another copy's
        // rotation, or a deleted path, closes the old descriptor so that the lines go to the
        // current file.
        struct stat open
        {
        }, named{};
        if (::fstat(fd_, &open) != 0 || ::lstat(nativePath_.constData(), &named) != 0 ||
            open.st_ino != named.st_ino || open.st_dev != named.st_dev)
            close();
    }
    if (fd_ < 0 && !openCurrent())
        return false;
    struct stat info
    {
    };
    if (::fstat(fd_, &info) != 0)
        return false;
    // An empty file is never rotated, so a single line longer than maxBytes is still written.
    // Example: with the default cap of 1048576, a file of 1048000 bytes and a 600-byte line come
    // to 1048600, so the file rotates first.
    if (info.st_size > 0 && info.st_size + line.size() > limits_.maxBytes) {
        rotate();
        if (!openCurrent())
            return false;
    }
    return WriteAll(fd_, line);
}

const char* LogLevelName(QtMsgType type)
{
    // The switch has no default, so a value outside the five types falls through to "unknown".
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "unknown";
}

QByteArray FormatLogLine(QtMsgType type, const char* category, const QString& message, const QDateTime& when)
{
    QString text = message;
    // Only line feeds are escaped; a message "a\nb" is written as the six characters a\nb on one
    // line.
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QByteArray line = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    line += ' ';
    line += LogLevelName(type);
    line += ' ';
    // Messages without a category are labelled "default".
    line += category ? category : "default";
    line += ": ";
    line += text.toUtf8();
    line += '\n';
    return line;
}

QString LogFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule: a relative or empty XDG_STATE_HOME is ignored.
    const QString base =
        QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    // cleanPath removes doubled or trailing slashes, so a value of "/s/" gives "/s/orvandel".
    return QDir::cleanPath(base + QStringLiteral("/orvandel"));
}

namespace {

// All that the handler needs for one message. It is owned by activeSink while a LogSink lives.
struct ActiveSink
{
    LogOptions options;
    std::optional<RotatingLogFile> file;
    // The handler that was in place before, which the LogSink destructor puts back.
    QtMessageHandler previous = nullptr;
};

// The message handler is a plain function, so the sink it writes to has to be reachable from
// one. Messages come from any thread; the mutex keeps their lines whole and the sink alive while
// a line is written.
std::mutex sinkMutex;
std::unique_ptr<ActiveSink> activeSink;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The line is formatted before the lock is taken, so other threads wait only for the write
    // itself.
    const QByteArray line = FormatLogLine(type, context.category, message, QDateTime::currentDateTime());
    std::lock_guard lock(sinkMutex);
    // A message that arrives after the sink has been removed is dropped.
    if (!activeSink)
        return;
    if (activeSink->options.standardError)
        WriteAll(STDERR_FILENO, line);
    // The result of append is ignored: a line that cannot be written is lost.
    if (activeSink->file)
        activeSink->file->append(line);
}

} // namespace

LogSink::LogSink(LogOptions options)
{
    // The sink is built outside the lock and then published in one step.
    auto sink = std::make_unique<ActiveSink>();
    sink->options = std::move(options);
    if (!sink->options.filePath.isEmpty())
        sink->file.emplace(sink->options.filePath, sink->options.fileLimits);
    {
        std::lock_guard lock(sinkMutex);
        // Only one LogSink may exist at a time; a second one would replace the first one's sink.
        Q_ASSERT(!activeSink);
        // The sink is in place before the handler is installed, so the very first message handled
        // already finds it.
        activeSink = std::move(sink);
    }
    // The lowest-priority rules: a configuration file or QT_LOGGING_RULES still switch them on.
    QLoggingCategory::setFilterRules(QStringLiteral("orvandel.*.debug=false"));
    const QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    std::lock_guard lock(sinkMutex);
    // handleMessage never reads previous, so a message handled before this assignment needs no
    // earlier value.
    activeSink->previous = previous;
}

LogSink::~LogSink()
{
    std::unique_ptr<ActiveSink> sink;
    {
        std::lock_guard lock(sinkMutex);
        // After this move, any message still being handled finds no sink. The file closes when
        // `sink` goes at the end of the destructor.
        sink = std::move(activeSink);
    }
    qInstallMessageHandler(sink->previous);
    // An empty rule string clears the filter rules set by the constructor.
    QLoggingCategory::setFilterRules(QString());
}

} // namespace orvandel::platform
