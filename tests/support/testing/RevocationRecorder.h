#pragma once

#include "session/Session.h"

#include <QObject>
#include <QStringList>

namespace orvandel::test {

// The texts with which a session's account was revoked, as the end of the program hears them.
class RevocationRecorder
{
public:
    explicit RevocationRecorder(session::Session& session)
        : connection_(QObject::connect(&session, &session::Session::accountRevoked,
                                       [this](const QString& text) { texts << text; }))
    {
    }
    ~RevocationRecorder() { QObject::disconnect(connection_); }
    RevocationRecorder(const RevocationRecorder&) = delete;
    RevocationRecorder& operator=(const RevocationRecorder&) = delete;

    QStringList texts;

private:
    QMetaObject::Connection connection_;
};

} // namespace orvandel::test
