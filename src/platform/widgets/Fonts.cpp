/*
 * Maps the Windows design faces to fallback lists and builds fonts at the designed pixel sizes;
 * SubstituteWindowsFaces registers the lists from FallbackFacesFor with Qt.
 */
#include "platform/widgets/Fonts.h"

namespace orvandel::platform {

QStringList FallbackFacesFor(const QString& face)
{
    // Tahoma is a Latin face, so DejaVu Sans comes before the CJK face.
    if (face == QLatin1String(kTahoma))
        return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
    if (face == QString::fromUtf8(kSongTi) || face == QString::fromUtf8(kNewSongTi))
        return {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("Noto Serif CJK SC"),
                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
    // Any other face, kYaHei among them, gets the list led by Microsoft YaHei.
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("DejaVu Sans")};
}

void SubstituteWindowsFaces()
{
    for (const char* face : {kSongTi, kNewSongTi, kYaHei, kTahoma}) {
        const QString name = QString::fromUtf8(face);
        // Clearing first makes a second call replace the list rather than add to it.
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, FallbackFacesFor(name));
    }
}

QFont DesignedFont(const char* face, int pixels, bool bold)
{
    QFont font;
    font.setFamilies({QString::fromUtf8(face)});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace orvandel::platform
