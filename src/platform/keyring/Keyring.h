#pragma once

#include "platform/Replaceable.h"

#include <QString>

#include <functional>

class QObject;

namespace orvandel::platform {

// The service name under which the program's secrets are kept in the keyring.
inline constexpr const char* kKeyringService = "orvandel";

// What the keyring said to a read, a write or a removal.
struct KeyringAnswer
{
    enum class Status
    {
        Done,        // read: `secret` holds the secret; write: stored; remove: gone, or never there
        NotFound,    // read only: nothing is kept under that account
        Unavailable, // no keyring answers: no session bus, none running, locked and refused
    };
    Status status = Status::Unavailable;
    QString secret;
    QString reason; // why it is unavailable, in the keyring's words; never a secret
};

// The desktop's keyring (the Secret Service: GNOME Keyring, KWallet, KeePassXC), unlocked with
// the user's session. Secrets are kept under the service name "orvandel" and an account.
// A keyring may take its time (an unlock prompt, a slow desktop), so every call returns at
// once and answers later through `done`, on the caller's event loop and never before the call
// returns. Answers come in the order of the calls. `done` is dropped when `receiver` is
// destroyed before the answer.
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

template <>
Keyring* Replaceable<Keyring>::replacement_;

} // namespace orvandel::platform
