/*
 * Builds the password-change window from its form and wires it to a features::PasswordChange. OK
 * passes the four fields to confirm. The change's notices are shown over the dialog. An unanswered
 * request clears the password fields but leaves the dialog open, a success clears them and closes,
 * and a refusal closes. The account field starts with the session's phone.
 */
#include "account/ChangePasswordDialog.h"

#include "account/PasswordFields.h"
#include "features/PasswordChange.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/WindowPlacement.h"
#include "session/BusyWindow.h"
#include "session/Notices.h"
#include "session/Session.h"
#include "ui_ChangePasswordDialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace orvandel::account {

ChangePasswordDialog::ChangePasswordDialog(session::Session& session, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      change_(new features::PasswordChange(session, this))
{
    // Closing deletes the dialog, and with it change_, which is its child.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::DesignedFont(platform::kSongTi, 16));

    // The layout is the form's; here the controls get their work.
    Ui::ChangePasswordDialog form;
    form.setupUi(this);
    // The form object is local, so only these pointers to its widgets outlive the constructor; the
    // widgets themselves belong to this dialog.
    account_ = form.ed_acct;
    oldPassword_ = form.ed_oldpsw;
    newPassword_ = form.ed_psw1;
    repetition_ = form.ed_psw2;
    QPushButton* ok = form.btn_ok;
    QPushButton* cancel = form.btn_close;

    new PasswordFieldRules(newPassword_, repetition_, this);
    new session::BusyCursor(this, change_->request(), this);
    connect(ok, &QPushButton::clicked, this, [this] {
        change_->confirm(account_->text(), oldPassword_->text(), newPassword_->text(), repetition_->text());
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(change_, &features::PasswordChange::notice, this,
            [this](const session::Notice& notice) { session::ShowNotice(this, notice); });
    // Only the three password fields are cleared; the account field keeps its text.
    connect(change_, &features::PasswordChange::unanswered, this, &ChangePasswordDialog::clearPasswords);
    connect(change_, &features::PasswordChange::changed, this, [this] {
        clearPasswords();
        close();
    });
    connect(change_, &features::PasswordChange::refused, this, &QWidget::close);

    account_->setText(session.account().phone);

    // Placement comes last, after the form has set the dialog's size.
    platform::CentreWindow(this, owner);
}

void ChangePasswordDialog::clearPasswords()
{
    oldPassword_->clear();
    newPassword_->clear();
    repetition_->clear();
}

} // namespace orvandel::account
