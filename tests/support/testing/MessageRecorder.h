#pragma once

#include "platform/widgets/MessageBoxes.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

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
        // The window the box would have been shown over (MessageOwnerWindow); none when it
        // has gone since.
        QPointer<QWidget> window;
    };

    MessageRecorder() : previous_(replace(this)) {}
    ~MessageRecorder() override { replace(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void info(const QWidget* owner, const QString& text) override
    {
        record(owner, QStringLiteral("info"), text);
    }
    void error(const QWidget* owner, const QString& text) override
    {
        record(owner, QStringLiteral("error"), text);
    }
    bool askYesNo(const QWidget* owner, const QString& text) override
    {
        record(owner, QStringLiteral("question"), text);
        return answer;
    }
    void plain(const QWidget* owner, const QString& caption, const QString& text) override
    {
        entries.push_back({QStringLiteral("plain"), text, caption, platform::MessageOwnerWindow(owner)});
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
    void record(const QWidget* owner, const QString& kind, const QString& text)
    {
        entries.push_back(
            {kind, text, QString::fromUtf8(platform::kMessageCaption), platform::MessageOwnerWindow(owner)});
    }

    MessageBoxes* previous_;
};

} // namespace orvandel::test
