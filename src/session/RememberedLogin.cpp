#include "session/RememberedLogin.h"

#include "platform/keyring/Keyring.h"
#include "session/Logging.h"
#include "settings/SettingsStore.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace orvandel::session {
namespace {

using Status = platform::KeyringAnswer::Status;

QString stored(const char* name)
{
    return settings::SettingsStore::read(QString::fromLatin1(name));
}

void store(const char* name, const QString& value)
{
    settings::SettingsStore::write(QString::fromLatin1(name), value);
}

} // namespace

RememberedLogin::RememberedLogin(QObject* parent) : QObject(parent) {}

RememberedCredentials RememberedLogin::load(QObject* receiver, std::function<void(const QString&)> found)
{
    const RememberedCredentials remembered = LoadRememberedCredentials();
    if (remembered.phone.isEmpty())
        return remembered;
    if (!remembered.password.isEmpty()) {
        // Left by an older version, or by a run without a keyring.
        keepInKeyring(remembered.phone, remembered.password, OnFailure::KeepFileCopy);
        return remembered;
    }
    platform::Keyring::current().read(
        remembered.phone, receiver, [this, found = std::move(found)](const platform::KeyringAnswer& answer) {
            if (answer.status == Status::Done)
                found(answer.secret);
            else if (answer.status == Status::NoKeyring)
                noteNoKeyring(answer.reason);
            else if (answer.status == Status::Failed)
                qCWarning(lcSession).noquote()
                    << "The keyring failed to give the remembered password (" + answer.reason + ")";
        });
    return remembered;
}

void RememberedLogin::save(const QString& phone, const QString& password, bool remember)
{
    const QString previous = stored(settings::kPhone);
    if (!remember) {
        SaveRememberedCredentials(phone, password, false);
        forget(previous);
        return;
    }
    store(settings::kPhone, phone);
    // Only one account is remembered: another's password has no business in the keyring.
    if (previous != phone)
        forget(previous);
    keepInKeyring(phone, password, OnFailure::BlankFileCopy);
}

// The keyring first; the file only where the desktop has no keyring. A password in the file is
// blanked once the keyring has confirmed the write, so that it is never lost on the way, or when
// a login's write fails: a plain copy next to a locked or stalled keyring is what the keyring is
// there to avoid, and the user types the password once more at the next start.
void RememberedLogin::keepInKeyring(const QString& phone, const QString& password, OnFailure onFailure)
{
    platform::Keyring::current().write(
        phone, password, this,
        [this, phone, password, onFailure, counted = countWrite()](const platform::KeyringAnswer& answer) {
            counted();
            // A later login may have remembered another account in the meantime.
            if (stored(settings::kPhone) != phone)
                return;
            const QString inFile = stored(settings::kPassword);
            if (answer.status == Status::Done) {
                if (!inFile.isEmpty()) {
                    store(settings::kPassword, QString());
                    qCInfo(lcSession)
                        << "The remembered password moved from the settings file into the keyring";
                }
                return;
            }
            if (answer.status == Status::NoKeyring) {
                noteNoKeyring(answer.reason);
                if (inFile != password)
                    store(settings::kPassword, password);
                return;
            }
            if (onFailure == OnFailure::KeepFileCopy) {
                qCWarning(lcSession).noquote()
                    << "The keyring failed to take the password from the settings file (" + answer.reason +
                           "); it stays there until the next login";
                return;
            }
            if (!inFile.isEmpty())
                store(settings::kPassword, QString());
            qCWarning(lcSession).noquote() << "The keyring failed to keep the password (" + answer.reason +
                                                  "); the account is remembered without it this time";
        });
}

void RememberedLogin::forget(const QString& phone)
{
    if (phone.isEmpty())
        return;
    platform::Keyring::current().remove(
        phone, this, [this, counted = countWrite()](const platform::KeyringAnswer& answer) {
            counted();
            if (answer.status == Status::NoKeyring)
                noteNoKeyring(answer.reason);
            else if (answer.status == Status::Failed)
                qCWarning(lcSession).noquote()
                    << "The keyring failed to remove a forgotten account's password (" + answer.reason + ")";
        });
}

std::function<void()> RememberedLogin::countWrite()
{
    ++writesPending_;
    return [this] {
        if (--writesPending_ == 0)
            emit writesFinished();
    };
}

void RememberedLogin::finishWrites(std::chrono::milliseconds bound)
{
    if (!writing())
        return;
    qCInfo(lcSession) << "waiting for the keyring to answer" << writesPending_ << "writes before the end";
    QEventLoop loop;
    connect(this, &RememberedLogin::writesFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
    if (writing())
        qCWarning(lcSession) << "the keyring did not answer" << writesPending_ << "writes before the end";
}

void RememberedLogin::noteNoKeyring(const QString& reason)
{
    if (std::exchange(toldNoKeyring_, true))
        return;
    qCWarning(lcSession).noquote() << "No keyring on this desktop (" + reason +
                                          "); the remembered password is kept in the settings file";
}

} // namespace orvandel::session
