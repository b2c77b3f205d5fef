#include "platform/keyring/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace orvandel::platform {
namespace {

using Status = KeyringAnswer::Status;

// The names a keyring serves under on the session bus: the Secret Service (GNOME Keyring,
// KeePassXC, KWallet since 5.97) and KWallet's own daemons, which QtKeychain uses on KDE.
const QStringList& keyringBusNames()
{
    static const QStringList names{QStringLiteral("org.freedesktop.secrets"),
                                   QStringLiteral("org.kde.kwalletd6"), QStringLiteral("org.kde.kwalletd5"),
                                   QStringLiteral("org.kde.kwalletd")};
    return names;
}

// What the session bus says about keyrings on this desktop.
enum class BusVerdict
{
    NoBus,        // no session bus at all
    NoKeyring,    // a bus, but no keyring's name has an owner or can be started
    KeyringThere, // a keyring's name has an owner or can be started
    NoWord,       // the bus did not say in time
};

// Asks the bus daemon which names are owned and which it can start, both at once, each with
// its own short time-out, and hands the verdict to `verdict` once both have answered. A bus
// that cannot be reached at all answers at once.
void askBusAboutKeyrings(std::function<void(BusVerdict)> verdict)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        verdict(BusVerdict::NoBus);
        return;
    }
    struct Tally
    {
        int waiting = 2;
        bool keyring = false;
        bool silent = false;
        std::function<void(BusVerdict)> verdict;
    };
    auto tally = std::make_shared<Tally>();
    tally->verdict = std::move(verdict);
    for (const char* method : {"ListNames", "ListActivatableNames"}) {
        const QDBusMessage question = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(question, int(kKeyringBusQuestionTimeout.count())));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [tally](QDBusPendingCallWatcher* w) {
                             const QDBusPendingReply<QStringList> reply = *w;
                             w->deleteLater();
                             if (reply.isError()) {
                                 tally->silent = true;
                             } else {
                                 for (const QString& name : reply.value())
                                     tally->keyring = tally->keyring || keyringBusNames().contains(name);
                             }
                             if (--tally->waiting > 0)
                                 return;
                             if (tally->keyring)
                                 tally->verdict(BusVerdict::KeyringThere);
                             else
                                 tally->verdict(tally->silent ? BusVerdict::NoWord : BusVerdict::NoKeyring);
                         });
    }
}

// Asks the Secret Service, without unlocking anything, whether it holds the program's item for
// `account` in a locked collection, and hands the answer to `locked`: false as well when there
// is no Secret Service to ask or it does not answer within kKeyringBusQuestionTimeout.
void askForLockedItem(const QString& account, std::function<void(bool)> locked)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        locked(false);
        return;
    }
    [[maybe_unused]] static const QMetaType attributesType = qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // The attributes QtKeychain keeps its items under.
    const QMap<QString, QString> attributes{{QStringLiteral("server"), QString::fromLatin1(kKeyringService)},
                                            {QStringLiteral("user"), account}};
    search << QVariant::fromValue(attributes);
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(search, int(kKeyringBusQuestionTimeout.count())));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [locked = std::move(locked)](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *w;
                         w->deleteLater();
                         locked(!reply.isError() && !reply.argumentAt<1>().isEmpty());
                     });
}

// A failed call's answer: NoKeyring only where the bus says for certain that no keyring exists;
// when the bus cannot tell, one may, and the answer is Failed.
KeyringAnswer failureAnswer(const QString& reason, BusVerdict verdict)
{
    switch (verdict) {
    case BusVerdict::NoBus:
        return {Status::NoKeyring, {}, reason + QStringLiteral("; no session bus")};
    case BusVerdict::NoKeyring:
        return {Status::NoKeyring, {}, reason + QStringLiteral("; no keyring service on the session bus")};
    case BusVerdict::KeyringThere:
        return {Status::Failed, {}, reason};
    case BusVerdict::NoWord:
        break;
    }
    return {Status::Failed,
            {},
            reason + QStringLiteral("; the session bus did not say whether a keyring exists")};
}

