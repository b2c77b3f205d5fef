#pragma once

#include <QDateTime>
#include <QString>

namespace orvandel::session {

// The logged-in account and its password exactly as typed at login. Written once by a
// successful login and read by every later request and by the change-of-password dialog.
struct SessionRecord {
    QString account;
    QString password;
};
inline SessionRecord SessionState;

// False when another copy of the program already held the instance lock at start-up. Only
// the presence heartbeat reads it: a second copy works normally but does not announce itself.
inline bool IsFirstInstance = true;

// "major.minor.release" of the program file's version, set when the login dialog is created.
inline QString AppVersion;

// "1.8.1.0" gives "1.8.1"; a version that is missing or not made of numbers gives "0.0".
QString AppVersionFrom(const QString& fileVersion);

// How the service writes its date-times: "yyyy-mm-dd hh:nn:ss". The statistics window parses
// its signal times with the same description.
struct DateTimeFormat {
    bool filled = false;
    QChar dateSeparator;
    QChar timeSeparator;
    QString shortDatePattern;
    QString longDatePattern;
    QString timePattern;

    // A date, one or more blanks and a time, all in this format; false for anything else
    // (a missing part, a letter, a month 13, a trailing word).
    bool parse(const QString& text, QDateTime* out) const;
};
inline DateTimeFormat ServerDateFormat;
void FillServerDateFormat();

// True for an 11-digit mobile number: 11 characters once the blanks at both ends are
// removed, "1" first, the second character not "0", "1" or "2", characters 3 to 11 digits.
// The character rules read the text as given, so a trailing blank passes and a leading one
// does not.
bool IsMobileNumber(const QString& text);

// The text without the blanks and control characters at both of its ends.
QString TrimBlanks(const QString& text);

// Hands a web address to the desktop; anything that is not http(s) is refused.
bool OpenUrl(const QString& address);

// The values kept under "phone" and "psw".
struct RememberedCredentials {
    QString phone;
    QString password;
};
RememberedCredentials LoadRememberedCredentials();
// Writes both values when `remember` is set, or empties both when it is not.
void SaveRememberedCredentials(const QString& phone, const QString& password, bool remember);

// Back to the state of a fresh process, for tests.
void ResetSessionState();

// The service's home page, shown in the captions and the help menu.
inline constexpr const char* kHomePage = "http://www.orvandel.net";

} // namespace orvandel::session
