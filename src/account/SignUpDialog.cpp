/*
 * Builds the sign-up dialog from its designer form, sends the button clicks to `features::SignUp`
 * and shows what that object reports back: notices in a message box, the code-sent hint, a
 * countdown on the get-code button, a trimmed password and the end of an attempt. The dialog
 * deletes itself when closed, which is why the login dialog holds it in a `QPointer`.
 */
#include "account/SignUpDialog.h"

#include "account/PasswordFields.h"
#include "features/SignUp.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/WindowPlacement.h"
#include "session/BusyWindow.h"
#include "session/Notices.h"
#include "ui_SignUpDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvandel::account {

SignUpDialog::SignUpDialog(protocol::Transport& transport, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      signUp_(new features::SignUp(transport, this))
{
    // Every way out (the close box, the cancel button, a successful sign-up) frees the dialog, and
    // with it `signUp_`, which is its child.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::DesignedFont(platform::kSongTi, 16));

    // The layout is the form's; here the controls get their work.
    Ui::SignUpDialog form;
    // The form object is local and only its widget pointers are kept; the widgets are children of
    // the dialog and outlive it.
    form.setupUi(this);
    mobile_ = form.ed_phone;
    code_ = form.edt_vcode;
    getCode_ = form.btn_getcode;
    codeSentHint_ = form.lbl_code;
    password_ = form.ed_psw1;
    repetition_ = form.ed_psw2;
    fallbackLine_ = form.lbl3;
    QPushButton* ok = form.btn_ok;
    QPushButton* cancel = form.btn_close;
    codeSentHint_->setFont(platform::DesignedFont(platform::kSongTi, 12));
    codeSentHint_->hide();
    // Its double click is caught in `eventFilter`.
    fallbackLine_->installEventFilter(this);

    // Both helpers are parented to the dialog, so no pointer is kept and they go with it.
    new PasswordFieldRules(password_, repetition_, this);
    new session::BusyCursor(this, signUp_->request(), this);
    // The fields are read at click time, not when connected.
    connect(getCode_, &QPushButton::clicked, this, [this] { signUp_->sendCode(mobile_->text()); });
    connect(ok, &QPushButton::clicked, this, [this] {
        signUp_->signUp(mobile_->text(), code_->text(), password_->text(), repetition_->text());
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(signUp_, &features::SignUp::notice, this,
            [this](const session::Notice& notice) { session::ShowNotice(this, notice); });
    connect(signUp_, &features::SignUp::codeSent, codeSentHint_, &QWidget::show);
    // Re-enabled by `showCodeCooldown` once the count reaches zero.
    connect(signUp_, &features::SignUp::codeCooldownStarted, this, [this] { getCode_->setEnabled(false); });
    connect(signUp_, &features::SignUp::codeCooldown, this, &SignUpDialog::showCodeCooldown);
    connect(signUp_, &features::SignUp::passwordTrimmed, password_, &QLineEdit::setText);
    connect(signUp_, &features::SignUp::answered, this, &SignUpDialog::startOver);

    platform::CentreWindow(this);
}

bool SignUpDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed: the base filter still sees it.
    if (watched == fallbackLine_ && event->type() == QEvent::MouseButtonDblClick)
        useFallbackCode();
    return QDialog::eventFilter(watched, event);
}

void SignUpDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter in a field does not confirm, and Escape does not close: only the buttons do.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting it and returning keeps `QDialog` from rejecting on Escape or pressing the
        // default button on Enter.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SignUpDialog::showCodeCooldown(int secondsLeft)
{
    // For example, 42 seconds left shows "获取(42S)"; zero or less re-enables the button and
    // restores its plain label.
    if (secondsLeft > 0) {
        getCode_->setText(QStringLiteral("获取(") + QString::number(secondsLeft) + QStringLiteral("S)"));
        return;
    }
    getCode_->setEnabled(true);
    getCode_->setText(QStringLiteral("获取"));
}

void SignUpDialog::useFallbackCode()
{
    code_->setText(QString::fromLatin1(features::kFallbackCode));
}

void SignUpDialog::startOver(bool signedUp)
{
    mobile_->clear();
    password_->clear();
    repetition_->clear();
    // After a failed attempt the fields are emptied but the dialog stays open; the code field
    // keeps its text.
    if (signedUp)
        close();
}

} // namespace orvandel::account
