#pragma once

#include "platform/Replaceable.h"

#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace orvandel::platform {

// The service name under which the program's secrets are kept in the keyring.
inline constexpr const char* kKeyringService = "orvandel";

// How long a call waits for the keyring before it answers Failed. A keyring that stalls would
// otherwise hold each of the several D-Bus calls of one job for D-Bus's 25 s, nearly 100 s in
// all; typing the password into an unlock prompt takes far less. The keyring's own work goes on
// after the wait ends: a write the user unlocks the keyring for later still lands there.
inline constexpr std::chrono::seconds kKeyringAnswerTimeout{20};

// How long the session bus itself may take to say which services it knows, asked after a call
// failed, and the Secret Service to say whether it holds the account's item locked, asked when
// a read found nothing or a removal is done. Both answer at once unless something is badly wrong.
inline constexpr std::chrono::milliseconds kKeyringBusQuestionTimeout{2000};

// What the keyring said to a read, a write or a removal.
struct KeyringAnswer
{
    enum class Status
    {
        Done,      // read: `secret` holds the secret; write: stored; remove: gone, or never there
        NotFound,  // read only: nothing is kept under that account
        NoKeyring, // this desktop has none: no session bus, or no keyring service on it at all
        Failed,    // a keyring exists but did not do it: locked (and no prompt unlocked it),
                   // refused, no answer within kKeyringAnswerTimeout, or any other error
    };
    Status status = Status::Failed;
    QString secret;
    QString reason; // why it is NoKeyring or Failed, in the keyring's words; never a secret
};

// The desktop's keyring (the Secret Service: GNOME Keyring, KWallet, KeePassXC), unlocked with
// the user's session. Secrets are kept under the service name "orvandel" and an account.
// A keyring may take its time (an unlock prompt, a slow desktop), so every call returns at
// once and answers later through `done`, on the caller's event loop and never before the call
// returns, within kKeyringAnswerTimeout and kKeyringBusQuestionTimeout.
// Answers come in the order of the calls. `done` is dropped when `receiver` is destroyed
// before the answer.
class Keyring : public Replaceable<Keyring>
{
public:
    using Done = std::function<void(const KeyringAnswer&)>;

    virtual ~Keyring() = default;
    virtual void read(const QString& account, QObject* receiver, Done done) = 0;
    virtual void write(const QString& account, const QString& secret, QObject* receiver, Done done) = 0;
    virtual void remove(const QString& account, QObject* receiver, Done done) = 0;

private:
    friend class Replaceable<Keyring>;
    // The service itself: the desktop's Secret Service.
    static Keyring& real();
};

template <> Keyring* Replaceable<Keyring>::replacement_;

} // namespace orvandel::platform
