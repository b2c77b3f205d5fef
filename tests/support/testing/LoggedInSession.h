#pragma once

#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/FakeTransport.h"
#include "testing/TestEnvironment.h"

namespace orvandel::test {

// The session of an account logged in over a fake transport, with a settings file of its own:
// what a window needs below it.
struct LoggedInSession
{
    LoggedInSession()
    {
        session.setPhone(QStringLiteral("13912345678"));
        session.setPassword(QStringLiteral("pass"));
    }

    TemporarySettings store;
    FakeTransport transport;
    settings::AlertSettings alertSettings;
    session::Session session{transport, alertSettings};
};

} // namespace orvandel::test
