// Feeds arbitrary bytes to the chart reply path: JSON parsing, both chart kinds through the
// engine, and the comma-text splitter on its own.

#include "engine/CommaText.h"
#include "engine/drawing/ChartEngine.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    orvandel::engine::SplitCommaText(QString::fromUtf8(bytes));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject reply = document.object();
    for (const auto kind : {orvandel::engine::ChartKind::FifteenMinute, orvandel::engine::ChartKind::TwentyThreeDay}) {
        for (const bool longShort : {true, false}) {
            const auto result = orvandel::engine::RunChart(
                reply, kind,
                orvandel::engine::AnalysisSettings::ForFrequency(1 + static_cast<int>(size % 3), longShort));
            if (result.stoppedAtFault == result.fault.isEmpty())
                __builtin_trap();
        }
    }
    return 0;
}
