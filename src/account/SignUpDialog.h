#pragma once

#include "session/BusyWindow.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvandel::protocol {
class Transport;
class TransportResult;
}

namespace orvandel::account {

// n random decimal digits, padded on the left with "0".
QString RandomDigitCode(int digits);

// The code the dialog also accepts, for phones that never receive the text message; a
// double click on the bottom line puts it into the code field.
inline constexpr const char* kFallbackCode = "865213";

// The sign-up dialog, opened from the login dialog. The user gets a code by text message,
// types it back, chooses a password and confirms; the dialog frees itself when closed.
class SignUpDialog : public QDialog {
    Q_OBJECT

public:
    explicit SignUpDialog(protocol::Transport& transport, QWidget* owner = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sendCode();
    void onCountdownTick();
    void useFallbackCode();
    void signUp();
    void onSignUpReply(const QString& mobile, const protocol::TransportResult& result);

    protocol::Transport& transport_;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* getCode_ = nullptr;
    QLabel* codeSentHint_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* repetition_ = nullptr;
    QLabel* fallbackLine_ = nullptr;
    QTimer* countdown_ = nullptr;
    QString lastCode_;
    int countdownTicks_ = 0;
    // The code's message or the sign-up is on its way: the other waits for its answer.
    session::BusyWindow busy_{this};
};

} // namespace orvandel::account
