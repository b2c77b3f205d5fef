/*
 * Collects every Qt log message as a "level category: text" line while a LogCapture lives. The
 * constructor makes the list before installing the handler, and the destructor puts back the
 * previous handler before dropping the list. A mutex guards the list, since messages may come from
 * any thread.
 */
#include "testing/LogCapture.h"

#include "platform/Logging.h"

#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace orvandel::test {
namespace {

std::mutex captureMutex;
std::unique_ptr<QStringList> captured;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString line = QStringLiteral("%1 %2: %3")
                             .arg(QLatin1String(platform::LogLevelName(type)),
                                  QLatin1String(context.category ? context.category : "default"), message);
    std::lock_guard lock(captureMutex);
    // A message arriving after the list was dropped is discarded.
    if (captured)
        captured->append(line);
}

} // namespace

LogCapture::LogCapture()
{
    {
        std::lock_guard lock(captureMutex);
        captured = std::make_unique<QStringList>();
    }
    previousHandler = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    std::lock_guard lock(captureMutex);
    captured.reset();
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(captureMutex);
    return *captured;
}

QStringList LogCapture::linesWith(const QString& text) const
{
    return lines().filter(text);
}

QStringList LogCapture::linesOf(const char* category) const
{
    // With category "net", "warning net: x" matches but "warning network: x" does not, because ":
    // " must follow the escaped name.
    const QRegularExpression prefix(
        QStringLiteral("^\\w+ %1: ").arg(QRegularExpression::escape(QLatin1String(category))));
    return lines().filter(prefix);
}

} // namespace orvandel::test
