#pragma once

#include "platform/keyring/Keyring.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <optional>
#include <utility>

namespace orvandel::test {

// A keyring in memory, in use from its creation to its destruction. It answers only when the
// test calls answer(), in the order of the calls, so that a test decides what comes first: the
// keyring's answer or the user's typing. `state` plays a desktop without any keyring, or one
// whose keyring is there but fails (locked, refused, timed out: `failure` gives its words); a
// call's effect on `secrets` happens when it is answered, as in a real keyring.
class FakeKeyring : public platform::Keyring
{
public:
    FakeKeyring() : previous_(replace(this)) {}
    ~FakeKeyring() override { replace(previous_); }
    FakeKeyring(const FakeKeyring&) = delete;
    FakeKeyring& operator=(const FakeKeyring&) = delete;

    void read(const QString& account, QObject* receiver, Done done) override
    {
        ask(QStringLiteral("read ") + account, account, std::nullopt, receiver, std::move(done), false);
    }
    void write(const QString& account, const QString& secret, QObject* receiver, Done done) override
    {
        ask(QStringLiteral("write ") + account, account, secret, receiver, std::move(done), false);
    }
    void remove(const QString& account, QObject* receiver, Done done) override
    {
        ask(QStringLiteral("remove ") + account, account, std::nullopt, receiver, std::move(done), true);
    }

    // Answers every call so far, and the calls made while answering; returns how many.
    int answer()
    {
        int answered = 0;
        while (!pending_.empty()) {
            Call call = std::move(pending_.front());
            pending_.pop_front();
            ++answered;
            const platform::KeyringAnswer result = settle(call);
            if (call.receiver)
                call.done(result);
        }
        return answered;
    }
    qsizetype waiting() const { return qsizetype(pending_.size()); }

    enum class State
    {
        Answers, // unlocked, doing what it is asked
        Absent,  // no keyring on this desktop
        Failing, // there, but every call fails with `failure`
    };
    State state = State::Answers;
    QString failure = QStringLiteral("the keyring failed in this test");
    QMap<QString, QString> secrets;
    QStringList calls; // "read 139...", "write 139...", "remove 139...": never the secret

private:
    struct Call
    {
        QString account;
        std::optional<QString> secret; // set for a write
        bool removal;
        QPointer<QObject> receiver;
        Done done;
    };

    void ask(const QString& what, const QString& account, std::optional<QString> secret, QObject* receiver,
             Done done, bool removal)
    {
        calls << what;
        pending_.push_back({account, std::move(secret), removal, receiver, std::move(done)});
    }

    platform::KeyringAnswer settle(const Call& call)
    {
        using Status = platform::KeyringAnswer::Status;
        if (state == State::Absent)
            return {Status::NoKeyring, {}, QStringLiteral("no keyring in this test")};
        if (state == State::Failing)
            return {Status::Failed, {}, failure};
        if (call.secret) {
            secrets.insert(call.account, *call.secret);
            return {Status::Done, {}, {}};
        }
        if (call.removal) {
            secrets.remove(call.account);
            return {Status::Done, {}, {}};
        }
        if (!secrets.contains(call.account))
            return {Status::NotFound, {}, {}};
        return {Status::Done, secrets.value(call.account), {}};
    }

    std::deque<Call> pending_;
    Keyring* previous_;
};

} // namespace orvandel::test
