#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>
#include <shared_mutex>

struct sqlite3;

namespace orvandel::service {

// Accounts in SQLite (WAL, synchronous FULL: an acknowledged change survives a crash).
// Passwords are kept only as salted PBKDF2-SHA256 digests. The device (`sn`) of each
// account's latest login is also mirrored in memory, because every data request checks it.
class AccountStore
{
public:
    enum class CreateResult
    {
        Created,
        Taken,
        Failed
    };
    enum class LoginResult
    {
        Ok,
        WrongAccountOrPassword,
        Frozen,
        Failed
    };
    enum class ChangeResult
    {
        Ok,
        UnknownAccount,
        OtherDevice,
        Failed
    };

    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens (creating if needed) the database and its folder, both for the owner only.
    bool open(const QString& path, QString* error);
    void close();

    CreateResult create(const QString& phone, const QByteArray& password);
    // Creates the account unless it exists; true when it exists afterwards.
    bool ensure(const QString& phone, const QByteArray& password);
    // Checks the password and, on success, records `sn` as the account's current device.
    LoginResult login(const QString& phone, const QByteArray& password, const QString& sn);
    // Only the device of the account's latest login may change its password.
    ChangeResult changePassword(const QString& phone, const QByteArray& newPassword, const QString& sn);
    bool setFrozen(const QString& phone, bool frozen);

    bool exists(const QString& phone) const;
    // True when `sn` is the device of the account's latest login.
    bool isCurrentDevice(const QString& phone, const QString& sn) const;

    static constexpr int kIterations = 4096;
    static QByteArray digest(const QByteArray& password, const QByteArray& salt, int iterations);

private:
    struct Credentials
    {
        QByteArray salt;
        QByteArray hash;
        int iterations = 0;
        bool frozen = false;
        bool found = false;
    };
    Credentials credentials(const QString& phone);
    bool exec(const char* sql);

    mutable std::mutex dbMutex_;
    sqlite3* db_ = nullptr;
    mutable std::shared_mutex devicesMutex_;
    QHash<QString, QString> devices_; // phone -> sn of the latest login ("" when none)
};

} // namespace orvandel::service
