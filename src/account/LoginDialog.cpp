#include "account/LoginDialog.h"

#include "account/SignUpDialog.h"
#include "features/Login.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBoxes.h"
#include "session/BusyWindow.h"
#include "session/Notices.h"
#include "session/Session.h"
#include "ui_LoginDialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvandel::account {

QString LoginCaption()
{
    return QStringLiteral("Orvandel") + QStringLiteral(" 官网：") + QString::fromLatin1(session::kHomePage);
}

LoginDialog::LoginDialog(session::Session& session, QWidget* parent)
    : QDialog(parent), session_(session), login_(new features::Login(session, this))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(platform::DesignedFont(platform::kSongTi, 12));
    buildControls();
    version_->setText(QStringLiteral("版本：") + session::AppVersion());
    setWindowTitle(LoginCaption());
    showRememberedCredentials();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::buildControls()
{
    // The layout is the form's; here the controls get their work.
    Ui::LoginDialog form;
    form.setupUi(this);
    accountEdit_ = form.ed_phone;
    passwordEdit_ = form.ed_psw;
    rememberPassword_ = form.chk_pass;
    hint_ = form.lbl_hint;
    version_ = form.lbl_version;
    QPushButton* ok = form.okbtn;
    QPushButton* signUp = form.btn_reg;

    // A login on its way: a second click waits for its answer.
    new session::BusyCursor(this, login_->request(), this);
    connect(ok, &QPushButton::clicked, this, [this] {
        login_->logIn(accountEdit_->text(), passwordEdit_->text(), rememberPassword_->isChecked());
    });
    connect(signUp, &QPushButton::clicked, this, &LoginDialog::openSignUp);
    connect(passwordEdit_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    connect(passwordEdit_, &QLineEdit::textEdited, this, [this] { passwordTyped_ = true; });
    connect(login_, &features::Login::notice, this,
            [this](const session::Notice& notice) { session::ShowNotice(this, notice); });
    connect(login_, &features::Login::hintChanged, hint_, &QLabel::setText);
    connect(login_, &features::Login::rememberedPasswordArrived, this, &LoginDialog::fillRememberedPassword);
    connect(login_, &features::Login::versionRetired, this, &LoginDialog::retire);
    connect(login_, &features::Login::loggedIn, this, &QDialog::accept);
}

void LoginDialog::showRememberedCredentials()
{
    const session::RememberedCredentials remembered = login_->loadRemembered();
    rememberedPhone_ = remembered.phone;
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

void LoginDialog::retire(const QString& message, const QString& downloadAddress)
{
    platform::ShowPlainMessage(this, QStringLiteral("Orvandel"), message);
    platform::OpenWebAddress(downloadAddress);
    reject();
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

void LoginDialog::openSignUp()
{
    if (!signUp_)
        signUp_ = new SignUpDialog(session_.transport(), this);
    signUp_->show();
    signUp_->raise();
    signUp_->activateWindow();
}

} // namespace orvandel::account
