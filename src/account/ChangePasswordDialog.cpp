#include "account/ChangePasswordDialog.h"

#include "account/Logging.h"

#include "account/PasswordFields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/WindowPlacement.h"
#include "protocol/AccountFields.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/Session.h"
#include "ui_ChangePasswordDialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace orvandel::account {
namespace {

} // namespace

ChangePasswordDialog::ChangePasswordDialog(session::Session& session, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      session_(session)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::WindowsFont(QString::fromUtf8(platform::kSongTi), 16));

    // The layout is the form's; here the controls get their work.
    Ui::ChangePasswordDialog form;
    form.setupUi(this);
    account_ = form.ed_acct;
    oldPassword_ = form.ed_oldpsw;
    newPassword_ = form.ed_psw1;
    repetition_ = form.ed_psw2;
    QPushButton* ok = form.btn_ok;
    QPushButton* cancel = form.btn_close;

    new PasswordFieldRules(newPassword_, repetition_, this);
    connect(ok, &QPushButton::clicked, this, &ChangePasswordDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    account_->setText(session_.account().phone);

    platform::CentreWindow(this, owner);
}

void ChangePasswordDialog::clearPasswords()
{
    oldPassword_->clear();
    newPassword_->clear();
    repetition_->clear();
}

void ChangePasswordDialog::confirm()
{
    if (busy_.busy())
        return;
    if (protocol::TrimBlanks(oldPassword_->text()).isEmpty()) {
        platform::ShowInfoMessage(QStringLiteral("请输入原密码!"));
        return;
    }
    if (protocol::TrimBlanks(newPassword_->text()).isEmpty()) {
        platform::ShowInfoMessage(QStringLiteral("请输入新密码"));
        return;
    }
    if (newPassword_->text() != repetition_->text()) {
        platform::ShowErrorMessage(QStringLiteral("两次输入的新密码不一致!"));
        return;
    }
    if (!session_.account().password.matches(oldPassword_->text())) {
        platform::ShowErrorMessage(QStringLiteral("原密码不对!"));
        return;
    }

    busy_.begin();
    session_.transport().post(
        protocol::ChangePasswordRequest(account_->text(), newPassword_->text(), protocol::DeviceId()), busy_.receiver(),
        [this](const protocol::TransportResult& result) {
            busy_.end();
            onChangeReply(result);
        });
}

void ChangePasswordDialog::onChangeReply(const protocol::TransportResult& result)
{
    const protocol::Reply reply = protocol::ClassifyReply(result);
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcAccount).noquote() << "change of password got no usable reply:" << reply.problem;
        platform::ShowInfoMessage(QStringLiteral("超时，请稍后重试"));
        clearPasswords();
        return;
    }
    if (!reply.succeeded()) {
        qCCritical(lcAccount) << "change of password refused with status" << reply.status
                              << "(in use elsewhere); ending the program";
        close();
        session_.revokeAccount(QStringLiteral("密码修改失败，账号已在其它地点登陆"));
        return;
    }
    qCInfo(lcAccount).noquote() << "password of" << account_->text() << "changed";
    platform::ShowInfoMessage(QStringLiteral("密码修改成功，您可以用新密码登陆了"));
    clearPasswords();
    close();
}

} // namespace orvandel::account
