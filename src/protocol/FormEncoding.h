#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvandel::protocol {

// One form line as it goes on the wire, in GBK bytes. The name up to and including the
// first "=" stays plain; after it, ASCII letters and digits stay, a space becomes "+", and
// every other byte becomes "%XX" (upper-case hex). A line without "=" goes unchanged.
QByteArray EncodeFormLine(const QString& line);

// The POST body: the encoded lines joined by "&".
QByteArray EncodeFormBody(const QStringList& lines);

// The inverse, used by the stand-in service: "+" is a space, "%XX" a byte.
QByteArray DecodeFormValue(const QByteArray& encoded);

} // namespace orvandel::protocol
