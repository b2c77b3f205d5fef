#include "session/RememberedLogin.h"

#include "platform/keyring/Keyring.h"
#include "session/Logging.h"
#include "settings/SettingsStore.h"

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
        keepInKeyring(remembered.phone, remembered.password);
        return remembered;
    }
    platform::Keyring::current().read(
        remembered.phone, receiver, [this, found = std::move(found)](const platform::KeyringAnswer& answer) {
            if (answer.status == Status::Done)
                found(answer.secret);
            else if (answer.status == Status::Unavailable)
                noteNoKeyring(answer.reason);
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
    keepInKeyring(phone, password);
}

// The keyring first; the file only when the keyring says no. A password in the file is blanked
// once the keyring has confirmed the write, never before, so that it is never lost on the way.
void RememberedLogin::keepInKeyring(const QString& phone, const QString& password)
{
    platform::Keyring::current().write(
        phone, password, this, [this, phone, password](const platform::KeyringAnswer& answer) {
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
            noteNoKeyring(answer.reason);
            if (inFile != password)
                store(settings::kPassword, password);
        });
}

void RememberedLogin::forget(const QString& phone)
{
    if (phone.isEmpty())
        return;
    platform::Keyring::current().remove(phone, this, [this](const platform::KeyringAnswer& answer) {
        if (answer.status == Status::Unavailable)
            noteNoKeyring(answer.reason);
    });
}

void RememberedLogin::noteNoKeyring(const QString& reason)
{
    if (std::exchange(toldNoKeyring_, true))
        return;
    qCWarning(lcSession).noquote() << "No keyring answers (" + reason +
                                          "); the remembered password is kept in the settings file";
}

} // namespace orvandel::session
