#pragma once

#include "session/BusyWindow.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QJsonObject;
class QLabel;
class QLineEdit;

namespace orvandel::protocol {
class TransportResult;
}

namespace orvandel::session {

class Session;

// The login dialog run modally at start-up. It closes with Accepted after a successful login,
// which has written the account into the session, and with Rejected when the program is to
// end (the close box, or a retired version). A remembered password kept in the keyring fills
// its field when the keyring answers, unless the user has typed one by then.
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    explicit LoginDialog(Session& session, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // The sign-up dialog lives in a module above this one; the program tells the login dialog
    // how to make it. The factory gets the login dialog as owner.
    using SignUpFactory = std::function<QWidget*(QWidget* owner)>;
    void setSignUpFactory(SignUpFactory factory) { signUpFactory_ = std::move(factory); }

    // The open sign-up dialog, if any.
    QWidget* signUpDialog() const { return signUp_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void showRememberedCredentials();
    void fillRememberedPassword(const QString& password);
    void logIn();
    void openSignUp();
    void onLoginReply(const QString& account, const QString& password, const protocol::TransportResult& result);
    void succeed(const QString& account, const QString& password, const QJsonObject& reply);

    Session& session_;
    SignUpFactory signUpFactory_;
    QLineEdit* accountEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QCheckBox* rememberPassword_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* version_ = nullptr;
    QPointer<QWidget> signUp_;
    QString rememberedPhone_;
    bool passwordTyped_ = false;
    // A login is on its way: a second click waits for its answer.
    BusyWindow busy_{this};
};

// The caption of the dialog: the product name and the home page.
QString LoginCaption();

} // namespace orvandel::session