// The Secret Service through QtKeychain, whose jobs run one after the other and report when
// they finish; each job deletes itself afterwards. No plain-text fallback of QtKeychain's own:
// where the password goes without a keyring is the caller's decision. QtKeychain's prompting
// stays as it is, so that a desktop that can show an unlock prompt shows it.
//
// A job that fails, or gives no answer within kKeyringAnswerTimeout, leads to a question to the
// bus daemon: the caller needs to tell a desktop without any keyring from a keyring that is
// there but failed. That takes its own time, so answers wait in `pending_` and leave in the
// order of the calls.
class SecretServiceKeyring : public Keyring
{
public:
    void read(const QString& account, QObject* receiver, Done done) override
    {
        run(new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeyringService)), account, receiver,
            std::move(done));
    }

    void write(const QString& account, const QString& secret, QObject* receiver, Done done) override
    {
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeyringService));
        job->setTextData(secret);
        run(job, account, receiver, std::move(done));
    }

    void remove(const QString& account, QObject* receiver, Done done) override
    {
        run(new QKeychain::DeletePasswordJob(QString::fromLatin1(kKeyringService)), account, receiver,
            std::move(done));
    }

private:
    struct Pending
    {
        quint64 call;
        QPointer<QObject> receiver;
        Done done;
        bool failing = false; // the bus is being asked about it
        std::optional<KeyringAnswer> answer;
    };

    void run(QKeychain::Job* job, const QString& account, QObject* receiver, Done done)
    {
        const quint64 call = enqueue(receiver, std::move(done));
        QObject::connect(job, &QKeychain::Job::finished, job, [this, job, call, account] {
            const bool removal = qobject_cast<const QKeychain::DeletePasswordJob*>(job) != nullptr;
            switch (job->error()) {
            case QKeychain::NoError: {
                KeyringAnswer answer{Status::Done, {}, {}};
                if (const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(job))
                    answer.secret = read->textData();
                if (removal)
                    settleUnlessLocked(call, account, std::move(answer));
                else
                    settle(call, std::move(answer));
                return;
            }
            case QKeychain::EntryNotFound:
                // Removing what is not there leaves the keyring as it was asked to be.
                settleUnlessLocked(call, account, {removal ? Status::Done : Status::NotFound, {}, {}});
                return;
            default:
                fail(call, job->errorString());
            }
        });
        // The job is the timer's context: once it has finished and gone, so has the time-out.
        QTimer::singleShot(kKeyringAnswerTimeout, job, [this, call] {
            fail(call, QStringLiteral("no answer within %1 s").arg(kKeyringAnswerTimeout.count()));
        });
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(account);
        job->start();
    }

    quint64 enqueue(QObject* receiver, Done done)
    {
        pending_.push_back({nextCall_, receiver, std::move(done), false, std::nullopt});
        return nextCall_++;
    }

    Pending* find(quint64 call)
    {
        for (Pending& pending : pending_)
            if (pending.call == call)
                return &pending;
        return nullptr;
    }

    void settle(quint64 call, KeyringAnswer answer)
    {
        Pending* pending = find(call);
        if (!pending || pending->failing || pending->answer)
            return;
        pending->answer = std::move(answer);
        deliver();
    }

    // QtKeychain (through libsecret) reads an item in a locked collection as none, and "removes"
    // it without a word while it stays: such an answer counts only once the Secret Service has
    // said that it holds no locked item for the account.
    void settleUnlessLocked(quint64 call, const QString& account, KeyringAnswer answer)
    {
        askForLockedItem(account, [this, call, answer = std::move(answer)](bool locked) {
            if (locked)
                settle(call, {Status::Failed, {}, QStringLiteral("the keyring is locked")});
            else
                settle(call, answer);
        });
    }

    // The first failure of a call, its job's error or the time-out, asks the bus; later ones
    // change nothing.
    void fail(quint64 call, const QString& reason)
    {
        Pending* pending = find(call);
        if (!pending || pending->failing || pending->answer)
            return;
        pending->failing = true;
        askBusAboutKeyrings([this, call, reason](BusVerdict verdict) {
            if (Pending* failed = find(call)) {
                failed->answer = failureAnswer(reason, verdict);
                deliver();
            }
        });
    }

    // Hands over the answers at the front that are in; one whose receiver is gone is dropped.
    // Each leaves the queue before its `done` runs, which may call the keyring again.
    void deliver()
    {
        while (!pending_.empty() && pending_.front().answer) {
            Pending next = std::move(pending_.front());
            pending_.pop_front();
            if (next.receiver)
                next.done(*next.answer);
        }
    }

    std::deque<Pending> pending_;
    quint64 nextCall_ = 0;
};

} // namespace

template <> Keyring* Replaceable<Keyring>::replacement_ = nullptr;

Keyring& Keyring::real()
{
    static SecretServiceKeyring secretService;
    return secretService;
}

} // namespace orvandel::platform
