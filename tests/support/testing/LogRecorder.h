#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace orvandel::test {

// Records the log lines of one category (for example "orvandel.stats") from its creation to its
// destruction; lines of other categories go where they went before.
class LogRecorder
{
public:
    explicit LogRecorder(const char* category) : category_(category)
    {
        current_ = this;
        previous_ = qInstallMessageHandler(&LogRecorder::record);
    }
    ~LogRecorder()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    QList<std::pair<QtMsgType, QString>> lines; // type and text, in order

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (current_ && context.category && current_->category_ == context.category)
            current_->lines.append({type, text});
        else if (current_ && current_->previous_)
            current_->previous_(type, context, text);
    }

    static inline LogRecorder* current_ = nullptr;
    QByteArray category_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace orvandel::test
