/*
 * Changes the logged-in account's password in one request. confirm runs its checks in order: blank
 * old password, blank new password, mismatch, and the old password against the session's. Only
 * then does it post. onReply turns the answer into a notice with unanswered, a refusal that
 * revokes the account, or changed. The RunningRequest keeps one change on its way at a time.
 */
#include "features/PasswordChange.h"

#include "features/Logging.h"
#include "protocol/AccountFields.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/Session.h"

namespace orvandel::features {

PasswordChange::PasswordChange(session::Session& session, QObject* parent)
    : QObject(parent), session_(session)
{
}

void PasswordChange::confirm(const QString& account, const QString& oldPassword, const QString& newPassword,
                             const QString& repetition)
{
    using Kind = session::Notice::Kind;
    if (request_.busy())
        return;
    if (protocol::TrimBlanks(oldPassword).isEmpty()) {
        emit notice({Kind::Information, QStringLiteral("请输入原密码!")});
        return;
    }
    if (protocol::TrimBlanks(newPassword).isEmpty()) {
        emit notice({Kind::Information, QStringLiteral("请输入新密码")});
        return;
    }
    // Blankness is judged after trimming, but the new password is compared and sent as typed.
    if (newPassword != repetition) {
        emit notice({Kind::Error, QStringLiteral("两次输入的新密码不一致!")});
        return;
    }
    if (!session_.account().password.matches(oldPassword)) {
        emit notice({Kind::Error, QStringLiteral("原密码不对!")});
        return;
    }

    request_.begin();
    session_.transport().post(protocol::ChangePasswordRequest(account, newPassword, protocol::DeviceId()),
                              request_.receiver(), [this, account](const protocol::TransportResult& result) {
                                  // Ending the request first leaves busy() false while onReply
                                  // emits, so the dialog can try again from unanswered.
                                  request_.end();
                                  onReply(account, result);
                              });
}

void PasswordChange::onReply(const QString& account, const protocol::TransportResult& result)
{
    const protocol::Reply reply = protocol::ClassifyReply(result);
    if (reply.kind != protocol::ReplyKind::Status) {
        qCWarning(lcAccountActions).noquote() << "change of password got no usable reply:" << reply.problem;
        emit notice({session::Notice::Kind::Information, QStringLiteral("超时，请稍后重试")});
        emit unanswered();
        return;
    }
    // Every status other than success is taken as a refusal.
    if (!reply.succeeded()) {
        qCCritical(lcAccountActions) << "change of password refused with status" << reply.status
                                     << "(in use elsewhere); ending the program";
        emit refused();
        session_.revokeAccount(QStringLiteral("密码修改失败，账号已在其它地点登陆"));
        return;
    }
    qCInfo(lcAccountActions).noquote() << "password of" << account << "changed";
    emit notice({session::Notice::Kind::Information, QStringLiteral("密码修改成功，您可以用新密码登陆了")});
    emit changed();
}

} // namespace orvandel::features
