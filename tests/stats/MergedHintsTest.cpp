// The hints that the stand-in service sends for the merged lists, drawn as the lists draw them:
// each must fit the 70-pixel "信  号" column whole.
#include "protocol/SignalWire.h"
#include "stats/GridView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::stats;

namespace {

// The rightmost column of pixels holding ink when `text` is drawn by the grid's cell rule from
// the left edge of a cell far wider than the column; -1 when nothing is drawn.
int RightmostInk(const GridView& grid, const QString& text)
{
    QImage image(400, grid.verticalHeader()->defaultSectionSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintCell(painter, image.rect(), CellFont(grid.font(), false), Qt::white,
                  LookOfCell(grid.kind(), 2, text), text);
    }
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return x;
    return -1;
}

} // namespace

TEST(MergedSignalHints, EveryHintFitsTheSignalColumnWhole)
{
    GridView longs(GridKind::MergedLong, nullptr);
    ASSERT_EQ(longs.columnWidth(2), 70);
    // The grid line takes the column's last pixel.
    const int lastFree = longs.columnWidth(2) - 2;
    using protocol::SignalKind;
    using protocol::SignalLevel;
    for (const SignalLevel level : {SignalLevel::FifteenMinute, SignalLevel::Daily})
        for (const SignalKind kind :
             {SignalKind::LongShort, SignalKind::TurningPoint, SignalKind::Needle, SignalKind::Breakout})
            for (const bool bullish : {false, true})
                for (const int value : {1, 72, 100}) {
                    const QString hint = protocol::MergedHint(kind, level, bullish, value);
                    const int rightmost = RightmostInk(longs, hint);
                    EXPECT_GT(rightmost, 2) << hint.toStdString();
                    EXPECT_LE(rightmost, lastFree) << hint.toStdString() << " reaches x " << rightmost;
                }
}
