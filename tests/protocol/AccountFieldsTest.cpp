/*
 * Table-driven checks of the account-field helpers: IsMobileNumber runs over seventeen named
 * strings, and each row's name is printed when its expectation fails. The rows fix the accepted
 * shape: eleven characters once trailing whitespace is ignored, a first character of '1', a second
 * that is anything but '0', '1' or '2', and ASCII digits from the third on. Leading blanks, inner
 * blanks, full-width digits and empty input all fail. TrimBlanks is checked on mixed, blank-only
 * and null input.
 */
#include "protocol/AccountFields.h"

#include <gtest/gtest.h>

using namespace orvandel::protocol;

TEST(IsMobileNumber, FourRules)
{
    struct Case
    {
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
    // Streaming the row's name into the failure message tells the rows apart inside one loop.
    for (const Case& c : cases)
        EXPECT_EQ(IsMobileNumber(c.text), c.expected) << c.name;
}

TEST(TrimBlanks, RemovesBlanksAndControlCharactersAtBothEnds)
{
    EXPECT_EQ(TrimBlanks(QStringLiteral("  a b \t\r\n")), QStringLiteral("a b"));
    // A string of nothing but blanks trims down to an empty string, the same result as for a null
    // input.
    EXPECT_EQ(TrimBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimBlanks(QString()), QString());
}
