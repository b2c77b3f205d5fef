/*
 * Signs up a new account in two requests that share one RunningRequest, so only one of them is on
 * its way at a time. sendCode draws a six-digit code, keeps it in lastCode_, starts the one-minute
 * wait and sends the code through the message gateway. signUp later checks the typed code against
 * lastCode_ or the fallback, checks the password and posts the account. A one-second timer steps
 * the wait through stepCodeCooldown, which stops the timer and resets the count when zero is
 * reached.
 */
#include "features/SignUp.h"

#include "features/Logging.h"
#include "protocol/AccountFields.h"
#include "protocol/MessageGateway.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"

#include <QRandomGenerator>
#include <QTimer>

namespace orvandel::features {
namespace {

session::Notice Information(const char* text)
{
    return {session::Notice::Kind::Information, QString::fromUtf8(text)};
}

} // namespace

QString RandomDigitCode(int digits)
{
    if (digits <= 0)
        return {};
    // bound is 10 to the power of digits, at most 10^18 so that it stays inside quint64. For 6
    // digits it is 1000000, and the draw lies in 0 to 999999.
    quint64 bound = 1;
    for (int i = 0; i < digits && i < 18; ++i)
        bound *= 10;
    // Drawn from the system's generator: a code guessable from the time of the click would
    // let anyone sign up with a number that is not theirs.
    const quint64 value = QRandomGenerator::system()->bounded(bound);
    // Padding keeps the length fixed: a draw of 4213 becomes "004213".
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

SignUp::SignUp(protocol::Transport& transport, QObject* parent) : QObject(parent), transport_(transport)
{
    codeCooldown_ = new QTimer(this);
    codeCooldown_->setObjectName(QStringLiteral("tmr1"));
    codeCooldown_->setInterval(1000);
    connect(codeCooldown_, &QTimer::timeout, this, &SignUp::stepCodeCooldown);
}

void SignUp::sendCode(const QString& mobile)
{
    if (request_.busy())
        return;
    if (!protocol::IsMobileNumber(mobile)) {
        emit notice(Information("请输入有效手机号"));
        return;
    }
    // The wait starts before the message is posted and does not depend on its outcome.
    emit codeCooldownStarted();
    codeCooldown_->start();

    // A new code replaces the last one, so a code from an earlier message no longer matches.
    lastCode_ = RandomDigitCode(6);
    request_.begin();
    transport_.postToGateway(protocol::GatewayMessage(mobile, lastCode_), request_.receiver(),
                             [this, mobile](const protocol::TransportResult& result) {
                                 request_.end();
                                 onCodeSent(mobile, result);
                             });
}

void SignUp::onCodeSent(const QString& mobile, const protocol::TransportResult& result)
{
    // The gateway's answer is not read: any body on a success status means the message went.
    if (result.ok() && !result.body().isEmpty()) {
        qCInfo(lcAccountActions).noquote() << "verification code for" << mobile << "sent";
        emit codeSent();
        return;
    }
    // A failure is only logged: no notice or signal reaches the user.
    const QString why =
        result.error() ? result.error()->describe() : QStringLiteral("an empty body on a success status");
    qCWarning(lcAccountActions).noquote() << "verification code for" << mobile << "could not be sent:" << why;
}

void SignUp::stepCodeCooldown()
{
    // The guard keeps the count at 60 or below, so left never goes under 0. The first step shows
    // 59, and the sixtieth shows 0 and resets the count for the next wait.
    if (codeCooldownTicks_ < kCodeCooldownSeconds)
        ++codeCooldownTicks_;
    const int left = kCodeCooldownSeconds - codeCooldownTicks_;
    if (left == 0) {
        codeCooldown_->stop();
        codeCooldownTicks_ = 0;
    }
    emit codeCooldown(left);
}

void SignUp::signUp(const QString& mobile, const QString& code, const QString& password,
                    const QString& repetition)
{
    if (request_.busy())
        return;
    if (!protocol::IsMobileNumber(mobile)) {
        emit notice(Information("请输入有效手机号"));
        return;
    }
    // The trimmed code must be at least six characters; the match below uses the code as typed.
    if (protocol::TrimBlanks(code).size() <= 5) {
        emit notice(Information("请输入验证码"));
        return;
    }
    // Before any code was sent lastCode_ is empty, and only the fallback code is accepted.
    const bool matchesSent = !lastCode_.isEmpty() && code == lastCode_;
    if (!matchesSent && code != QString::fromLatin1(kFallbackCode)) {
        emit notice(Information("验证码错误"));
        return;
    }
    const QString trimmed = protocol::TrimBlanks(password);
    // The trimmed password is announced before it is checked, so the field shows it even when the
    // password is refused.
    emit passwordTrimmed(trimmed);
    if (trimmed.size() <= 2) {
        emit notice(Information("请输入有效密码"));
        return;
    }
    if (trimmed != repetition) {
        emit notice({session::Notice::Kind::Error, QStringLiteral("两次输入的新密码不一致")});
        return;
    }

    request_.begin();
    transport_.post(protocol::SignUpRequest(mobile, trimmed, protocol::DeviceId()), request_.receiver(),
                    [this, mobile](const protocol::TransportResult& result) {
                        request_.end();
                        onReply(mobile, result);
                    });
}

void SignUp::onReply(const QString& mobile, const protocol::TransportResult& result)
{
    const protocol::Reply reply = protocol::ClassifyReply(result);
    // A reply without a status gives an error notice but no answered signal.
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcAccountActions).noquote()
            << "sign-up of" << mobile << "got no usable reply:" << reply.problem;
        emit notice({session::Notice::Kind::Error, QStringLiteral("注册失败，请稍后再试")});
        return;
    }
    // Only the taken-number status refuses; every other status is reported as a sign-up.
    const bool taken = reply.status == protocol::kStatusNumberTaken;
    qCInfo(lcAccountActions).noquote()
        << "sign-up of" << mobile << (taken ? "refused: the number is taken" : "done");
    emit notice(taken ? Information("此手机号已被注册") : Information("注册成功，您可以登陆了"));
    emit answered(!taken);
}

} // namespace orvandel::features
