#pragma once

#include <QString>
#include <QStringList>

namespace orvandel::platform {

// Every message the user sees goes through these boxes. The production implementation
// shows application-modal QMessageBoxes; tests install a MessageRecorder instead so that
// nothing ever blocks.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void info(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual bool askYesNo(const QString& text) = 0;
    // A plain box with its own caption and an OK button (version notice, export).
    virtual void plain(const QString& caption, const QString& text) = 0;
};

inline constexpr const char* kMessageCaption = "提示";

void setMessageBoxes(MessageBoxes* replacement); // nullptr restores the real boxes
MessageBoxes& messageBoxes();

void ShowInfoMessage(const QString& text);
void ShowErrorMessage(const QString& text);
bool AskYesNo(const QString& text);
void ShowPlainMessage(const QString& caption, const QString& text);

// Records every box instead of showing it; AskYesNo answers with `answer`.
class MessageRecorder : public MessageBoxes {
public:
    struct Entry {
        QString kind; // "info", "error", "question" or "plain"
        QString text;
        QString caption;
    };

    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void info(const QString& text) override { entries.push_back({QStringLiteral("info"), text, kMessageCaption}); }
    void error(const QString& text) override
    {
        entries.push_back({QStringLiteral("error"), text, kMessageCaption});
    }
    bool askYesNo(const QString& text) override
    {
        entries.push_back({QStringLiteral("question"), text, kMessageCaption});
        return answer;
    }
    void plain(const QString& caption, const QString& text) override
    {
        entries.push_back({QStringLiteral("plain"), text, caption});
    }

    QStringList texts() const;
    void clear() { entries.clear(); }

    QList<Entry> entries;
    bool answer = true;

private:
    MessageBoxes* previous_;
};

} // namespace orvandel::platform
