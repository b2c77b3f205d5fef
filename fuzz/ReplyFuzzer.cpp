// Feeds arbitrary bytes to the chart reply path: JSON parsing, both chart kinds through the
// engine and the painter, and the comma-text splitter on its own.

#include "engine/CommaText.h"
#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/Painter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Painting texts needs a GUI application; the offscreen platform needs no display.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    orvandel::engine::SplitCommaText(QString::fromUtf8(bytes));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject reply = document.object();
    for (const auto kind :
         {orvandel::engine::ChartKind::FifteenMinute, orvandel::engine::ChartKind::TwentyThreeDay}) {
        for (const bool longShort : {true, false}) {
            const auto result = orvandel::engine::RunChart(
                reply, kind,
                orvandel::engine::AnalysisSettings::ForFrequency(1 + static_cast<int>(size % 3), longShort));
            if (result.stoppedAtFault == result.fault.isEmpty())
                __builtin_trap();
            // Painting is the slow part; once per chart kind is enough to reach every primitive.
            if (longShort)
                orvandel::engine::PaintChart(result.displayList);
        }
    }
    return 0;
}
