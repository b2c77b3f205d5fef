#pragma once

#include "protocol/Wire.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace orvandel::test {

// A chart reply whose slots all carry the same record: main 10,2,5,1 (net 4), retail 3,3,4,4
// (net 0); the day chart names its slots 12-01 … 12-23. With another status it carries nothing
// but the status.
inline QByteArray ChartReplyBody(protocol::RequestCode code, int zt = protocol::kStatusSuccess)
{
    const bool dayChart = code == protocol::RequestCode::TwentyThreeDayChart;
    QJsonObject reply{{"zt", zt}};
    if (zt == protocol::kStatusSuccess) {
        QJsonObject d, k;
        for (int i = 1; i <= 23; ++i) {
            const QString key = QStringLiteral("t%1").arg(i);
            d[key] = dayChart ? QStringLiteral("10,2,5,1,3,3,4,4,12-%1").arg(i, 2, 10, QLatin1Char('0'))
                              : QStringLiteral("10,2,5,1,3,3,4,4");
            k[key] = QStringLiteral("%1,%2,%3,%4").arg(1500 + i).arg(1502 + i).arg(1506 + i).arg(1497 + i);
        }
        reply["d"] = d;
        reply["k"] = k;
        reply["b"] = "1490,1495,1500";
        if (!dayChart) {
            reply["div"] = "20,3";
            reply["s"] = "summary";
        }
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace orvandel::test
