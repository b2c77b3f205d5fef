/*
 * Assembles a chart reply in the shape RunChart reads: per-slot d records and k price entries
 * under the keys t1 to tkSlotCount, plus b, an optional div and zt 0. Setters are chained on one
 * builder, and each one overwrites whatever an earlier call set for the same slot or key. build()
 * turns the stored texts into the object, and run() hands it straight to RunChart. TextsOfSlot and
 * Find filter a result's display list for assertions.
 */
#pragma once

// Builds small chart replies for tests: every slot starts with zero counts and no k entry.

#include "engine/Constants.h"
#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/DisplayList.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <ostream>
#include <vector>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace orvandel::engine::test {

class ReplyBuilder
{
public:
    // Each default record holds eight items: four main-force counts followed by four retail
    // counts.
    ReplyBuilder() { d_.fill(QStringLiteral("0,0,0,0,0,0,0,0")); }

    // Slots are 1-based, so counts(10, …) writes d_[9]. The main counts come before the retail
    // counts, and the record carries no caption.
    ReplyBuilder& counts(int slot, std::array<int, 4> main, std::array<int, 4> retail = {0, 0, 0, 0})
    {
        QStringList items;
        for (const int v : main)
            items << QString::number(v);
        for (const int v : retail)
            items << QString::number(v);
        d_[static_cast<std::size_t>(slot - 1)] = items.join(QLatin1Char(','));
        return *this;
    }
    ReplyBuilder& record(int slot, const QString& text)
    {
        d_[static_cast<std::size_t>(slot - 1)] = text;
        return *this;
    }
    // Items are written in the order open, close, high, low. For example, prices(10, 1500, 1510,
    // 1512, 1498) stores "1500,1510,1512,1498".
    ReplyBuilder& prices(int slot, int open, int close, int high, int low)
    {
        k_[static_cast<std::size_t>(slot - 1)] =
            QStringLiteral("%1,%2,%3,%4").arg(open).arg(close).arg(high).arg(low);
        return *this;
    }
    // record and entry store raw text, for records that the typed setters cannot produce.
    ReplyBuilder& entry(int slot, const QString& text)
    {
        k_[static_cast<std::size_t>(slot - 1)] = text;
        return *this;
    }
    ReplyBuilder& seed(const QString& b)
    {
        b_ = b;
        return *this;
    }
    ReplyBuilder& div(const QString& div)
    {
        div_ = div;
        return *this;
    }
    ReplyBuilder& withoutK()
    {
        withK_ = false;
        return *this;
    }

    QJsonObject build() const
    {
        QJsonObject d;
        QJsonObject k;
        for (int i = 0; i < kSlotCount; ++i) {
            d.insert(QStringLiteral("t%1").arg(i + 1), d_[static_cast<std::size_t>(i)]);
            // A slot whose entry was never set stays a null QString and gets no key. An entry set
            // to an empty but non-null string is still inserted.
            if (!k_[static_cast<std::size_t>(i)].isNull())
                k.insert(QStringLiteral("t%1").arg(i + 1), k_[static_cast<std::size_t>(i)]);
        }
        // b is always inserted, whether or not seed() was called.
        QJsonObject reply{{QStringLiteral("zt"), 0}, {QStringLiteral("d"), d}, {QStringLiteral("b"), b_}};
        // withoutK drops the k key altogether. By contrast, a builder with no prices still sends
        // an empty k object.
        if (withK_)
            reply.insert(QStringLiteral("k"), k);
        if (!div_.isNull())
            reply.insert(QStringLiteral("div"), div_);
        return reply;
    }

    ChartResult run(ChartKind kind, const AnalysisSettings& settings = AnalysisSettings{}) const
    {
        return RunChart(build(), kind, settings);
    }

private:
    std::array<QString, kSlotCount> d_;
    std::array<QString, kSlotCount> k_;
    QString b_;
    QString div_;
    bool withK_ = true;
};

// The texts of a display list drawn for one slot, in order.
inline QStringList TextsOfSlot(const ChartResult& result, int slot)
{
    QStringList texts;
    for (const Primitive& p : result.displayList)
        if (p.kind == Primitive::Kind::Text && p.slot == slot)
            texts << p.text;
    return texts;
}

// The primitives of one kind, canvas and slot.
inline std::vector<Primitive> Find(const ChartResult& result, Primitive::Kind kind, int slot = -1,
                                   Canvas canvas = Canvas::Chart)
{
    std::vector<Primitive> found;
    for (const Primitive& p : result.displayList)
        if (p.kind == kind && p.canvas == canvas && (slot < 0 || p.slot == slot))
            found.push_back(p);
    return found;
}

} // namespace orvandel::engine::test
