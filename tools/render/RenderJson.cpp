/*
 * Turns an engine ChartResult into the JSON document the render tool prints: a state object, one
 * record per slot, the value boxes, the main and retail tables, the slot captions, the text and
 * shape primitives of the display list, and the fault. RenderJson drives a single Writer from top
 * to bottom. Every member is written as key() followed by exactly one value call. Each open() must
 * be matched by a close() in the same order, because the writer keeps only a stack of nesting
 * levels and no names. The top-level object and the slot, box, text and shape arrays put each
 * element on its own line; everything else stays on one line.
 */
#include "RenderJson.h"

#include <QColor>
#include <QString>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace orvandel::render {

namespace {

using engine::ChartResult;
using engine::Primitive;

// A small JSON writer that keeps the members in the order they are written (the order the
// output documents) and prints reals with 17 significant digits. Commas come by themselves:
// every value written after the first one of its object or array is preceded by one.
class Writer
{
public:
    // The document written so far, as UTF-8 bytes; RenderJson appends the final newline and
    // returns it.
    QByteArray out;

    // Writes the member name and its colon, copying the name without escaping, and marks a key as
    // pending. The value call that must follow then adds no comma or space of its own.
    Writer& key(const char* name)
    {
        separate();
        out += '"';
        out += name;
        out += "\": ";
        pendingKey_ = true;
        return *this;
    }
    // Separates the bracket like any other value, then pushes a level whose first flag keeps a
    // comma off its first element. With eachOnItsLine, every element, the first one included,
    // starts on a new line indented by two spaces.
    void open(char bracket, bool eachOnItsLine = false)
    {
        separate();
        out += bracket;
        levels_.push_back({true, eachOnItsLine});
    }
    // Pops the level without any separator, so the closing bracket follows the last element
    // directly, even in a level whose elements each sit on their own line.
    void close(char bracket)
    {
        levels_.pop_back();
        out += bracket;
    }
    void integer(long long value)
    {
        separate();
        out += QByteArray::number(value);
    }
    // Writes a one-line array. After key() the opening bracket consumes the pending key, so
    // key("box").integers({1, 2, 3, 4}) gives "box": [1, 2, 3, 4].
    void integers(std::initializer_list<long long> values)
    {
        open('[');
        for (long long value : values)
            integer(value);
        close(']');
    }
    void real(double value)
    {
        separate();
        // Infinities and NaN have no JSON form, so they are written as null.
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
        char buffer[40];
        // Seventeen significant digits are enough for any double to read back as the same value;
        // for example, 86.0 / 30.0 prints as 2.8666666666666667.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        out += buffer;
    }
    void null()
    {
        separate();
        out += "null";
    }
    void string(const QString& text)
    {
        separate();
        QString escaped;
        escaped.reserve(text.size() + 2);
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c == u'"' || c == u'\\') {
                escaped += QLatin1Char('\\');
                escaped += ch;
            } else if (c == u'\n') {
                escaped += QLatin1String("\\n");
            } else if (c == u'\r') {
                escaped += QLatin1String("\\r");
            } else if (c == u'\t') {
                escaped += QLatin1String("\\t");
            } else if (c < 0x20) {
                escaped += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
            } else {
                escaped += ch;
            }
        }
        out += '"';
        out += escaped.toUtf8();
        out += '"';
    }
    // The HexRgb name drops the alpha channel, so any QRgb comes out as lowercase #rrggbb, for
    // example #808080.
    void colour(QRgb rgb) { string(QColor(rgb).name(QColor::HexRgb).toLower()); }

private:
    // first: nothing has been written in this level yet. eachOnItsLine: elements start on a fresh
    // indented line instead of after a space.
    struct Level
    {
        bool first;
        bool eachOnItsLine;
    };

    // Here is a trace of the state member. At the top level, which is each on its line,
    // key("state") gets "\n  " and no comma. open('{') then only clears the pending key.
    // key("scale") is the first element of the new level, so it gets nothing. key("base") gets ",
    // ", which gives "scale": 2.86…, "base": 1500.
    void separate()
    {
        if (pendingKey_) {
            pendingKey_ = false;
            return;
        }
        if (levels_.empty())
            return;
        Level& level = levels_.back();
        if (!level.first)
            out += ',';
        if (level.eachOnItsLine)
            out += "\n  ";
        else if (!level.first)
            out += ' ';
        level.first = false;
    }

    std::vector<Level> levels_;
    bool pendingKey_ = false;
};

// Names a shape role for the "kind" member. None gives an empty name, but RenderJson skips
// primitives with that role before it asks.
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

// Writes one single-line array per table row, holding that row's cells from column 1 up to
// kTableColumns; column 0 is never written.
void WriteTable(Writer& w, const engine::SubItemTable& table)
{
    w.open('[', true);
    for (int row = 0; row < engine::kTableRows; ++row) {
        w.open('[');
        for (int column = 1; column <= engine::kTableColumns; ++column)
            w.string(table.cell(row, column));
        w.close(']');
    }
    w.close(']');
}

