// Pixel probes on painted images, and the sample replies painted whole.

#include "ReplyBuilder.h"

#include "engine/drawing/Painter.h"

#include <QFile>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace orvandel::engine;
using orvandel::engine::test::Find;
using orvandel::engine::test::ReplyBuilder;

namespace {

// True when the pixel or one of its eight neighbours has the colour (lines are one or two wide).
bool NearPixel(const QImage& image, int x, int y, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) &&
                (image.pixel(x + dx, y + dy) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

QJsonObject Sample(const char* name)
{
    QFile file(QStringLiteral(ORVANDEL_ENGINE_FIXTURES "/%1").arg(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(Painter, ZeroLinePinkLineAndRedBody)
{
    // Slot 1: main net 2300 (the largest net), retail −400: a divergent rising candle.
    const ChartResult r = ReplyBuilder()
                              .div(QStringLiteral("100000,1000"))
                              .counts(1, {2000, 100, 100, 500}, {0, 200, 200, 0})
                              .prices(1, 1500, 1520, 1525, 1498)
                              .run(ChartKind::FifteenMinute);
    const ChartImages images = PaintChart(r.displayList);
    ASSERT_EQ(images.chart.size(), QSize(1032, 200));
    ASSERT_EQ(images.volume.size(), QSize(1020, 30));
    // The zero line, grey at y 100, away from every slot.
    EXPECT_EQ(images.chart.pixel(700, 100) & 0xffffff, colour::grey & 0xffffff);
    EXPECT_EQ(images.chart.pixel(700, 99) & 0xffffff, colour::white & 0xffffff);
    // The pink line's first segment runs from (0, 100) to (42, 0).
    EXPECT_TRUE(NearPixel(images.chart, 21, 50, colour::pink));
    EXPECT_TRUE(NearPixel(images.chart, 2, 96, colour::pink));
    // The red body spans y(1520) .. y(1500): its inside is solid red.
    const int top = 100 - static_cast<int>(std::nearbyint(20 * r.state.scale));
    EXPECT_EQ(images.chart.pixel(42, (top + 100) / 2) & 0xffffff, colour::red & 0xffffff);
    EXPECT_EQ(images.chart.pixel(42 - 3, (top + 100) / 2 + 1) & 0xffffff, colour::red & 0xffffff);
    // The volume bar of slot 1 is filled red (divergent) and stands on the bottom edge.
    EXPECT_EQ(images.volume.pixel(42, 29) & 0xffffff, colour::red & 0xffffff);
    EXPECT_EQ(images.volume.pixel(60, 29) & 0xffffff, colour::white & 0xffffff);
}

TEST(Painter, TextsAreOpaqueAndVisible)
{
    DisplayList list;
    Primitive text;
    text.kind = Primitive::Kind::Text;
    text.x1 = 100;
    text.y1 = 50;
    text.pen = colour::red;
    text.text = QStringLiteral("多★≡←针突");
    Primitive line;
    line.kind = Primitive::Kind::Line;
    line.x1 = 90;
    line.y1 = 55;
    line.x2 = 300;
    line.y2 = 55;
    line.pen = colour::blue;
    list = {line, text};
    QImage image = BlankChartImage();
    PaintDisplayList(list, Canvas::Chart, image);
    int red = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 100; x < 200; ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour::red & 0xffffff))
                ++red;
    EXPECT_GT(red, 20);
    // The text's white background covers the line under it; the line shows before it.
    EXPECT_EQ(image.pixel(95, 55) & 0xffffff, colour::blue & 0xffffff);
    EXPECT_NE(image.pixel(101, 55) & 0xffffff, colour::blue & 0xffffff);
}

TEST(Painter, ShapesLandInTheirBoxes)
{
    DisplayList list(2);
    list[0].kind = Primitive::Kind::Ellipse;
    list[0].x1 = 10;
    list[0].y1 = 10;
    list[0].x2 = 36;
    list[0].y2 = 22;
    list[0].pen = colour::red;
    list[0].brush = colour::yellow;
    list[1].kind = Primitive::Kind::HalfEllipse;
    list[1].x1 = 100;
    list[1].y1 = 95;
    list[1].x2 = 118;
    list[1].y2 = 105;
    list[1].pen = colour::green;
    list[1].brush = colour::lime;
    list[1].direction = -1; // upper half: a dome
    QImage image = BlankChartImage();
    PaintDisplayList(list, Canvas::Chart, image);
    EXPECT_EQ(image.pixel(23, 16) & 0xffffff, colour::yellow & 0xffffff);
    EXPECT_EQ(image.pixel(5, 16) & 0xffffff, colour::white & 0xffffff);
    EXPECT_EQ(image.pixel(109, 98) & 0xffffff, colour::lime & 0xffffff);
    EXPECT_EQ(image.pixel(109, 103) & 0xffffff, colour::white & 0xffffff);
}

TEST(Painter, SampleRepliesPaintWholeCharts)
{
    // Two made-up replies and two saved from the stand-in service (soda ash, 2026-12-10).
    for (const auto& [name, kind] : {std::pair{"sample_15min.json", ChartKind::FifteenMinute},
                                     std::pair{"sample_23day.json", ChartKind::TwentyThreeDay},
                                     std::pair{"service_15min.json", ChartKind::FifteenMinute},
                                     std::pair{"service_23day.json", ChartKind::TwentyThreeDay}}) {
        const ChartResult r = RunChart(Sample(name), kind, AnalysisSettings{});
        ASSERT_FALSE(r.stoppedAtFault) << name;
        for (int n = 1; n <= kSlotCount; ++n)
            EXPECT_TRUE(r.slot(n).analysed) << name << " " << n;
        const ChartImages images = PaintChart(r.displayList);
        int green = 0, redCount = 0, pink = 0, blue = 0, black = 0;
        for (int y = 0; y < images.chart.height(); ++y)
            for (int x = 0; x < images.chart.width(); ++x) {
                const QRgb p = images.chart.pixel(x, y) & 0xffffff;
                green += p == (colour::green & 0xffffff);
                redCount += p == (colour::red & 0xffffff);
                pink += p == (colour::pink & 0xffffff);
                blue += p == (colour::blue & 0xffffff);
                black += p == (colour::black & 0xffffff);
            }
        // Bands, candles, both net lines and the average line all leave their colour.
        EXPECT_GT(green, 500) << name;
        EXPECT_GT(redCount, 500) << name;
        EXPECT_GT(pink, 300) << name;
        EXPECT_GT(blue, 300) << name;
        EXPECT_GT(black, 500) << name;
    }
}

namespace {

// What Qt's own stroking draws for a box with an inside outline and for a straight line: the
// reference the painter's quicker fills must match pixel for pixel.
QImage StrokedBox(const QRect& box, int penWidth)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(box, QColor(Qt::yellow));
    QPen pen{QColor(Qt::red)};
    pen.setWidth(penWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const int inset = penWidth / 2;
    painter.drawRect(box.adjusted(inset, inset, -inset - penWidth % 2, -inset - penWidth % 2));
    return image;
}

QImage StrokedLine(const QLine& line, int penWidth)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPen pen{QColor(Qt::red)};
    pen.setWidth(penWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawLine(line);
    return image;
}

QImage Painted(const Primitive& p)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    PaintDisplayList({p}, Canvas::Chart, image);
    return image;
}

} // namespace

TEST(Painter, FarOffValuesStayInsideTheImages)
{
    // A reply the fuzzer found: a band seed with stray bytes parses to a huge value, so marks and
    // lines sit billions of pixels away. Drawing must neither overflow nor paint garbage.
    QFile file(QStringLiteral(ORVANDEL_ENGINE_FIXTURES "/extreme_prices.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject reply = QJsonDocument::fromJson(file.readAll()).object();
    ASSERT_FALSE(reply.isEmpty());
    for (const auto kind : {ChartKind::FifteenMinute, ChartKind::TwentyThreeDay})
        for (const bool longShort : {true, false}) {
            const ChartResult r = RunChart(reply, kind, AnalysisSettings::ForFrequency(3, longShort));
            EXPECT_EQ(r.stoppedAtFault, !r.fault.isEmpty());
            const ChartImages images = PaintChart(r.displayList);
            EXPECT_EQ(images.chart.size(), QSize(1032, 200));
            EXPECT_EQ(images.volume.size(), QSize(1020, 30));
        }
}

namespace {

// Each pen width, and each kind of box, is a case of its own; the sizes within one are swept.
class OutlinedBoxes : public ::testing::TestWithParam<std::tuple<Primitive::Kind, int>>
{
};

class StraightLines : public ::testing::TestWithParam<int>
{
};

std::string PenName(int penWidth)
{
    return "pen" + std::to_string(penWidth);
}

} // namespace

TEST_P(OutlinedBoxes, OfEverySizeAsQtStrokesThem)
{
    const auto [kind, penWidth] = GetParam();
    for (int width = 0; width <= 24; ++width) {
        for (int height = 0; height <= 24; ++height) {
            Primitive p;
            p.kind = kind;
            p.x1 = 20;
            p.y1 = 21;
            p.x2 = 20 + width;
            p.y2 = 21 + height;
            p.penWidth = penWidth;
            p.pen = qRgb(255, 0, 0);
            p.brush = qRgb(255, 255, 0);
            ASSERT_EQ(Painted(p), StrokedBox(QRect(20, 21, width, height), penWidth))
                << "box " << width << " x " << height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Painter, OutlinedBoxes,
                         ::testing::Combine(::testing::Values(Primitive::Kind::Rectangle,
                                                              Primitive::Kind::Dot),
                                            ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                             const bool rectangle = std::get<0>(info.param) == Primitive::Kind::Rectangle;
                             return std::string(rectangle ? "rectangle_" : "dot_") +
                                    PenName(std::get<1>(info.param));
                         });

TEST_P(StraightLines, AsQtStrokesThem)
{
    const int penWidth = GetParam();
    for (int length = 0; length <= 24; ++length) {
        for (const QLine line :
             {QLine(30, 30, 30, 30 + length), QLine(30, 30, 30, 30 - length), QLine(30, 30, 30 + length, 30),
              QLine(30, 30, 30 - length, 30), QLine(30, 30, 30 + length, 30 + length / 2)}) {
            Primitive p;
            p.kind = Primitive::Kind::Line;
            p.x1 = line.x1();
            p.y1 = line.y1();
            p.x2 = line.x2();
            p.y2 = line.y2();
            p.penWidth = penWidth;
            p.pen = qRgb(255, 0, 0);
            ASSERT_EQ(Painted(p), StrokedLine(line, penWidth)) << "line to " << line.x2() << "," << line.y2();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Painter, StraightLines, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return PenName(info.param); });

namespace {

bool Inked(const QImage& image, int x, int y, QRgb colour)
{
    return (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
}

} // namespace

namespace {

// Vertical or not, and the pen's width.
class StraightLinesAtRatioTwo : public ::testing::TestWithParam<std::tuple<bool, int>>
{
};

} // namespace

TEST_P(StraightLinesAtRatioTwo, CoverTwiceThePixelsAcross)
{
    // At a device pixel ratio of 2 a line of pen width w covers 2w device pixels across, on the
    // device rows (or columns) of the logical pixels it covers at ratio 1.
    const auto [vertical, penWidth] = GetParam();
    Primitive line;
    line.kind = Primitive::Kind::Line;
    line.penWidth = penWidth;
    line.pen = colour::blue;
    line.x1 = line.x2 = vertical ? 40 : 10;
    line.y1 = line.y2 = vertical ? 10 : 40;
    (vertical ? line.y2 : line.x2) = 90;
    QImage image = BlankChartImage(2);
    ASSERT_EQ(image.size(), QSize(2064, 400));
    PaintDisplayList({line}, Canvas::Chart, image);
    const int first = 2 * (40 - (penWidth > 1 ? 1 : 0)); // the first device row or column inked
    const int along = 2 * 50;                            // halfway along, in device pixels
    const auto at = [&, vertical = vertical](int across) {
        return vertical ? Inked(image, across, along, colour::blue)
                        : Inked(image, along, across, colour::blue);
    };
    for (int across = first; across < first + 2 * penWidth; ++across)
        EXPECT_TRUE(at(across)) << "at " << across;
    EXPECT_FALSE(at(first - 1));
    EXPECT_FALSE(at(first + 2 * penWidth));
}

INSTANTIATE_TEST_SUITE_P(Painter, StraightLinesAtRatioTwo,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2, 3)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "vertical_" : "horizontal_") +
                                    PenName(std::get<1>(info.param));
                         });

TEST(Painter, TextAtRatioTwoStaysInItsBoxWithFinerGlyphs)
{
    Primitive text;
    text.kind = Primitive::Kind::Text;
    text.x1 = 100;
    text.y1 = 50;
    text.pen = colour::red;
    text.text = QStringLiteral("多★空1535");
    const QFontMetrics metrics(ChartFont());
    const QRect deviceBox(2 * text.x1, 2 * text.y1, 2 * metrics.horizontalAdvance(text.text),
                          2 * metrics.height());
    QImage image = BlankChartImage(2);
    PaintDisplayList({text}, Canvas::Chart, image);

    int inside = 0;
    int outside = 0;
    bool finerThanDoubled = false; // some 2 × 2 block of device pixels is part ink, part ground
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Inked(image, x, y, colour::red))
                ++(deviceBox.contains(x, y) ? inside : outside);
    for (int y = deviceBox.top(); y < deviceBox.bottom(); y += 2)
        for (int x = deviceBox.left(); x < deviceBox.right(); x += 2) {
            const int ink = Inked(image, x, y, colour::red) + Inked(image, x + 1, y, colour::red) +
                            Inked(image, x, y + 1, colour::red) + Inked(image, x + 1, y + 1, colour::red);
            finerThanDoubled = finerThanDoubled || (ink != 0 && ink != 4);
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(finerThanDoubled);
}
