#pragma once

#include "platform/Replaceable.h"

#include <QString>

class QWidget;

namespace orvandel::platform {

// Every message the user sees goes through these boxes: application-modal message boxes with
// the caption "提示", and a plain box with a caption of its own.
//
// Each box belongs to the window that has something to say (`owner`, or the window it sits in),
// so that the desktop shows it over that window and keeps it with it. A hidden owner (the main
// window in the tray) cannot hold a box; the active window takes it then, or none.
class MessageBoxes : public Replaceable<MessageBoxes>
{
public:
    virtual ~MessageBoxes() = default;
    virtual void info(const QWidget* owner, const QString& text) = 0;
    virtual void error(const QWidget* owner, const QString& text) = 0;
    virtual bool askYesNo(const QWidget* owner, const QString& text) = 0;
    // A plain box with its own caption and an OK button (version notice, export).
    virtual void plain(const QWidget* owner, const QString& caption, const QString& text) = 0;

private:
    friend class Replaceable<MessageBoxes>;
    // The service itself: real message boxes.
    static MessageBoxes& real();
};

template <> MessageBoxes* Replaceable<MessageBoxes>::replacement_;

inline constexpr const char* kMessageCaption = "提示";

void ShowInfoMessage(const QWidget* owner, const QString& text);
void ShowErrorMessage(const QWidget* owner, const QString& text);
bool AskYesNo(const QWidget* owner, const QString& text);
void ShowPlainMessage(const QWidget* owner, const QString& caption, const QString& text);

// The window a box of `owner` is shown over: the owner's window while it is visible, otherwise
// the active window, otherwise none.
QWidget* MessageOwnerWindow(const QWidget* owner);

} // namespace orvandel::platform
