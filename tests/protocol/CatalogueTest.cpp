/*
 * Checks the shared variety catalogue: forty name=code entries in a fixed menu order with no code
 * repeated, and its lookups by name, by code and by index. Lookups match whole strings
 * case-sensitively. A partial name, an empty key, a differently cased code or an index outside
 * 0..39 yields an empty string or -1.
 */
#include "protocol/VarietyCatalogue.h"

#include <QSet>

#include <gtest/gtest.h>

using orvandel::protocol::VarietyCatalogue;

TEST(VarietyCatalogue, FortyEntriesInMenuOrder)
{
    const VarietyCatalogue& c = VarietyCatalogue::instance();
    ASSERT_EQ(c.size(), 40);
    EXPECT_EQ(c.entries().first(), "纯碱=qh_chunjian");
    EXPECT_EQ(c.entries()[27], "白糖=qh_baitang");
    EXPECT_EQ(c.entries()[28], "鸡蛋=qh_jidan");
    EXPECT_EQ(c.entries().last(), "沪锡=qh_huxi");
    // Collecting the codes in a set shows all forty are distinct, because a duplicate would shrink
    // the set.
    QSet<QString> codes;
    for (int i = 0; i < c.size(); ++i)
        codes.insert(c.codeAt(i));
    EXPECT_EQ(codes.size(), 40);
}

TEST(VarietyCatalogue, Lookups)
{
    const VarietyCatalogue& c = VarietyCatalogue::instance();
    EXPECT_EQ(c.codeOfName("玻璃"), "qh_boli");
    EXPECT_EQ(c.codeOfName("20号胶"), "qh_20jiao");
    EXPECT_EQ(c.codeOfName("玻"), QString());
    EXPECT_EQ(c.codeOfName(""), QString());
    EXPECT_EQ(c.indexOfCode("qh_pvc"), 16);
    EXPECT_EQ(c.indexOfCode("QH_PVC"), -1);
    EXPECT_EQ(c.indexOfCode(""), -1);
    EXPECT_EQ(c.nameAt(39), "沪锡");
    EXPECT_EQ(c.nameAt(40), QString());
    EXPECT_EQ(c.nameAt(-1), QString());
    EXPECT_EQ(c.codeAt(0), "qh_chunjian");
}
