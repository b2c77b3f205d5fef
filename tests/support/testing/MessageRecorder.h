#pragma once

#include "platform/widgets/MessageBoxes.h"

#include <QList>
#include <QStringList>

namespace orvandel::test {

// Records every message box instead of showing it, from its creation to its destruction;
// AskYesNo answers with `answer`.
class MessageRecorder : public platform::MessageBoxes
{
public:
    struct Entry
    {
        QString kind; // "info", "error", "question" or "plain"
        QString text;
        QString caption;
    };

    MessageRecorder() : previous_(replace(this)) {}
    ~MessageRecorder() override { replace(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void info(const QString& text) override { record(QStringLiteral("info"), text); }
    void error(const QString& text) override { record(QStringLiteral("error"), text); }
    bool askYesNo(const QString& text) override
    {
        record(QStringLiteral("question"), text);
        return answer;
    }
    void plain(const QString& caption, const QString& text) override
    {
        entries.push_back({QStringLiteral("plain"), text, caption});
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Entry& e : entries)
            out << e.text;
        return out;
    }
    void clear() { entries.clear(); }

    QList<Entry> entries;
    bool answer = true;

private:
    void record(const QString& kind, const QString& text)
    {
        entries.push_back({kind, text, QString::fromUtf8(platform::kMessageCaption)});
    }

    MessageBoxes* previous_;
};

} // namespace orvandel::test
