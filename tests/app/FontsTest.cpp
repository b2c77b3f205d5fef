#include "platform/widgets/Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace orvandel::platform;

TEST(Fonts, WindowsFacesFallBackToFontsThatHoldChinese)
{
    const QString sample = QStringLiteral("账号密码热门品种微信交流群风险提示");
    for (const char* face : {kSongTi, kNewSongTi, kYaHei, kTahoma}) {
        const QString name = QString::fromUtf8(face);
        const QStringList families = FontFamiliesFor(name);
        EXPECT_EQ(families.first(), name);
        EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans CJK SC"))) << face;
        EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans"))) << face;

        const QFont font = WindowsFont(name, 14, true);
        EXPECT_EQ(font.pixelSize(), 14);
        EXPECT_TRUE(font.bold());
        const QFontMetrics metrics(font);
        for (const QChar c : sample)
            EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << face << " lacks " << QString(c).toStdString();
    }
}
