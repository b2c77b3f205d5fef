/*
 * Encodes request lines into a form body for POST, and decodes form values back. Each line is
 * converted to GBK first, so the percent escapes stand for GBK bytes and not UTF-8. The encoded
 * lines are then joined with "&".
 */
#include "protocol/FormEncoding.h"

#include "protocol/Gbk.h"

namespace orvandel::protocol {

QByteArray EncodeFormLine(const QString& line)
{
    const QByteArray bytes = ToGbk(line);
    const qsizetype equals = bytes.indexOf('=');
    if (equals < 0)
        return bytes;

    static constexpr char kHex[] = "0123456789ABCDEF";
    // The name and its "=" are copied as they are, and only the value is escaped: "data={"f":1}"
    // becomes "data=%7B%22f%22%3A1%7D".
    QByteArray out = bytes.left(equals + 1);
    out.reserve(bytes.size() * 3);
    for (qsizetype i = equals + 1; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

QByteArray EncodeFormBody(const QStringList& lines)
{
    QByteArray body;
    for (const QString& line : lines) {
        if (!body.isEmpty())
            body += '&';
        body += EncodeFormLine(line);
    }
    return body;
}

QByteArray DecodeFormValue(const QByteArray& encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < encoded.size()) {
            bool ok = false;
            const int value = encoded.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(value);
                i += 2;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace orvandel::protocol
