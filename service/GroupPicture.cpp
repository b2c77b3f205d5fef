/*
 * Draws the group picture in code and encodes it as JPEG. The picture is a gradient background
 * under a white rounded panel that holds a 25-by-25 grid of dark 7-pixel modules chosen by
 * moduleOn, a badge over the grid's centre and two centred caption lines. The pattern is fixed, so
 * every call draws the same image.
 */
#include "service/GroupPicture.h"

#include <QBuffer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace orvandel::service {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 290;
constexpr int kModules = 25;
constexpr int kModule = 7;

// Module (x, y) of the code pattern: three finder squares in the corners, a fixed
// pseudo-random scatter elsewhere.
bool moduleOn(int x, int y)
{
    // Chebyshev distance d from the square's centre (3, 3): d 3 is the dark outer ring, d 2 a
    // light ring, d 0 to 1 the dark 3-by-3 core.
    auto finder = [](int fx, int fy) {
        const int d = std::max(std::abs(fx - 3), std::abs(fy - 3));
        return d != 2 && d <= 3;
    };
    // The eighth row and column of each corner block stay light as a separator.
    if (x < 8 && y < 8)
        return x < 7 && y < 7 && finder(x, y);
    // Top right: column 17 and row 7 stay light, and columns 18 to 24 are shifted by 18 onto
    // finder columns 0 to 6; the bottom-left case does the same for rows.
    if (x >= kModules - 8 && y < 8)
        return x > kModules - 8 && y < 7 && finder(x - (kModules - 7), y);
    if (x < 8 && y >= kModules - 8)
        return x < 7 && y > kModules - 8 && finder(x, y - (kModules - 7));
    // Everywhere else a fixed integer hash of (x, y) decides, and the module is on for two of the
    // four values of its low two bits.
    quint32 h = static_cast<quint32>(x * 73856093) ^ static_cast<quint32>(y * 19349663) ^ 0x5bd1e995u;
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    h ^= h >> 16;
    return (h & 3u) < 2u;
}

} // namespace

QImage MakeGroupPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0, QColor(232, 246, 255));
    background.setColorAt(1, QColor(201, 231, 214));
    p.fillRect(image.rect(), background);

    // 25 modules of 7 px make a 175 px square, placed (240 - 175) / 2 = 32 px from the left and 22
    // px from the top.
    const int side = kModules * kModule;
    const QRect code((kWidth - side) / 2, 22, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The white panel reaches 10 px past the code on every side.
    p.drawRoundedRect(code.adjusted(-10, -10, 10, 10), 8, 8);
    p.setBrush(QColor(28, 41, 56));
    for (int y = 0; y < kModules; ++y) {
        for (int x = 0; x < kModules; ++x) {
            if (moduleOn(x, y))
                p.drawRect(code.left() + x * kModule, code.top() + y * kModule, kModule, kModule);
        }
    }
    // A small badge in the middle, as group codes have.
    const QRect badge(code.center().x() - 14, code.center().y() - 14, 28, 28);
    // The 28 px badge is centred on the code and drawn with a 3 px white outline.
    p.setBrush(QColor(7, 193, 96));
    p.setPen(QPen(Qt::white, 3));
    p.drawRoundedRect(badge, 6, 6);

    QFont font;
    // Families are given in order of preference, so the Chinese caption finds a CJK font where one
    // is installed.
    font.setFamilies(
        {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 60, 90));
    p.drawText(QRect(0, code.bottom() + 18, kWidth, 30), Qt::AlignCenter, QStringLiteral("扫码加入交流群"));
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(80, 100, 120));
    p.drawText(QRect(0, code.bottom() + 48, kWidth, 20), Qt::AlignCenter,
               QStringLiteral("Orvandel 期货数据交流"));
    p.end();
    return image;
}

QByteArray MakeGroupPictureJpeg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 90; if no JPEG writer is present the save fails and bytes stays empty, which
    // DataService::start reports as an error.
    MakeGroupPicture().save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace orvandel::service
