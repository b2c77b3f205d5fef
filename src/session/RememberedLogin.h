#pragma once

#include "session/Session.h"

#include <QObject>
#include <QString>

#include <functional>

namespace orvandel::session {

// The login the dialog remembers when 记住密码 is ticked. The account number stays in the
// settings file ("phone"); the password goes to the desktop's keyring under that number, and
// into the settings file ("psw") only where no keyring answers. The keyring answers later, so
// nothing here waits for it; whatever it is still doing when this object goes is dropped.
class RememberedLogin : public QObject
{
    Q_OBJECT

public:
    explicit RememberedLogin(QObject* parent = nullptr);

    // What the settings file holds: the account, and a password only where no keyring took it.
    // Then, for a remembered account, asks the keyring for its password and hands it to `found`
    // (unless `receiver` is gone by then), or moves the file's password into the keyring, blanking
    // it in the file once the keyring confirmed the write.
    RememberedCredentials load(QObject* receiver, std::function<void(const QString& password)> found);

    // After a successful login: remembers the account and the password, or, when `remember` is
    // not set, forgets both, in the keyring as well as in the file.
    void save(const QString& phone, const QString& password, bool remember);

private:
    void keepInKeyring(const QString& phone, const QString& password);
    void forget(const QString& phone);
    // Says once per run that the settings file stands in for the keyring.
    void noteNoKeyring(const QString& reason);

    bool toldNoKeyring_ = false;
};

} // namespace orvandel::session
