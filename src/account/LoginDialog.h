#pragma once

#include "account/SignUpDialog.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orvandel::features {
class Login;
}
namespace orvandel::session {
class Session;
}

namespace orvandel::account {

// The login dialog run modally at start-up. It closes with Accepted after a successful login,
// which has written the account into the session, and with Rejected when the program is to
// end (the close box, or a retired version). A remembered password kept in the keyring fills
// its field when the keyring answers, unless the user has typed one by then. What the login
// checks and asks is `features::Login`'s.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(session::Session& session, QWidget* parent = nullptr);
    ~LoginDialog() override;

    features::Login& login() const { return *login_; }
    // The open sign-up dialog, if any.
    SignUpDialog* signUpDialog() const { return signUp_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void showRememberedCredentials();
    void fillRememberedPassword(const QString& password);
    void retire(const QString& message, const QString& downloadAddress);
    void openSignUp();

    session::Session& session_;
    features::Login* login_ = nullptr;
    QLineEdit* accountEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QCheckBox* rememberPassword_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* version_ = nullptr;
    QPointer<SignUpDialog> signUp_;
    QString rememberedPhone_;
    bool passwordTyped_ = false;
};

// The caption of the dialog: the product name and the home page.
QString LoginCaption();

} // namespace orvandel::account
