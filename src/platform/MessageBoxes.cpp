/*
 * Routes every user-facing box through one MessageBoxes object: the installed replacement when
 * there is one, otherwise a module-level widget implementation that shows QMessageBoxes.
 * MessageRecorder installs itself for its lifetime and records the calls instead.
 */
#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace orvandel::platform {
namespace {

class WidgetMessageBoxes : public MessageBoxes {
public:
    void info(const QString& text) override { show(QMessageBox::Information, text); }
    void error(const QString& text) override { show(QMessageBox::Critical, text); }

    // Returns true only when the Yes button was clicked; closing the box any other way gives
    // false.
    bool askYesNo(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), text);
        QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        return box.clickedButton() == yes;
    }

    void plain(const QString& caption, const QString& text) override
    {
        // Unlike the other boxes, this one is parented to the active window and is not made
        // application-modal here.
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

private:
    static void show(QMessageBox::Icon icon, const QString& text)
    {
        QMessageBox box(icon, QString::fromUtf8(kMessageCaption), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
};

WidgetMessageBoxes widgetBoxes;
MessageBoxes* installed = nullptr;

} // namespace

void setMessageBoxes(MessageBoxes* replacement)
{
    // Passing nullptr makes messageBoxes() fall back to widgetBoxes.
    installed = replacement;
}

MessageBoxes& messageBoxes()
{
    return installed ? *installed : widgetBoxes;
}

void ShowInfoMessage(const QString& text)
{
    messageBoxes().info(text);
}

void ShowErrorMessage(const QString& text)
{
    messageBoxes().error(text);
}

bool AskYesNo(const QString& text)
{
    return messageBoxes().askYesNo(text);
}

void ShowPlainMessage(const QString& caption, const QString& text)
{
    messageBoxes().plain(caption, text);
}

// Recorders stack: each one saves the one installed before it and puts it back when it goes, so
// they must be destroyed in the reverse order of their creation.
MessageRecorder::MessageRecorder() : previous_(installed)
{
    installed = this;
}

MessageRecorder::~MessageRecorder()
{
    installed = previous_;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    // The texts come in the order the boxes were asked for.
    for (const Entry& e : entries)
        out << e.text;
    return out;
}

} // namespace orvandel::platform
