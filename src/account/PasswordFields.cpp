#include "account/PasswordFields.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace orvandel::account {

PasswordFieldRules::PasswordFieldRules(QLineEdit* password, QLineEdit* repetition, QObject* parent)
    : QObject(parent), password_(password), repetition_(repetition)
{
    password_->installEventFilter(this);
    repetition_->installEventFilter(this);
}

void PasswordFieldRules::passwordLeft()
{
    // The field takes 12 characters and its label says 3 to 12, yet a 12-character password
    // has always been emptied here; the service's accounts rely on at most 11.
    const qsizetype length = password_->text().size();
    if (length < kShortestPassword || length > kLongestKeptPassword)
        password_->clear();
}

void PasswordFieldRules::repetitionLeft()
{
    if (repetition_->text() != password_->text())
        repetition_->clear();
}

bool PasswordFieldRules::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus to another control of the dialog counts as leaving the
        // field; switching to another window or opening a context menu does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == password_)
                passwordLeft();
            else if (watched == repetition_)
                repetitionLeft();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvandel::account
