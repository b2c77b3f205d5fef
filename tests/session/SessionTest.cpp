#include "session/SessionState.h"
#include "settings/SettingsStore.h"
#include "testing/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::session;

TEST(IsMobileNumber, FourRules)
{
    struct Case {
        const char* name;
        QString text;
        bool expected;
    } cases[] = {
        {"plain", QStringLiteral("13912345678"), true},
        {"trailing blank passes", QStringLiteral("13912345678 "), true},
        {"leading blank fails rule 2", QStringLiteral(" 13912345678"), false},
        {"ten digits", QStringLiteral("1391234567"), false},
        {"twelve digits", QStringLiteral("139123456789"), false},
        {"first not 1", QStringLiteral("23912345678"), false},
        {"second is 0", QStringLiteral("10912345678"), false},
        {"second is 1", QStringLiteral("11912345678"), false},
        {"second is 2", QStringLiteral("12912345678"), false},
        {"second is 3", QStringLiteral("13012345678"), true},
        {"second may be any other character", QStringLiteral("1a012345678"), true},
        {"letter among 3 to 11", QStringLiteral("139123a5678"), false},
        {"last character a letter", QStringLiteral("1391234567x"), false},
        {"full-width digit", QStringLiteral("1391234567") + QChar(0xFF18), false},
        {"blank inside", QStringLiteral("139 2345678"), false},
        {"empty", QString(), false},
        {"tab at the end passes like a blank", QStringLiteral("13912345678\t"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMobileNumber(c.text), c.expected) << c.name;
}

TEST(AppVersion, ThreeOfTheFourNumbers)
{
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
    FillServerDateFormat();
    EXPECT_TRUE(ServerDateFormat.filled);
    EXPECT_EQ(ServerDateFormat.dateSeparator, QLatin1Char('-'));
    EXPECT_EQ(ServerDateFormat.timeSeparator, QLatin1Char(':'));
    EXPECT_EQ(ServerDateFormat.shortDatePattern, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(ServerDateFormat.timePattern, QStringLiteral("hh:nn:ss"));

    struct Case {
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
    for (const Case& c : cases) {
        QDateTime parsed;
        EXPECT_EQ(ServerDateFormat.parse(QString::fromLatin1(c.text), &parsed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed, c.expected) << c.text;
        }
    }
}

TEST(TrimBlanks, RemovesBlanksAndControlCharactersAtBothEnds)
{
    EXPECT_EQ(TrimBlanks(QStringLiteral("  a b \t\r\n")), QStringLiteral("a b"));
    EXPECT_EQ(TrimBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimBlanks(QString()), QString());
}

TEST(RememberedCredentials, SavedOnlyWhenAskedAndEmptiedOtherwise)
{
    test::TemporarySettings store;
    EXPECT_FALSE(QFile::exists(store.path()));
    RememberedCredentials nothing = LoadRememberedCredentials();
    EXPECT_TRUE(nothing.phone.isEmpty());
    EXPECT_TRUE(nothing.password.isEmpty());
    // Loading does not create the key.
    EXPECT_FALSE(QFile::exists(store.path()));

    SaveRememberedCredentials(QStringLiteral("13912345678 "), QStringLiteral("p=ss"), true);
    RememberedCredentials kept = LoadRememberedCredentials();
    EXPECT_EQ(kept.phone, QStringLiteral("13912345678 "));
    EXPECT_EQ(kept.password, QStringLiteral("p=ss"));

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
    file.write("\x01\x02[[[garbage\xff\xfe\n=====\n");
    file.close();
    const RememberedCredentials read = LoadRememberedCredentials();
    EXPECT_TRUE(read.phone.isEmpty());
    EXPECT_TRUE(read.password.isEmpty());
}
