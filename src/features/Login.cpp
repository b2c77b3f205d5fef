/*
 * Runs the start-up login from the typed fields to a logged-in session. logIn checks the account
 * and password locally, posts one request through the session's transport and passes the answer to
 * onReply, which classifies it and chooses a notice, a hint, a retired-version signal or succeed.
 * succeed remembers the credentials, compares the server's time with the local clock, and only
 * then writes the password into the session and emits loggedIn. The shared RunningRequest keeps a
 * second login from being posted while one is on its way.
 */
#include "features/Login.h"

#include "features/Logging.h"
#include "platform/Clock.h"
#include "protocol/AccountFields.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/RememberedLogin.h"

#include <QJsonObject>

namespace orvandel::features {
namespace {

session::Notice Information(const char* text)
{
    return {session::Notice::Kind::Information, QString::fromUtf8(text)};
}

session::Notice Error(const QString& text)
{
    return {session::Notice::Kind::Error, text};
}

} // namespace

Login::Login(session::Session& session, QObject* parent) : QObject(parent), session_(session) {}

session::RememberedCredentials Login::loadRemembered()
{
    // Returns what load gives at once; the callback re-emits a password that comes later as
    // rememberedPasswordArrived.
    return session_.rememberedLogin().load(
        this, [this](const QString& password) { emit rememberedPasswordArrived(password); });
}

void Login::logIn(const QString& account, const QString& password, bool rememberPassword)
{
    if (request_.busy())
        return;
    if (!protocol::IsMobileNumber(account)) {
        emit notice(Information("请重新输入账号(手机号)"));
        return;
    }
    if (password.size() < 3) {
        emit notice(Information("密码不足3位"));
        return;
    }

    request_.begin();
    session_.transport().post(
        protocol::LoginRequest(account, password, session::AppVersion(), protocol::DeviceId()),
        request_.receiver(),
        [this, account, password, rememberPassword](const protocol::TransportResult& result) {
            // The request ends before the reply is read, so busy() is already false when onReply's
            // signals go out and a new login may be posted from them.
            request_.end();
            onReply(account, password, rememberPassword, result);
        });
}

void Login::onReply(const QString& account, const QString& password, bool rememberPassword,
                    const protocol::TransportResult& result)
{
    const protocol::Reply reply = protocol::ClassifyReply(result);
    // A reply that is not a JSON object is no more use than none at all.
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcLogin).noquote() << "login of" << account << "got no usable reply:" << reply.problem;
        emit hintChanged(QStringLiteral("登陆异常，请稍后再试."));
        return;
    }
    // Any status reply clears the hint, including the statuses below that end without a notice.
    emit hintChanged({});
    qCInfo(lcLogin).noquote() << "login of" << account << "answered with status" << reply.status;
    switch (reply.status) {
    case protocol::kStatusRetiredVersion: {
        const QString address = reply.members.value(protocol::field::downloadAddress).toString();
        qCCritical(lcLogin).noquote()
            << "version" << session::AppVersion() << "is retired; ending with the download page";
        emit versionRetired(QStringLiteral("发现新版本:当前版本已停用,点击确定开始下载") + QLatin1Char('\r') +
                                address,
                            address);
        return;
    }
    case protocol::kStatusWrongPassword:
        emit notice(Error(QStringLiteral("账号或密码错误,请更改后重试.")));
        return;
    case protocol::kStatusElsewhereOrFrozen:
        emit notice(Error(QStringLiteral("账号已冻结.")));
        return;
    case protocol::kStatusSuccess:
        succeed(account, password, rememberPassword, reply.members);
        return;
    default:
        return;
    }
}

void Login::succeed(const QString& account, const QString& password, bool rememberPassword,
                    const QJsonObject& reply)
{
    // The credentials are remembered and the phone is set before the server time is read, so an
    // unparsable time still leaves them stored, though loggedIn is not emitted.
    session_.rememberedLogin().save(account, password, rememberPassword);
    session_.setPhone(account);

    const QString currtime = reply.value(protocol::field::serverTime).toVariant().toString();
    QDateTime serverTime;
    if (!session::ServerDateFormat().parse(currtime, &serverTime)) {
        emit notice(Error(QStringLiteral("“%1”不是有效的日期时间").arg(currtime)));
        return;
    }
    // The clock belongs to the system's time service: a server's word never moves it, the user
    // is only told. Whole minutes, truncated toward zero: 2 min 59 s is still 2.
    const qint64 minutes = platform::Clock::current().now().secsTo(serverTime) / 60;
    // A skew is only reported. Being 179 s behind the server gives 2 and passes, 180 s gives 3 and
    // is told, and -179 s also truncates to -2. The login goes on either way.
    if (minutes > 2 || minutes < -2)
        emit notice(Information("您电脑时间与北京时间有时差，请校正时间，否则无法查询"));

    session_.setPassword(password);
    emit loggedIn();
}

} // namespace orvandel::features
