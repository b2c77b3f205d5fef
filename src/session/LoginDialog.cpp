/*
 * Runs the login form. It takes its controls from the designer form and fills in the remembered
 * account. It checks what was typed, posts one login request at a time through the session's
 * transport, and acts on the reply's status. Success saves the credentials, compares the server's
 * clock and accepts; a retired version opens the download page and rejects. A remembered password
 * may arrive later from the keyring, and fillRememberedPassword decides whether it still applies.
 */
#include "session/LoginDialog.h"

#include "platform/Clock.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "protocol/AccountFields.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/Logging.h"
#include "session/RememberedLogin.h"
#include "session/Session.h"
#include "ui_LoginDialog.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvandel::session {
namespace {

} // namespace

QString LoginCaption()
{
    return QStringLiteral("Orvandel") + QStringLiteral(" 官网：") + QString::fromLatin1(kHomePage);
}

LoginDialog::LoginDialog(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    // A fixed-size dialog with a title and a close box, and no other title-bar buttons asked for.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(platform::WindowsFont(QString::fromUtf8(platform::kSongTi), 12));
    buildControls();
    version_->setText(QStringLiteral("版本：") + AppVersion());
    setWindowTitle(LoginCaption());
    // Must follow buildControls, which assigns the edits and the check box it fills.
    showRememberedCredentials();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::buildControls()
{
    // The layout is the form's; here the controls get their work.
    Ui::LoginDialog form;
    // setupUi parents every control to this dialog, so the pointers kept below outlive the local
    // form object.
    form.setupUi(this);
    accountEdit_ = form.ed_phone;
    passwordEdit_ = form.ed_psw;
    rememberPassword_ = form.chk_pass;
    hint_ = form.lbl_hint;
    version_ = form.lbl_version;
    QPushButton* ok = form.okbtn;
    QPushButton* signUp = form.btn_reg;

    connect(ok, &QPushButton::clicked, this, &LoginDialog::logIn);
    connect(signUp, &QPushButton::clicked, this, &LoginDialog::openSignUp);
    // Return in the password field goes through the OK button, and so through every check in
    // logIn.
    connect(passwordEdit_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    // textEdited fires only on the user's edits, not on setText, so a password filled in by the
    // program never counts as typed.
    connect(passwordEdit_, &QLineEdit::textEdited, this, [this] { passwordTyped_ = true; });
}

void LoginDialog::showRememberedCredentials()
{
    const RememberedCredentials remembered = session_.rememberedLogin().load(
        this, [this](const QString& password) { fillRememberedPassword(password); });
    // Kept so that a late keyring answer can tell whether the account field still shows this
    // account.
    rememberedPhone_ = remembered.phone;
    // The box is ticked exactly when an account was remembered.
    rememberPassword_->setChecked(!remembered.phone.isEmpty());
    accountEdit_->setText(remembered.phone);
    passwordEdit_->setText(remembered.password);
    // A remembered login needs only Return, which logs in from the password field.
    if (!remembered.phone.isEmpty())
        passwordEdit_->setFocus();
}

void LoginDialog::fillRememberedPassword(const QString& password)
{
    // The keyring may answer after the user has started: what they typed stays, and the
    // password of the remembered account never goes with another one.
    if (passwordTyped_ || accountEdit_->text() != rememberedPhone_)
        return;
    passwordEdit_->setText(password);
}

void LoginDialog::keyPressEvent(QKeyEvent* event)
{
    // The dialog has no cancel button: Escape does not end the program, only the close box does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginDialog::logIn()
{
    // A second click or Return while a login is on its way is ignored.
    if (busy_.busy())
        return;
    const QString account = accountEdit_->text();
    const QString password = passwordEdit_->text();
    if (!protocol::IsMobileNumber(account)) {
        platform::ShowInfoMessage(QStringLiteral("请重新输入账号(手机号)"));
        return;
    }
    // "ab" is refused, while "abc" goes on to the request.
    if (password.size() < 3) {
        platform::ShowInfoMessage(QStringLiteral("密码不足3位"));
        return;
    }

    // Begun before posting; the reply handler ends it first, so the cursor is normal again and a
    // retry is allowed while the reply's message boxes show.
    busy_.begin();
    session_.transport().post(protocol::LoginRequest(account, password, AppVersion(), protocol::DeviceId()), busy_.receiver(),
                              [this, account, password](const protocol::TransportResult& result) {
                                  busy_.end();
                                  onLoginReply(account, password, result);
                              });
}

void LoginDialog::onLoginReply(const QString& account, const QString& password, const protocol::TransportResult& result)
{
    const protocol::Reply reply = protocol::ClassifyReply(result);
    // A reply that is not a JSON object is no more use than none at all.
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcSession).noquote() << "login of" << account << "got no usable reply:" << reply.problem;
        hint_->setText(QStringLiteral("登陆异常，请稍后再试."));
        return;
    }
    // A status reply clears the hint left by an earlier failed attempt.
    hint_->clear();
    qCInfo(lcSession).noquote() << "login of" << account << "answered with status" << reply.status;
    switch (reply.status) {
    case protocol::kStatusRetiredVersion: {
        const QString address = reply.members.value(protocol::field::downloadAddress).toString();
        qCCritical(lcSession).noquote() << "version" << AppVersion() << "is retired; ending with the download page";
        platform::ShowPlainMessage(QStringLiteral("Orvandel"),
                                   QStringLiteral("发现新版本:当前版本已停用,点击确定开始下载") + QLatin1Char('\r') + address);
        platform::OpenWebAddress(address);
        // Rejected tells the caller the program is to end.
        reject();
        return;
    }
    case protocol::kStatusWrongPassword:
        platform::ShowErrorMessage(QStringLiteral("账号或密码错误,请更改后重试."));
        return;
    case protocol::kStatusElsewhereOrFrozen:
        platform::ShowErrorMessage(QStringLiteral("账号已冻结."));
        return;
    case protocol::kStatusSuccess:
        succeed(account, password, reply.members);
        return;
    // Any other status shows nothing and leaves the dialog open.
    default:
        return;
    }
}

void LoginDialog::succeed(const QString& account, const QString& password, const QJsonObject& reply)
{
    // Saved before the server time is checked: if that time does not parse, the remember choice
    // and the phone are already set, but the dialog is not accepted.
    session_.rememberedLogin().save(account, password, rememberPassword_->isChecked());
    session_.setPhone(account);

    const QString currtime = reply.value(protocol::field::serverTime).toVariant().toString();
    QDateTime serverTime;
    if (!ServerDateFormat().parse(currtime, &serverTime)) {
        platform::ShowErrorMessage(QStringLiteral("“%1”不是有效的日期时间").arg(currtime));
        // The password is not set and the dialog stays open, so the user can try again.
        return;
    }
    // The clock belongs to the system's time service: a server's word never moves it, the user
    // is only told. Whole minutes, truncated toward zero: 2 min 59 s is still 2.
    const qint64 minutes = platform::Clock::current().now().secsTo(serverTime) / 60;
    // Only more than two whole minutes either way warns (3 or -3), and the login still goes on.
    if (minutes > 2 || minutes < -2)
        platform::ShowInfoMessage(QStringLiteral("您电脑时间与北京时间有时差，请校正时间，否则无法查询"));

    // The password reaches the session only once every check has passed, just before Accepted.
    session_.setPassword(password);
    accept();
}

void LoginDialog::openSignUp()
{
    // Made once and kept in a QPointer: if the sign-up dialog is deleted, the pointer goes null
    // and the next click makes a new one. Without a factory, nothing opens.
    if (!signUp_ && signUpFactory_)
        signUp_ = signUpFactory_(this);
    if (signUp_) {
        signUp_->show();
        signUp_->raise();
        signUp_->activateWindow();
    }
}

} // namespace orvandel::session
