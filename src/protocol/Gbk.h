#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel::protocol {

// The program's text encoding is GBK (code page 936). A character that GBK cannot hold
// becomes "?", and so does a byte sequence that is not GBK.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);

// The text as it reads after a trip through GBK: what the program can hold of it.
QString ThroughGbk(const QString& text);

// GBK bytes as UTF-8. Plain ASCII (every request but a few odd ones) is the same in both and
// skips the converter, whose set-up takes a process-wide lock.
QByteArray GbkToUtf8(const QByteArray& gbk);

} // namespace orvandel::protocol
