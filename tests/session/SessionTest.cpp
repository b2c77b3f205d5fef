/*
 * Tests the session helpers with table-driven cases: the version text cut from a four-part number,
 * the server's date-time parser, the remembered phone and password, and the password comparer.
 * Each credentials test owns a TemporarySettings, so loads and saves go to a scratch file whose
 * path the test can inspect. No test relies on another's stored state.
 */
#include "session/Session.h"
#include "settings/SettingsStore.h"
#include "testing/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::session;

TEST(AppVersion, ThreeOfTheFourNumbers)
{
    EXPECT_EQ(AppVersion(), QStringLiteral("1.8.1"));
    // Only the first three parts of a four-part number are kept, and a three-part text passes as
    // it is. An empty, two-part or non-numeric text falls back to "0.0", and so does a first part
    // as large as 70000.
    EXPECT_EQ(AppVersionFrom(QStringLiteral("1.8.1.0")), QStringLiteral("1.8.1"));
    EXPECT_EQ(AppVersionFrom(QStringLiteral("2.10.0.7")), QStringLiteral("2.10.0"));
    EXPECT_EQ(AppVersionFrom(QStringLiteral("1.8.1")), QStringLiteral("1.8.1"));
    EXPECT_EQ(AppVersionFrom(QString()), QStringLiteral("0.0"));
    EXPECT_EQ(AppVersionFrom(QStringLiteral("1.8")), QStringLiteral("0.0"));
    EXPECT_EQ(AppVersionFrom(QStringLiteral("1.x.1.0")), QStringLiteral("0.0"));
    EXPECT_EQ(AppVersionFrom(QStringLiteral("70000.1.1.0")), QStringLiteral("0.0"));
}

TEST(ServerDateFormat, ParsesTheServiceDateTimes)
{
    const DateTimeFormat& format = ServerDateFormat();
    // The cases below rely on these separators: '-' between date parts and ':' between time parts.
    EXPECT_EQ(format.dateSeparator, QLatin1Char('-'));
    EXPECT_EQ(format.timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(format.shortDatePattern, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(format.timePattern, QStringLiteral("hh:nn:ss"));

    struct Case
    {
        const char* text;
        bool ok;
        QDateTime expected;
    } cases[] = {
        {"2026-12-11 10:03:05", true, QDateTime(QDate(2026, 12, 11), QTime(10, 3, 5))},
        {"2026-1-2 3:04:05", true, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))},
        {"2024-02-29 23:59:59", true, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"2026-12-11", false, {}},
        {"2026-12-11 10:03", false, {}},
        {"2026/12/11 10:03:05", false, {}},
        {"2026-13-11 10:03:05", false, {}},
        {"2025-02-29 10:03:05", false, {}},
        {"2026-12-11 24:00:00", false, {}},
        {"2026-12-11 10:03:05 pm", false, {}},
        {"now", false, {}},
        {"", false, {}},
    };
    // Leading zeros may be dropped, as in "2026-1-2 3:04:05". A missing time or seconds part,
    // another separator, an impossible day or hour, a suffix or an empty text is rejected. The
    // parsed value is compared only when parsing succeeds.
    for (const Case& c : cases) {
        QDateTime parsed;
        EXPECT_EQ(format.parse(QString::fromLatin1(c.text), &parsed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed, c.expected) << c.text;
        }
    }
}

TEST(RememberedCredentials, SavedOnlyWhenAskedAndEmptiedOtherwise)
{
    test::TemporarySettings store;
    // The scratch file does not exist yet, so the first load finds nothing stored.
    EXPECT_FALSE(QFile::exists(store.path()));
    RememberedCredentials nothing = LoadRememberedCredentials();
    EXPECT_TRUE(nothing.phone.isEmpty());
    EXPECT_TRUE(nothing.password.isEmpty());
    // Loading does not create the key.
    EXPECT_FALSE(QFile::exists(store.path()));

    // The trailing blank and the '=' must come back unchanged, so saving neither trims nor alters
    // either text.
    SaveRememberedCredentials(QStringLiteral("13912345678 "), QStringLiteral("p=ss"), true);
    RememberedCredentials kept = LoadRememberedCredentials();
    EXPECT_EQ(kept.phone, QStringLiteral("13912345678 "));
    EXPECT_EQ(kept.password, QStringLiteral("p=ss"));

    // Saving with the flag off empties both stored values but keeps the file, which still exists
    // afterwards.
    SaveRememberedCredentials(QStringLiteral("13912345678"), QStringLiteral("pass"), false);
    RememberedCredentials emptied = LoadRememberedCredentials();
    EXPECT_TRUE(emptied.phone.isEmpty());
    EXPECT_TRUE(emptied.password.isEmpty());
    EXPECT_TRUE(QFile::exists(store.path()));
}

TEST(RememberedCredentials, GarbageFileReadsAsNothing)
{
    test::TemporarySettings store;
    SaveRememberedCredentials(QStringLiteral("13912345678"), QStringLiteral("pass"), true);
    QFile file(store.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is overwritten with bytes no settings reader can make sense of, and loading must
    // give empty fields rather than fail.
    file.write("\x01\x02[[[garbage\xff\xfe\n=====\n");
    file.close();
    const RememberedCredentials read = LoadRememberedCredentials();
    EXPECT_TRUE(read.phone.isEmpty());
    EXPECT_TRUE(read.password.isEmpty());
}

TEST(PasswordCheck, MatchesExactlyTheTextItWasMadeOf)
{
    // An unpaired high surrogate is not valid UTF-16 alone. The cases using it show the check
    // compares exact code units: the same lone unit matches and a different one does not.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("ab");
    const struct
    {
        const char* name;
        QString password;
        QString typed;
        bool matches;
    } cases[] = {
        {"the same text", QStringLiteral("ab/c?"), QStringLiteral("ab/c?"), true},
        {"a trailing blank", QStringLiteral("pass"), QStringLiteral("pass "), false},
        {"another case", QStringLiteral("Pass"), QStringLiteral("pass"), false},
        {"Chinese", QStringLiteral("密码123"), QStringLiteral("密码123"), true},
        {"a lone surrogate kept", lone, lone, true},
        {"a lone surrogate against another", lone, QString(QChar(0xD801)) + QStringLiteral("ab"), false},
        {"empty against empty", QString(), QString(), true},
    };
    // Matching is exact, with no trimming and no case folding.
    for (const auto& c : cases)
        EXPECT_EQ(orvandel::session::PasswordCheck(c.password).matches(c.typed), c.matches) << c.name;

    // None set matches nothing, the empty text included.
    const orvandel::session::PasswordCheck none;
    // A default-made check is unset and refuses even the empty text, while one built from an empty
    // QString matches it.
    EXPECT_FALSE(none.isSet());
    EXPECT_FALSE(none.matches(QString()));
    EXPECT_TRUE(orvandel::session::PasswordCheck(QStringLiteral("x")).isSet());
}
