#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvandel::session {

// The login dialog run modally at start-up. It closes with Accepted after a successful login
// and with Rejected when the program is to end (the close box, or a retired version).
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    explicit LoginDialog(QWidget* parent = nullptr);
    ~LoginDialog() override;

    // The sign-up dialog lives in a module above this one; the program installs how to
    // make it. The factory gets the login dialog as owner.
    using SignUpFactory = std::function<QWidget*(QWidget* owner)>;
    static void setSignUpFactory(SignUpFactory factory);

    QLineEdit* ed_phone = nullptr;
    QLineEdit* ed_psw = nullptr;
    QCheckBox* chk_pass = nullptr;
    QPushButton* okbtn = nullptr;
    QPushButton* btn_reg = nullptr;
    QLabel* lbl_hint = nullptr;
    QLabel* lbl_version = nullptr;
    QLabel* lbl1 = nullptr;

    // The open sign-up dialog, if any.
    QWidget* signUpDialog() const { return reguser_; }

public slots:
    void okbtnClick();
    void btn_regClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void succeed(const QString& account, const QString& password, const class QJsonObject& reply);

    QPointer<QWidget> reguser_;
};

// The caption of the dialog: the product name and the home page.
QString LoginCaption();

} // namespace orvandel::session
