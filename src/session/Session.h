#pragma once

#include "session/PasswordCheck.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace orvandel::protocol {
class Transport;
}
namespace orvandel::settings {
class AlertSettings;
}

namespace orvandel::session {

class RememberedLogin;

// The logged-in account, and what tells whether a text is its password exactly as typed at login.
struct Account
{
    QString phone;
    PasswordCheck password;
};

// What the windows of one run of the program share: the way to the service, the user's alert
// settings and the logged-in account. Built at start-up, handed to every window, and alive
// until the program ends.
class Session : public QObject
{
    Q_OBJECT

public:
    Session(protocol::Transport& transport, settings::AlertSettings& alerts, bool firstInstance = true);
    ~Session() override;

    protocol::Transport& transport() const { return transport_; }
    settings::AlertSettings& alertSettings() const { return alerts_; }
    // The login remembered between runs. It lives as long as the session, so that the keyring's
    // answers to the login's last write still reach it after the login dialog has gone.
    RememberedLogin& rememberedLogin() const { return *rememberedLogin_; }

    // Written by a successful login, read by every later request and by the change of password.
    const Account& account() const { return account_; }
    void setPhone(const QString& phone) { account_.phone = phone; }
    void setPassword(const QString& password) { account_.password = PasswordCheck(password); }

    // False when another copy of the program already held the instance lock at start-up. A
    // second copy works normally but does not announce itself to the signal channel.
    bool isFirstInstance() const { return firstInstance_; }

    // The service no longer serves this login (in use elsewhere, or frozen): the program has to
    // end, after telling the user `text`. Whoever reads such a reply reports it here; the first
    // report is passed on, later ones (other replies still arriving) are not.
    void revokeAccount(const QString& text);
    bool isAccountRevoked() const { return revoked_; }

signals:
    // Heard by the one place that ends the program.
    void accountRevoked(const QString& text);

private:
    protocol::Transport& transport_;
    settings::AlertSettings& alerts_;
    std::unique_ptr<RememberedLogin> rememberedLogin_;
    Account account_;
    bool firstInstance_;
    bool revoked_ = false;
};

// "major.minor.release" of the program file's version: "1.8.1".
QString AppVersion();
// "1.8.1.0" gives "1.8.1"; a version that is missing or not made of numbers gives "0.0".
QString AppVersionFrom(const QString& fileVersion);

// How the service writes its date-times: "yyyy-mm-dd hh:nn:ss". The statistics window parses
// its signal times with the same description.
struct DateTimeFormat
{
    QChar dateSeparator;
    QChar timeSeparator;
    QString shortDatePattern;
    QString longDatePattern;
    QString timePattern;

    // A date, one or more blanks and a time, all in this format; false for anything else
    // (a missing part, a letter, a month 13, a trailing word).
    bool parse(const QString& text, QDateTime* out) const;
};
const DateTimeFormat& ServerDateFormat();

// The values kept in the settings file under "phone" and "psw" (RememberedLogin decides what
// goes there).
struct RememberedCredentials
{
    QString phone;
    QString password;
};
RememberedCredentials LoadRememberedCredentials();
// Writes both values to the file when `remember` is set, or empties both when it is not.
void SaveRememberedCredentials(const QString& phone, const QString& password, bool remember);

// The service's home page, shown in the captions and the help menu.
inline constexpr const char* kHomePage = "http://www.orvandel.net";

} // namespace orvandel::session
