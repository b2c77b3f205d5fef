#pragma once

#include "session/DataReplies.h"
#include "session/RunningRequest.h"

#include <QObject>
#include <QString>

namespace orvandel::session {
class Session;
}

namespace orvandel::protocol {
class TransportResult;
}

namespace orvandel::features {

// A change of the logged-in account's password. The old password is checked against the one
// typed at login; the service only receives the account and the new password. A refusal means
// the account is in use elsewhere, and the session's account is revoked.
class PasswordChange : public QObject
{
    Q_OBJECT

public:
    explicit PasswordChange(session::Session& session, QObject* parent = nullptr);

    // The change on its way: a second one waits for its answer.
    session::RunningRequest& request() { return request_; }

    // Checks the three passwords, then posts the change of `account`'s password. Nothing is
    // posted while a change is on its way, or when a check fails (a notice says why).
    void confirm(const QString& account, const QString& oldPassword, const QString& newPassword,
                 const QString& repetition);

signals:
    void notice(const session::Notice& notice);
    // No usable answer, and the user was told: the passwords are to be typed again.
    void unanswered();
    // The password is changed, and the user was told.
    void changed();
    // The service refused: the account is in use elsewhere. Emitted just before the account is
    // revoked, so that the dialog is gone when the program's end is told.
    void refused();

private:
    void onReply(const QString& account, const protocol::TransportResult& result);

    session::Session& session_;
    session::RunningRequest request_;
};

} // namespace orvandel::features
