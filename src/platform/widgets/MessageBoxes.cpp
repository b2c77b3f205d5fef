/*
 * Shows the program's modal message boxes through the replaceable MessageBoxes service: the free
 * functions forward to MessageBoxes::current(), which gives a test's replacement or the widget
 * boxes made here. Every box gets the window that MessageOwnerWindow picks as its parent, and runs
 * its own event loop through exec until it is closed.
 */
#include "platform/widgets/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace orvandel::platform {
namespace {

class WidgetMessageBoxes : public MessageBoxes
{
public:
    void info(const QWidget* owner, const QString& text) override
    {
        show(owner, QMessageBox::Information, text);
    }
    void error(const QWidget* owner, const QString& text) override
    {
        show(owner, QMessageBox::Critical, text);
    }

    // Any way of closing the box other than a click on the yes button gives false.
    bool askYesNo(const QWidget* owner, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), text, QMessageBox::NoButton,
                        MessageOwnerWindow(owner));
        QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        return box.clickedButton() == yes;
    }

    // Unlike the other boxes, this one takes the caller's caption and sets no modality itself.
    void plain(const QWidget* owner, const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, MessageOwnerWindow(owner));
        box.exec();
    }

private:
    static void show(const QWidget* owner, QMessageBox::Icon icon, const QString& text)
    {
        QMessageBox box(icon, QString::fromUtf8(kMessageCaption), text, QMessageBox::Ok,
                        MessageOwnerWindow(owner));
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
};

} // namespace

template <> MessageBoxes* Replaceable<MessageBoxes>::replacement_ = nullptr;

MessageBoxes& MessageBoxes::real()
{
    // Made on first use and kept for the rest of the program.
    static WidgetMessageBoxes boxes;
    return boxes;
}

QWidget* MessageOwnerWindow(const QWidget* owner)
{
    QWidget* window = owner ? owner->window() : nullptr;
    // An owner's window counts only while it is shown and not minimized, so a box does not sit
    // over a hidden or iconified window; otherwise the active window is used, which may be null.
    if (window && window->isVisible() && !window->isMinimized())
        return window;
    return QApplication::activeWindow();
}

void ShowInfoMessage(const QWidget* owner, const QString& text)
{
    MessageBoxes::current().info(owner, text);
}

void ShowErrorMessage(const QWidget* owner, const QString& text)
{
    MessageBoxes::current().error(owner, text);
}

bool AskYesNo(const QWidget* owner, const QString& text)
{
    return MessageBoxes::current().askYesNo(owner, text);
}

void ShowPlainMessage(const QWidget* owner, const QString& caption, const QString& text)
{
    MessageBoxes::current().plain(owner, caption, text);
}

} // namespace orvandel::platform