// Writes one slot as a single-line object. The numbers come from its record s; the blended value,
// signal and eye come from its analysis a; n is written as the slot number.
void WriteSlot(Writer& w, int n, const engine::SlotRecord& s, const engine::SlotAnalysis& a)
{
    w.open('{');
    w.key("slot").integer(n);
    w.key("main").integers({s.mainLongOpen, s.mainLongClose, s.mainShortOpen, s.mainShortClose});
    w.key("main_net").integer(s.mainNet);
    w.key("main_volume").integer(s.mainVolume);
    w.key("retail").integers({s.retailLongOpen, s.retailLongClose, s.retailShortOpen, s.retailShortClose});
    w.key("retail_net").integer(s.retailNet);
    w.key("volume_ratio").real(s.volumeRatio);
    w.key("value").real(s.slotValue);
    w.key("blended").real(a.blendedValue);
    w.key("open").integer(s.open);
    w.key("close").integer(s.close);
    w.key("high").integer(s.high);
    w.key("low").integer(s.low);
    w.key("average").integer(s.averagePrice);
    w.key("band_mean").integer(s.bandMean);
    w.key("upper_band").integer(s.upperBand);
    w.key("lower_band").integer(s.lowerBand);
    w.key("typical_volume").integer(s.typicalVolume);
    w.key("typical_gap").integer(s.typicalGap);
    w.key("signal").integer(a.signal);
    w.key("eye").integer(a.eye);
    w.close('}');
}

} // namespace

QByteArray RenderJson(const ChartResult& result)
{
    Writer w;
    w.open('{', true);

    const engine::ChartState& state = result.state;
    w.key("state").open('{');
    w.key("scale").real(state.scale);
    w.key("base").integer(state.base);
    w.key("kind").integer(static_cast<int>(state.kind));
    w.key("volume_ratio").real(state.volumeRatio);
    w.key("change").real(state.change);
    w.close('}');

    w.key("slots").open('[', true);
    // Slots run from 1 to kSlotCount. The table and the analyses are indexed by n directly, while
    // the boxes below are indexed by n - 1.
    for (int n = 1; n <= engine::kSlotCount; ++n)
        WriteSlot(w, n, result.table[n], result.slot(n));
    w.close(']');

    w.key("boxes").open('[', true);
    for (int n = 1; n <= engine::kSlotCount; ++n) {
        const engine::ValueBox& box = result.boxes[static_cast<std::size_t>(n - 1)];
        w.open('{');
        w.key("slot").integer(n);
        // An untouched box writes an empty text and a null colour. A touched box may also have an
        // empty text, but it always gets a colour.
        w.key("text").string(box.touched ? box.text : QString());
        if (box.touched)
            w.key("colour").colour(box.colour);
        else
            w.key("colour").null();
        w.close('}');
    }
    w.close(']');

    w.key("tables").open('{');
    w.key("main");
    WriteTable(w, result.mainTable);
    w.key("retail");
    WriteTable(w, result.retailTable);
    w.close('}');

    w.key("captions").open('[');
    for (const QString& caption : result.mainTable.captions)
        w.string(caption);
    w.close(']');

    w.key("texts").open('[', true);
    // Only text primitives are listed here. Their x and y are the primitive's first point, and any
    // canvas other than Chart is called "volume".
    for (const Primitive& p : result.displayList) {
        if (p.kind != Primitive::Kind::Text)
            continue;
        w.open('{');
        w.key("canvas").string(p.canvas == engine::Canvas::Chart ? QStringLiteral("chart")
                                                                 : QStringLiteral("volume"));
        w.key("slot").integer(p.slot);
        w.key("text").string(p.text);
        w.key("x").integer(p.x1);
        w.key("y").integer(p.y1);
        w.key("colour").colour(p.pen);
        w.close('}');
    }
    w.close(']');

    w.key("shapes").open('[', true);
    // Any primitive whose role is not None is listed, whatever its kind, with its two corner
    // points as the box.
    for (const Primitive& p : result.displayList) {
        if (p.role == engine::ShapeRole::None)
            continue;
        w.open('{');
        w.key("slot").integer(p.slot);
        w.key("kind").string(QString::fromLatin1(ShapeKind(p.role)));
        w.key("dir").integer(p.direction);
        w.key("box").integers({p.x1, p.y1, p.x2, p.y2});
        w.close('}');
    }
    w.close(']');

    // The fault text is written only when the engine stopped at one; otherwise the member is
    // present and null.
    if (result.stoppedAtFault)
        w.key("fault").string(result.fault);
    else
        w.key("fault").null();
    w.close('}');
    // The document ends with a newline after the closing brace.
    w.out += '\n';
    return w.out;
}

} // namespace orvandel::render
