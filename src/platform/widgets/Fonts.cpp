#include "platform/widgets/Fonts.h"

#include <QStringList>

namespace orvandel::platform {

QStringList FontFamiliesFor(const QString& face)
{
    QStringList families{face};
    if (face == QLatin1String(kTahoma))
        families << QStringLiteral("DejaVu Sans") << QStringLiteral("Noto Sans CJK SC");
    else if (face == QString::fromUtf8(kSongTi) || face == QString::fromUtf8(kNewSongTi))
        families << QStringLiteral("SimSun") << QStringLiteral("NSimSun") << QStringLiteral("Noto Serif CJK SC")
                 << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("DejaVu Sans");
    else
        families << QStringLiteral("Microsoft YaHei") << QStringLiteral("Noto Sans CJK SC")
                 << QStringLiteral("DejaVu Sans");
    return families;
}

QFont WindowsFont(const QString& face, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(FontFamiliesFor(face));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace orvandel::platform
