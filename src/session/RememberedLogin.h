#pragma once

#include "session/Session.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace orvandel::session {

// The login the dialog remembers when 记住密码 is ticked. The account number stays in the
// settings file ("phone"); the password goes to the desktop's keyring under that number, and
// into the settings file ("psw") only where the desktop has no keyring at all. Where one exists
// but fails (locked without a prompt, refused, timed out), the account is remembered without
// the password that time, and no plain copy stays beside the keyring. The keyring answers
// later, so nothing here waits for it; whatever it is still doing when this object goes is
// dropped.
class RememberedLogin : public QObject
{
    Q_OBJECT

public:
    explicit RememberedLogin(QObject* parent = nullptr);

    // What the settings file holds: the account, and a password only where no keyring took it.
    // Then, for a remembered account, asks the keyring for its password and hands it to `found`
    // (unless `receiver` is gone by then), or moves the file's password into the keyring, blanking
    // it in the file once the keyring confirmed the write. While the keyring fails, the file's
    // password stays until the next login.
    RememberedCredentials load(QObject* receiver, std::function<void(const QString& password)> found);

    // After a successful login: remembers the account and the password, or, when `remember` is
    // not set, forgets both, in the keyring as well as in the file. A keyring that fails to take
    // the password leaves the file without one.
    void save(const QString& phone, const QString& password, bool remember);

    // Whether a write or a removal still waits for the keyring's answer.
    bool writing() const { return writesPending_ > 0; }
    // At the end of the program: lets the keyring answer the writes and removals still on their
    // way, for at most `bound`, so that a login saved just before the end is not cut off.
    void finishWrites(std::chrono::milliseconds bound);

signals:
    void writesFinished();

private:
    // Counts a write or removal in until its answer.
    std::function<void()> countWrite();

    // What a keyring that exists but failed to take the password leaves in the file.
    enum class OnFailure
    {
        KeepFileCopy,  // a copy left by an earlier run stays until a login replaces it
        BlankFileCopy, // a login's password: no plain copy beside a keyring
    };

    void keepInKeyring(const QString& phone, const QString& password, OnFailure onFailure);
    void forget(const QString& phone);
    // Says once per run that the settings file stands in for the keyring.
    void noteNoKeyring(const QString& reason);

    bool toldNoKeyring_ = false;
    int writesPending_ = 0;
};

} // namespace orvandel::session
