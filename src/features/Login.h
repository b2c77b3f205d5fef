#pragma once

#include "session/DataReplies.h"
#include "session/RunningRequest.h"
#include "session/Session.h"

#include <QObject>
#include <QString>

class QJsonObject;

namespace orvandel::protocol {
class TransportResult;
}

namespace orvandel::features {

// The login at start-up: the remembered account, the checks of what was typed, the request and
// what its answer means. A successful login writes the account and its password into the session
// and remembers them (or forgets them) as asked.
class Login : public QObject
{
    Q_OBJECT

public:
    explicit Login(session::Session& session, QObject* parent = nullptr);

    // The login on its way: a second one waits for its answer.
    session::RunningRequest& request() { return request_; }

    // The account remembered from the last login, with its password where the settings file
    // holds it. A password the keyring keeps comes later, through rememberedPasswordArrived.
    session::RememberedCredentials loadRemembered();

    // Checks the account (a mobile number) and the password (three characters at least), then
    // posts the login. Nothing is posted while a login is on its way, or when a check fails (a
    // notice says why).
    void logIn(const QString& account, const QString& password, bool rememberPassword);

signals:
    void notice(const session::Notice& notice);
    // The line under the fields: what went wrong with the last answer, or empty.
    void hintChanged(const QString& hint);
    // The keyring's answer: the password of the remembered account.
    void rememberedPasswordArrived(const QString& password);
    // This version may no longer log in: `message` to show, and where the new one is.
    void versionRetired(const QString& message, const QString& downloadAddress);
    // The session holds the account and its password: the program may start.
    void loggedIn();

private:
    void onReply(const QString& account, const QString& password, bool rememberPassword,
                 const protocol::TransportResult& result);
    void succeed(const QString& account, const QString& password, bool rememberPassword,
                 const QJsonObject& reply);

    session::Session& session_;
    session::RunningRequest request_;
};

} // namespace orvandel::features
