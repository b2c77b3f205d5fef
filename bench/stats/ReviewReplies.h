#pragma once

// Replies for benchmarks of the signal review, from memory.

#include <QByteArray>
#include <QString>

namespace orvandel::bench {

// A day chart without night trading: prices in slots 9 to 23.
inline QByteArray ReviewChart()
{
    QByteArray d, k;
    for (int slot = 1; slot <= 23; ++slot) {
        const QByteArray key = "\"t" + QByteArray::number(slot) + "\"";
        d += (slot > 1 ? "," : "") + key + R"(:"10,2,5,1,3,3,4,4")";
        const int close = 3000 + 7 * ((slot * 5) % 11);
        k += (slot > 1 ? "," : "") + key + ":\"" +
             (slot < 9 ? QByteArray()
                       : QStringLiteral("%1,%2,%3,%4")
                             .arg(close - 3)
                             .arg(close)
                             .arg(close + 6)
                             .arg(close - 6)
                             .toUtf8()) +
             "\"";
    }
    return R"({"zt":0,"d":{)" + d + R"(},"k":{)" + k + R"(},"b":"2990,2995,3000","div":"20,3","s":"ok"})";
}

} // namespace orvandel::bench
