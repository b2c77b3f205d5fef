#include "RenderJson.h"

#include <QColor>
#include <QString>

#include <cmath>
#include <cstdio>

namespace orvandel::render {

namespace {

using engine::ChartResult;
using engine::Primitive;

class Writer
{
public:
    QByteArray out;

    void raw(const char* text) { out += text; }
    void integer(long long value) { out += QByteArray::number(value); }
    void real(double value)
    {
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        out += buffer;
    }
    void string(const QString& text)
    {
        QString escaped;
        escaped.reserve(text.size() + 2);
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            switch (c) {
            case u'"':
                escaped += QLatin1String("\\\"");
                break;
            case u'\\':
                escaped += QLatin1String("\\\\");
                break;
            case u'\n':
                escaped += QLatin1String("\\n");
                break;
            case u'\r':
                escaped += QLatin1String("\\r");
                break;
            case u'\t':
                escaped += QLatin1String("\\t");
                break;
            default:
                if (c < 0x20)
                    escaped += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
                else
                    escaped += ch;
            }
        }
        out += '"';
        out += escaped.toUtf8();
        out += '"';
    }
    void colour(QRgb rgb) { string(QColor(rgb).name(QColor::HexRgb).toLower()); }
    void key(const char* name)
    {
        out += '"';
        out += name;
        out += "\": ";
    }
};

const char* ShapeKind(engine::ShapeRole role)
{
    switch (role) {
    case engine::ShapeRole::LongShortEye:
        return "eye";
    case engine::ShapeRole::VolumeDot:
        return "dot";
    case engine::ShapeRole::TurningPoint:
        return "turn";
    case engine::ShapeRole::None:
        break;
    }
    return "";
}

void WriteTable(Writer& w, const engine::SubItemTable& table)
{
    w.raw("[");
    for (int row = 0; row < engine::kTableRows; ++row) {
        w.raw(row ? ",\n    [" : "\n    [");
        for (int column = 1; column <= engine::kTableColumns; ++column) {
            if (column > 1)
                w.raw(", ");
            w.string(table.cell(row, column));
        }
        w.raw("]");
    }
    w.raw("]");
}

} // namespace

QByteArray RenderJson(const ChartResult& result)
{
    Writer w;
    const engine::ChartState& state = result.state;
    w.raw("{\n");
    w.key("state");
    w.raw("{");
    w.key("scale");
    w.real(state.scale);
    w.raw(", ");
    w.key("base");
    w.integer(state.base);
    w.raw(", ");
    w.key("kind");
    w.integer(state.kind);
    w.raw(", ");
    w.key("volume_ratio");
    w.real(state.volumeRatio);
    w.raw(", ");
    w.key("change");
    w.real(state.change);
    w.raw("},\n");

    w.key("slots");
    w.raw("[");
    for (int n = 1; n <= engine::kSlotCount; ++n) {
        const engine::SlotRecord& s = result.table[n];
        w.raw(n > 1 ? ",\n  {" : "\n  {");
        w.key("slot");
        w.integer(n);
        w.raw(", ");
        w.key("main");
        w.raw("[");
        w.integer(s.mainLongOpen);
        w.raw(", ");
        w.integer(s.mainLongClose);
        w.raw(", ");
        w.integer(s.mainShortOpen);
        w.raw(", ");
        w.integer(s.mainShortClose);
        w.raw("], ");
        const auto field = [&w](const char* name, long long value) {
            w.key(name);
            w.integer(value);
            w.raw(", ");
        };
        const auto realField = [&w](const char* name, double value) {
            w.key(name);
            w.real(value);
            w.raw(", ");
        };
        field("main_net", s.mainNet);
        field("main_volume", s.mainVolume);
        w.key("retail");
        w.raw("[");
        w.integer(s.retailLongOpen);
        w.raw(", ");
        w.integer(s.retailLongClose);
        w.raw(", ");
        w.integer(s.retailShortOpen);
        w.raw(", ");
        w.integer(s.retailShortClose);
        w.raw("], ");
        field("retail_net", s.retailNet);
        realField("volume_ratio", s.volumeRatio);
        realField("value", s.slotValue);
        realField("blended", s.blendedValue);
        field("open", s.open);
        field("close", s.close);
        field("high", s.high);
        field("low", s.low);
        field("average", s.averagePrice);
        field("band_mean", s.bandMean);
        field("upper_band", s.upperBand);
        field("lower_band", s.lowerBand);
        field("typical_volume", s.typicalVolume);
        field("typical_gap", s.typicalGap);
        field("signal", s.SignalDirection);
        w.key("eye");
        w.integer(s.EyeDirection);
        w.raw("}");
    }
    w.raw("],\n");

    w.key("boxes");
    w.raw("[");
    for (int n = 1; n <= engine::kSlotCount; ++n) {
        const engine::ValueBox& box = result.boxes[static_cast<std::size_t>(n - 1)];
        w.raw(n > 1 ? ",\n  {" : "\n  {");
        w.key("slot");
        w.integer(n);
        w.raw(", ");
        w.key("text");
        w.string(box.touched ? box.text : QString());
        w.raw(", ");
        w.key("colour");
        if (box.touched)
            w.colour(box.colour);
        else
            w.raw("null");
        w.raw("}");
    }
    w.raw("],\n");

    w.key("tables");
    w.raw("{");
    w.key("main");
    WriteTable(w, result.mainTable);
    w.raw(",\n  ");
    w.key("retail");
    WriteTable(w, result.retailTable);
    w.raw("},\n");

    w.key("captions");
    w.raw("[");
    for (int i = 0; i < engine::kSlotCount; ++i) {
        if (i)
            w.raw(", ");
        w.string(result.mainTable.captions[static_cast<std::size_t>(i)]);
    }
    w.raw("],\n");

    w.key("texts");
    w.raw("[");
    bool first = true;
    for (const Primitive& p : result.displayList) {
        if (p.kind != Primitive::Kind::Text)
            continue;
        w.raw(first ? "\n  {" : ",\n  {");
        first = false;
        w.key("canvas");
        w.raw(p.canvas == engine::Canvas::Chart ? "\"chart\"" : "\"volume\"");
        w.raw(", ");
        w.key("slot");
        w.integer(p.slot);
        w.raw(", ");
        w.key("text");
        w.string(p.text);
        w.raw(", ");
        w.key("x");
        w.integer(p.x1);
        w.raw(", ");
        w.key("y");
        w.integer(p.y1);
        w.raw(", ");
        w.key("colour");
        w.colour(p.pen);
        w.raw("}");
    }
    w.raw("],\n");

    w.key("shapes");
    w.raw("[");
    first = true;
    for (const Primitive& p : result.displayList) {
        if (p.role == engine::ShapeRole::None)
            continue;
        w.raw(first ? "\n  {" : ",\n  {");
        first = false;
        w.key("slot");
        w.integer(p.slot);
        w.raw(", ");
        w.key("kind");
        w.raw("\"");
        w.raw(ShapeKind(p.role));
        w.raw("\", ");
        w.key("dir");
        w.integer(p.direction);
        w.raw(", ");
        w.key("box");
        w.raw("[");
        w.integer(p.x1);
        w.raw(", ");
        w.integer(p.y1);
        w.raw(", ");
        w.integer(p.x2);
        w.raw(", ");
        w.integer(p.y2);
        w.raw("]}");
    }
    w.raw("],\n");

    w.key("fault");
    if (result.stoppedAtFault)
        w.string(result.fault);
    else
        w.raw("null");
    w.raw("\n}\n");
    return w.out;
}

} // namespace orvandel::render
