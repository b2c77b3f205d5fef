#include "account/ChangePasswordDialog.h"

#include "account/PasswordFields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/ProcessExit.h"
#include "protocol/DataReply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/ServiceClient.h"
#include "protocol/TextEncoders.h"
#include "session/SessionState.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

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

ChangePasswordDialog::ChangePasswordDialog(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("f_chgpsw"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("密码修改"));
    setFixedSize(348, 245);
    setFont(platform::WindowsFont(text(platform::kSongTi), 16));

    caption(this, "Lab_acct", "账  号", 20);
    ed_acct = new QLineEdit(this);
    ed_acct->setObjectName(QStringLiteral("ed_acct"));
    ed_acct->setReadOnly(true);
    ed_acct->setFocusPolicy(Qt::NoFocus);
    ed_acct->setGeometry(100, 20, 150, 28);
    QPalette grey = ed_acct->palette();
    grey.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    ed_acct->setPalette(grey);

    caption(this, "Lab_old", "原密码", 60);
    ed_oldpsw = passwordEdit(this, "ed_oldpsw", 11, "请输入旧密码", 60);
    caption(this, "Lab_pwd1", "新密码", 100);
    ed_psw1 = passwordEdit(this, "ed_psw1", 12, "请输入新密码，长度不能小于3位", 100);
    auto* lbl1 = new QLabel(text("*限3-12位"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(256, 100, 90, 28);
    caption(this, "Lab_pwd2", "确  认", 140);
    ed_psw2 = passwordEdit(this, "ed_psw2", 12, "请再次输入新密码，进行确认。", 140);

    btn_ok = new QPushButton(text("确认"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(70, 192, 90, 32);
    btn_close = new QPushButton(text("关闭"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setToolTip(text("关闭窗口"));
    btn_close->setGeometry(188, 192, 90, 32);

    setTabOrder(ed_oldpsw, ed_psw1);
    setTabOrder(ed_psw1, ed_psw2);
    setTabOrder(ed_psw2, btn_ok);
    setTabOrder(btn_ok, btn_close);

    rules_ = new PasswordFieldRules(ed_psw1, ed_psw2, this);
    connect(btn_ok, &QPushButton::clicked, this, &ChangePasswordDialog::btn_okClick);
    connect(btn_close, &QPushButton::clicked, this, &ChangePasswordDialog::btn_closeClick);

    FormCreate();

    const QRect area = owner ? owner->window()->geometry()
                             : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void ChangePasswordDialog::FormCreate()
{
    ed_acct->setText(session::SessionState.account);
}

void ChangePasswordDialog::ed_psw1Exit()
{
    rules_->passwordLeft();
}

void ChangePasswordDialog::ed_psw2Exit()
{
    rules_->repetitionLeft();
}

void ChangePasswordDialog::clearPasswords()
{
    ed_oldpsw->clear();
    ed_psw1->clear();
    ed_psw2->clear();
}

void ChangePasswordDialog::btn_okClick()
{
    if (session::TrimBlanks(ed_oldpsw->text()).isEmpty()) {
        platform::ShowInfoMessage(text("请输入原密码!"));
        return;
    }
    if (session::TrimBlanks(ed_psw1->text()).isEmpty()) {
        platform::ShowInfoMessage(text("请输入新密码"));
        return;
    }
    if (ed_psw1->text() != ed_psw2->text()) {
        platform::ShowErrorMessage(text("两次输入的新密码不一致!"));
        return;
    }
    if (ed_oldpsw->text() != session::SessionState.password) {
        platform::ShowErrorMessage(text("原密码不对!"));
        return;
    }

    protocol::RequestEnvelope envelope(2, ed_acct->text());
    envelope.set(QStringLiteral("psw"), protocol::Base64Encode(ed_psw1->text()));
    envelope.setDeviceId();
    const QString replyText = protocol::PostEnvelope(envelope);

    QJsonObject reply;
    if (replyText.isEmpty() || !protocol::ParseReplyObject(replyText, &reply)) {
        platform::ShowInfoMessage(text("超时，请稍后重试"));
        clearPasswords();
        return;
    }
    if (protocol::ReadStatus(reply) != protocol::kStatusSuccess) {
        platform::ShowInfoMessage(text("密码修改失败，账号已在其它地点登陆"));
        platform::ExitProcess(0);
        return;
    }
    platform::ShowInfoMessage(text("密码修改成功，您可以用新密码登陆了"));
    clearPasswords();
    close();
}

void ChangePasswordDialog::btn_closeClick()
{
    close();
}

} // namespace orvandel::account
