#pragma once

#include <QByteArray>
#include <QImage>

namespace orvandel::platform {

// Decodes JPEG bytes with libjpeg. Anything that is not a complete, readable JPEG (empty
// input, another format, a truncated or corrupt stream, a picture wider or taller than 4096
// pixels) gives a null image.
QImage DecodeJpeg(const QByteArray& bytes);

} // namespace orvandel::platform
