#pragma once

#include <QString>

#include <cstdint>

namespace orvandel::protocol {

// The volume serial as 8 upper-case hexadecimal digits.
QString VolumeSerialHex(std::uint32_t serial);
QString VolumeSerialHex();

// MD5 of the text's GBK bytes, as 32 lower-case hexadecimal digits.
QString Md5Hex(const QString& text);

// The first 8 characters of Md5Hex(VolumeSerialHex()): this computer's identifier, sent as
// `sn` with every request and computed afresh each time.
QString DeviceId();
QString DeviceIdFor(std::uint32_t serial);

// Base64 of the text's GBK bytes, with CR LF after every 76 output characters (also at the
// very end when the output length is a multiple of 76).
QString Base64Encode(const QString& text);
QString Base64EncodeBytes(const QByteArray& bytes);

} // namespace orvandel::protocol
