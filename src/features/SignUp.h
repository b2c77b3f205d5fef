#pragma once

#include "session/DataReplies.h"
#include "session/RunningRequest.h"

#include <QObject>
#include <QString>

class QTimer;

namespace orvandel::protocol {
class Transport;
class TransportResult;
} // namespace orvandel::protocol

namespace orvandel::features {

// n random decimal digits, padded on the left with "0".
QString RandomDigitCode(int digits);

// The code the sign-up also accepts, for phones that never receive the text message.
inline constexpr const char* kFallbackCode = "865213";

// Signing up a new account: a code goes by text message to the number, the user types it back
// with a password, and the service creates the account. After a code is asked for, the next may
// be asked for only once a minute has passed.
class SignUp : public QObject
{
    Q_OBJECT

public:
    // How long the wait for another code lasts, a second a step.
    static constexpr int kCodeCooldownSeconds = 60;

    explicit SignUp(protocol::Transport& transport, QObject* parent = nullptr);

    // The code's message or the sign-up on its way: the other waits for its answer.
    session::RunningRequest& request() { return request_; }

    // Sends a new code to `mobile` and starts the wait for the next one. Nothing is sent while a
    // request is on its way, or when `mobile` is not a mobile number (a notice says so).
    void sendCode(const QString& mobile);

    // Checks what was typed (the code sent last or the fallback code, a password of three
    // characters at least once blanks are trimmed, the same password twice), then posts the
    // sign-up. Nothing is posted while a request is on its way, or when a check fails.
    void signUp(const QString& mobile, const QString& code, const QString& password,
                const QString& repetition);

    // A second of the wait for another code has passed: the timer steps it every second, and a
    // test instead of waiting.
    void stepCodeCooldown();

signals:
    void notice(const session::Notice& notice);
    // The message with the code went out.
    void codeSent();
    // The wait for another code begins, and counts down; 0 when a code may be asked for again.
    void codeCooldownStarted();
    void codeCooldown(int secondsLeft);
    // The password with its blanks trimmed, as it is checked and sent.
    void passwordTrimmed(const QString& password);
    // The service answered, and the user was told: the form starts over, and after a sign-up
    // (`signedUp`) the dialog has done its work. A number already taken is not signed up.
    void answered(bool signedUp);

private:
    void onCodeSent(const QString& mobile, const protocol::TransportResult& result);
    void onReply(const QString& mobile, const protocol::TransportResult& result);

    protocol::Transport& transport_;
    session::RunningRequest request_;
    QTimer* codeCooldown_ = nullptr;
    int codeCooldownTicks_ = 0;
    QString lastCode_;
};

} // namespace orvandel::features
