#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvandel::features {
class SignUp;
}
namespace orvandel::protocol {
class Transport;
}

namespace orvandel::account {

// The sign-up dialog, opened from the login dialog. The user gets a code by text message,
// types it back, chooses a password and confirms; the dialog frees itself when closed. What the
// sign-up checks and asks is `features::SignUp`'s. A double click on the bottom line puts the
// fallback code into the code field, for phones that never receive the message.
class SignUpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SignUpDialog(protocol::Transport& transport, QWidget* owner = nullptr);

    features::SignUp& signUp() const { return *signUp_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCodeCooldown(int secondsLeft);
    void useFallbackCode();
    void startOver(bool signedUp);

    features::SignUp* signUp_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* getCode_ = nullptr;
    QLabel* codeSentHint_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* repetition_ = nullptr;
    QLabel* fallbackLine_ = nullptr;
};

} // namespace orvandel::account
