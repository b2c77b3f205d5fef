#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel::session {

// What the program keeps of the password typed at login for the rest of the run: enough to tell
// whether a text typed later is exactly that password (the change of password asks), never the
// password itself. A salted SHA-256 digest, the salt drawn anew for every password.
class PasswordCheck
{
public:
    PasswordCheck() = default; // no password
    explicit PasswordCheck(const QString& password);

    bool isSet() const { return !digest_.isEmpty(); }
    // Exactly the same text: blanks, case and every character count. False when none is set.
    bool matches(const QString& typed) const;

private:
    QByteArray salt_;
    QByteArray digest_;
};

} // namespace orvandel::session
