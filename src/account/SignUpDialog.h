#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvandel::account {

class PasswordFieldRules;

// n random decimal digits, padded on the left with "0".
QString RandomDigitCode(int digits);

// The code the dialog also accepts, for phones that never receive the text message; a
// double click on the bottom line puts it into the code field.
inline constexpr const char* kFallbackCode = "865213";
// The gateway's access token and channel.
inline constexpr const char* kGatewayToken = "qvd";

// The full address of the verification-message request.
QString MessageGatewayRequestUrl();
// The last 4 characters of the MD5 of characters 2 to 10 of the number and the token.
QString GatewayCheck(const QString& mobile);
// The bare JSON text posted to the gateway.
QString GatewayBody(const QString& mobile, const QString& code);

// The sign-up dialog, opened from the login dialog. The user gets a code by text message,
// types it back, chooses a password and confirms; the dialog frees itself when closed.
class SignUpDialog : public QDialog {
    Q_OBJECT

public:
    explicit SignUpDialog(QWidget* owner = nullptr);

    QLineEdit* ed_phone = nullptr;
    QLineEdit* edt_vcode = nullptr;
    QPushButton* btn_getcode = nullptr;
    QLabel* lbl_code = nullptr;
    QLineEdit* ed_psw1 = nullptr;
    QLineEdit* ed_psw2 = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_close = nullptr;
    QLabel* lbl3 = nullptr;
    QTimer* tmr1 = nullptr;

    // The countdown's tick count, 0 to 60.
    int countdownTag() const { return tag_; }

public slots:
    void btn_getcodeClick();
    void tmr1Timer();
    void lbl3DblClick();
    void btn_okClick();
    void btn_closeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString lastCode_;
    int tag_ = 0;
    PasswordFieldRules* rules_ = nullptr;
};

// Lets the login dialog open this dialog from its "<注册新用户>" button.
void InstallSignUpDialog();

} // namespace orvandel::account
