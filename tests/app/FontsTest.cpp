#include "platform/widgets/Fonts.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace orvandel::platform;

namespace {

const char* const kFaces[] = {kSongTi, kNewSongTi, kYaHei, kTahoma};

// Chinese and Latin text as the windows show it: captions, digits, times, a value.
const QString kSample =
    QStringLiteral("账号密码热门品种微信交流群风险提示 查询(5) 12:00 多空值：55.0 Orvandel信号 ？");

// Which font file draws which glyph of `text` in `font`, and where: one line a glyph, sorted (the
// layout hands its runs over in no fixed order). A font is told by its header table, since a
// substitution reports the family in lower case.
QStringList GlyphsOf(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QString face = QStringLiteral("%1 %2 %3 %4px")
                                 .arg(raw.familyName().toLower(), raw.styleName())
                                 .arg(qHash(raw.fontTable("head")))
                                 .arg(raw.pixelSize());
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            glyphs << QStringLiteral("%1 #%2 %3").arg(positions[i].x(), 8, 'f', 2).arg(indexes[i]).arg(face);
    }
    glyphs.sort();
    return glyphs;
}

} // namespace

// The test programs register the substitutions as the program does at its start.
TEST(Fonts, EveryWindowsFaceIsSubstitutedByFacesThatHoldChinese)
{
    for (const char* face : kFaces) {
        const QString name = QString::fromUtf8(face);
        QStringList fallbacks; // as Qt keeps them: in lower case
        for (const QString& fallback : FallbackFacesFor(name))
            fallbacks << fallback.toLower();
        EXPECT_EQ(QFont::substitutes(name), fallbacks) << face;
        EXPECT_TRUE(FallbackFacesFor(name).contains(QStringLiteral("Noto Sans CJK SC"))) << face;
        EXPECT_TRUE(FallbackFacesFor(name).contains(QStringLiteral("DejaVu Sans"))) << face;

        const QFont font = DesignedFont(face, 14, true);
        EXPECT_EQ(font.families(), QStringList{name});
        EXPECT_EQ(font.pixelSize(), 14);
        EXPECT_TRUE(font.bold());
        const QFontMetrics metrics(font);
        for (const QChar c : kSample)
            EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << face << " lacks " << QString(c).toStdString();
    }
}

// A font naming the face alone draws every glyph from the same font as one naming the face and
// all its fallbacks in order, so the windows look as they did when each font listed them all.
TEST(Fonts, TheFaceAloneDrawsTheGlyphsOfTheWholeListOfFaces)
{
    for (const char* face : kFaces) {
        for (const int pixels : {9, 11, 12, 14, 16, 19, 24, 29}) {
            for (const bool bold : {false, true}) {
                QFont listed = DesignedFont(face, pixels, bold);
                listed.setFamilies(QStringList{QString::fromUtf8(face)} +
                                   FallbackFacesFor(QString::fromUtf8(face)));
                const QStringList expected = GlyphsOf(listed, kSample);
                ASSERT_EQ(expected.size(), kSample.size());
                EXPECT_EQ(GlyphsOf(DesignedFont(face, pixels, bold), kSample), expected)
                    << face << " at " << pixels << (bold ? " bold" : "");
            }
        }
    }
}
