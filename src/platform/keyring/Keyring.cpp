#include "platform/keyring/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QObject>

#include <utility>

namespace orvandel::platform {
namespace {

KeyringAnswer answerOf(const QKeychain::Job& job, bool missingIsDone)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {KeyringAnswer::Status::Done, {}, {}};
    case QKeychain::EntryNotFound:
        // Removing what is not there leaves the keyring as it was asked to be.
        return {missingIsDone ? KeyringAnswer::Status::Done : KeyringAnswer::Status::NotFound, {}, {}};
    default:
        return {KeyringAnswer::Status::Unavailable, {}, job.errorString()};
    }
}

// The Secret Service through QtKeychain, whose jobs run one after the other and report when
// they finish; each job deletes itself afterwards. No plain-text fallback of QtKeychain's own:
// where the password goes without a keyring is the caller's decision.
class SecretServiceKeyring : public Keyring
{
public:
    void read(const QString& account, QObject* receiver, Done done) override
    {
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeyringService));
        QObject::connect(job, &QKeychain::Job::finished, receiver, [job, done = std::move(done)] {
            KeyringAnswer answer = answerOf(*job, false);
            if (answer.status == KeyringAnswer::Status::Done)
                answer.secret = job->textData();
            done(answer);
        });
        start(job, account);
    }

    void write(const QString& account, const QString& secret, QObject* receiver, Done done) override
    {
        auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeyringService));
        job->setTextData(secret);
        QObject::connect(job, &QKeychain::Job::finished, receiver,
                         [job, done = std::move(done)] { done(answerOf(*job, false)); });
        start(job, account);
    }

    void remove(const QString& account, QObject* receiver, Done done) override
    {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kKeyringService));
        QObject::connect(job, &QKeychain::Job::finished, receiver,
                         [job, done = std::move(done)] { done(answerOf(*job, true)); });
        start(job, account);
    }

private:
    static void start(QKeychain::Job* job, const QString& account)
    {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(account);
        job->start();
    }
};

} // namespace

template <>
Keyring* Replaceable<Keyring>::replacement_ = nullptr;

Keyring& Keyring::real()
{
    static SecretServiceKeyring secretService;
    return secretService;
}

} // namespace orvandel::platform
