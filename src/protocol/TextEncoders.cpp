/*
 * Builds the device identifier and the text encodings that requests send. The volume serial
 * becomes 8 upper-case hex digits, its MD5 (over GBK bytes) is cut to 8 characters, and DeviceId
 * reads the platform serial again on each call. Base64 encodes the GBK bytes of a text, breaking
 * lines as it goes.
 */
#include "protocol/TextEncoders.h"

#include "platform/VolumeSerial.h"
#include "protocol/Gbk.h"

#include <QCryptographicHash>

namespace orvandel::protocol {

QString VolumeSerialHex(std::uint32_t serial)
{
    // The serial is zero-padded to 8 digits and upper-cased; for example, 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

QString VolumeSerialHex()
{
    return VolumeSerialHex(platform::VolumeSerialNumber());
}

QString Md5Hex(const QString& text)
{
    // The hash covers the GBK bytes, not UTF-8, so any non-ASCII text hashes by its GBK form;
    // toHex yields lower-case digits.
    return QString::fromLatin1(QCryptographicHash::hash(ToGbk(text), QCryptographicHash::Md5).toHex());
}

QString DeviceIdFor(std::uint32_t serial)
{
    return Md5Hex(VolumeSerialHex(serial)).left(8);
}

QString DeviceId()
{
    return DeviceIdFor(platform::VolumeSerialNumber());
}

QString Base64EncodeBytes(const QByteArray& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Every block but the last holds whole triples, so the '=' padding can only appear in the
    // final group.
    static constexpr qsizetype kBlock = 510; // a multiple of 3: padding only ever ends the whole text

    QString out;
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 57 * 2 + 8);
    int sinceBreak = 0;
    for (qsizetype blockStart = 0; blockStart < bytes.size(); blockStart += kBlock) {
        const qsizetype blockEnd = std::min(blockStart + kBlock, bytes.size());
        for (qsizetype i = blockStart; i < blockEnd; i += 3) {
            const qsizetype n = std::min<qsizetype>(3, blockEnd - i);
            const auto b0 = static_cast<unsigned char>(bytes[i]);
            // Missing bytes count as zero, and the characters that depend only on them become '='.
            const auto b1 = n > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
            const auto b2 = n > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0u;
            out += QLatin1Char(kAlphabet[b0 >> 2]);
            out += QLatin1Char(kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)]);
            out += n > 1 ? QLatin1Char(kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)]) : QLatin1Char('=');
            out += n > 2 ? QLatin1Char(kAlphabet[b2 & 0x3F]) : QLatin1Char('=');
            sinceBreak += 4;
            // A break follows every 19 groups (76 characters). So 57 input bytes give 76
            // characters and then CR LF, 3 bytes give 4 characters with no break, and empty input
            // gives empty text.
            if (sinceBreak > 75) {
                out += QLatin1String("\r\n");
                sinceBreak = 0;
            }
        }
    }
    return out;
}

QString Base64Encode(const QString& text)
{
    return Base64EncodeBytes(ToGbk(text));
}

} // namespace orvandel::protocol
