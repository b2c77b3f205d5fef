#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace orvandel::test {

// A 130 × 130 green JPEG, as the service's group picture might be.
inline QByteArray GroupPictureJpeg()
{
    QImage image(130, 130, QImage::Format_RGB32);
    image.fill(QColor(30, 160, 80));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace orvandel::test
