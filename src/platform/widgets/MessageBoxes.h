#pragma once

#include "platform/Replaceable.h"

#include <QString>

namespace orvandel::platform {

// Every message the user sees goes through these boxes: application-modal message boxes with
// the caption "提示", and a plain box with a caption of its own.
class MessageBoxes : public Replaceable<MessageBoxes>
{
public:
    virtual ~MessageBoxes() = default;
    virtual void info(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual bool askYesNo(const QString& text) = 0;
    // A plain box with its own caption and an OK button (version notice, export).
    virtual void plain(const QString& caption, const QString& text) = 0;

private:
    friend class Replaceable<MessageBoxes>;
    // The service itself: real message boxes.
    static MessageBoxes& real();
};

template <> MessageBoxes* Replaceable<MessageBoxes>::replacement_;

inline constexpr const char* kMessageCaption = "提示";

void ShowInfoMessage(const QString& text);
void ShowErrorMessage(const QString& text);
bool AskYesNo(const QString& text);
void ShowPlainMessage(const QString& caption, const QString& text);

} // namespace orvandel::platform
