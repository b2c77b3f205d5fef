#include "account/ChangePasswordDialog.h"

#include "account/Logging.h"

#include "account/PasswordFields.h"
#include "platform/ProcessExit.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/WindowPlacement.h"
#include "protocol/AccountFields.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/Session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvandel::account {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QLineEdit* passwordEdit(QWidget* parent, const char* name, int maxLength, const char* hint, int top)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->setEchoMode(QLineEdit::Password);
    e->setToolTip(text(hint));
    e->setGeometry(100, top, 150, 28);
    return e;
}

void caption(QWidget* parent, const char* name, const char* caption, int top)
{
    auto* l = new QLabel(text(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(30, top, 68, 28);
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(session::Session& session, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      session_(session)
{
    setObjectName(QStringLiteral("f_chgpsw"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("密码修改"));
    setFixedSize(348, 245);
    setFont(platform::WindowsFont(text(platform::kSongTi), 16));

    caption(this, "Lab_acct", "账  号", 20);
    account_ = new QLineEdit(this);
    account_->setObjectName(QStringLiteral("ed_acct"));
    account_->setReadOnly(true);
    account_->setFocusPolicy(Qt::NoFocus);
    account_->setGeometry(100, 20, 150, 28);
    QPalette grey = account_->palette();
    grey.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    account_->setPalette(grey);

    caption(this, "Lab_old", "原密码", 60);
    oldPassword_ = passwordEdit(this, "ed_oldpsw", 11, "请输入旧密码", 60);
    caption(this, "Lab_pwd1", "新密码", 100);
    newPassword_ = passwordEdit(this, "ed_psw1", 12, "请输入新密码，长度不能小于3位", 100);
    auto* lengthHint = new QLabel(text("*限3-12位"), this);
    lengthHint->setObjectName(QStringLiteral("lbl1"));
    lengthHint->setGeometry(256, 100, 90, 28);
    caption(this, "Lab_pwd2", "确  认", 140);
    repetition_ = passwordEdit(this, "ed_psw2", 12, "请再次输入新密码，进行确认。", 140);

    auto* ok = new QPushButton(text("确认"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setGeometry(70, 192, 90, 32);
    auto* cancel = new QPushButton(text("关闭"), this);
    cancel->setObjectName(QStringLiteral("btn_close"));
    cancel->setToolTip(text("关闭窗口"));
    cancel->setGeometry(188, 192, 90, 32);

    setTabOrder(oldPassword_, newPassword_);
    setTabOrder(newPassword_, repetition_);
    setTabOrder(repetition_, ok);
    setTabOrder(ok, cancel);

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
    if (protocol::TrimBlanks(oldPassword_->text()).isEmpty()) {
        platform::ShowInfoMessage(text("请输入原密码!"));
        return;
    }
    if (protocol::TrimBlanks(newPassword_->text()).isEmpty()) {
        platform::ShowInfoMessage(text("请输入新密码"));
        return;
    }
    if (newPassword_->text() != repetition_->text()) {
        platform::ShowErrorMessage(text("两次输入的新密码不一致!"));
        return;
    }
    if (oldPassword_->text() != session_.account().password) {
        platform::ShowErrorMessage(text("原密码不对!"));
        return;
    }

    const protocol::Reply reply = protocol::ClassifyReply(session_.transport().post(
        protocol::ChangePasswordRequest(account_->text(), newPassword_->text(), protocol::DeviceId())));
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcAccount).noquote() << "change of password got no usable reply:" << reply.problem;
        platform::ShowInfoMessage(text("超时，请稍后重试"));
        clearPasswords();
        return;
    }
    if (!reply.succeeded()) {
        qCCritical(lcAccount) << "change of password refused with status" << reply.status
                              << "(in use elsewhere); ending the program";
        platform::ShowInfoMessage(text("密码修改失败，账号已在其它地点登陆"));
        platform::ExitProcess(0);
        return;
    }
    qCInfo(lcAccount).noquote() << "password of" << account_->text() << "changed";
    platform::ShowInfoMessage(text("密码修改成功，您可以用新密码登陆了"));
    clearPasswords();
    close();
}

} // namespace orvandel::account
