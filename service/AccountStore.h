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
// account's latest login is also mirrored in memory, because every data request checks it;
// beside it, in memory only, the address that login came from, which heartbeats must match.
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
    // Checks the password and, on success, records `sn` as the account's current device and
    // `address` (IPv4, host byte order; 0 when unknown) as where it logged in from. `moved` is
    // set when the device or the address differs from the previous login's.
    LoginResult login(const QString& phone, const QByteArray& password, const QString& sn,
                      quint32 address = 0, bool* moved = nullptr);
    // Only the device of the account's latest login may change its password.
    ChangeResult changePassword(const QString& phone, const QByteArray& newPassword, const QString& sn);
    bool setFrozen(const QString& phone, bool frozen);

    bool exists(const QString& phone) const;
    // True when `sn` is the device of the account's latest login.
    bool isCurrentDevice(const QString& phone, const QString& sn) const;
    // True when the account's latest login since the start came from `address`.
    bool loggedInFrom(const QString& phone, quint32 address) const;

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
    struct Device
    {
        QString sn;          // "" when the account has not logged in
        quint32 address = 0; // 0 when not since the start
    };
    mutable std::shared_mutex devicesMutex_;
    QHash<QString, Device> devices_; // phone -> the latest login
};

} // namespace orvandel::service
