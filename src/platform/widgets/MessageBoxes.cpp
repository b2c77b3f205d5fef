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
    void info(const QString& text) override { show(QMessageBox::Information, text); }
    void error(const QString& text) override { show(QMessageBox::Critical, text); }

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

} // namespace

template <> MessageBoxes* Replaceable<MessageBoxes>::replacement_ = nullptr;

MessageBoxes& MessageBoxes::real()
{
    static WidgetMessageBoxes boxes;
    return boxes;
}

void ShowInfoMessage(const QString& text)
{
    MessageBoxes::current().info(text);
}

void ShowErrorMessage(const QString& text)
{
    MessageBoxes::current().error(text);
}

bool AskYesNo(const QString& text)
{
    return MessageBoxes::current().askYesNo(text);
}

void ShowPlainMessage(const QString& caption, const QString& text)
{
    MessageBoxes::current().plain(caption, text);
}

} // namespace orvandel::platform
