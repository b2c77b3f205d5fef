#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvandel::test {

// Collects every log line (category, a colon, the message) from its creation to its
// destruction, instead of printing it.
class LogCapture
{
public:
    LogCapture() : previous_(qInstallMessageHandler(&LogCapture::collect)) { active_ = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        active_ = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    // The lines of one category, e.g. "orvandel.session".
    QStringList linesOf(const char* category) const
    {
        const QString prefix = QString::fromLatin1(category) + QLatin1Char(':');
        QStringList found;
        for (const QString& line : lines())
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (!active_)
            return;
        QMutexLocker lock(&active_->mutex_);
        active_->lines_ << QString::fromLatin1(context.category ? context.category : "default") +
                               QStringLiteral(": ") + message;
    }

    static inline LogCapture* active_ = nullptr;
    QtMessageHandler previous_;
    mutable QMutex mutex_;
    QStringList lines_;
};

} // namespace orvandel::test
