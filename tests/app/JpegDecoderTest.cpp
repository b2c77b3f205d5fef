/*
 * Feeds DecodeJpeg bytes that Qt's own JPEG writer produces from small pictures, then checks what
 * comes back. Colour and grey pictures return at their size with colours near the source, and
 * anything that is not a whole JPEG returns a null image. A size table, run as a parameterised
 * suite, checks the limit of 4096 pixels a side. It covers pictures that really have that size and
 * small files whose frame header is patched to claim a larger one.
 */
#include "platform/widgets/JpegDecoder.h"
#include "testing/CaseNames.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using orvandel::platform::DecodeJpeg;

namespace {

// Encodes into memory through Qt's writer; a failed save is recorded as a test failure, but
// whatever bytes were written are still returned.
QByteArray jpegOf(const QImage& image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG", quality));
    return bytes;
}

// The top half is one colour and the bottom half another; for an odd height the bottom takes the
// extra row, e.g. 97 rows split as 48 over 49.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QPainter p(&image);
    p.fillRect(0, height / 2, width, height - height / 2, QColor(20, 60, 210));
    return image;
}

// JPEG is lossy, so colours are compared with a margin of under 24 on each channel rather than
// exactly.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

TEST(JpegDecoder, DecodesColourAndGreyPictures)
{
    const QImage decoded = DecodeJpeg(jpegOf(halves(130, 96)));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(130, 96));
    EXPECT_TRUE(near(decoded.pixelColor(65, 10), QColor(200, 30, 40)));
    EXPECT_TRUE(near(decoded.pixelColor(65, 80), QColor(20, 60, 210)));

    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(128);
    const QImage decodedGrey = DecodeJpeg(jpegOf(grey));
    ASSERT_FALSE(decodedGrey.isNull());
    EXPECT_EQ(decodedGrey.size(), QSize(40, 30));
    EXPECT_TRUE(near(decodedGrey.pixelColor(20, 15), QColor(128, 128, 128)));
}

TEST(JpegDecoder, AnythingElseGivesAnEmptyImage)
{
    const QByteArray good = jpegOf(halves(64, 64));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        halves(8, 8).save(&buffer, "PNG");
    }
    QByteArray corrupt = good;
    // Sets every seventh byte from offset 20 to 0xFF and stops two bytes short of the end, so the
    // file still ends as the encoder ended it.
    for (qsizetype i = 20; i < corrupt.size() - 2; i += 7)
        corrupt[i] = static_cast<char>(0xFF);
    struct Case
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("<html>not found</html>")},
        {"png", png},
        {"header only", good.left(2)},
        {"cut in the middle", good.left(good.size() / 2)},
        {"cut before the frame", good.left(150)},
        {"corrupted", corrupt},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(DecodeJpeg(c.bytes).isNull()) << c.name;
}

namespace {

// The bytes of `jpeg` with the frame header claiming `width` × `height`; the coded data still
// covers only the original picture.
QByteArray withDeclaredSize(QByteArray jpeg, quint16 width, quint16 height)
{
    // Looks for a frame marker 0xFF followed by 0xC0 to 0xC2. Next come a two-byte length and one
    // precision byte, so the height sits at i+5 and i+6 and the width at i+7 and i+8, big-endian.
    // For 65500 that writes 255 then 220.
    for (qsizetype i = 2; i + 8 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return {};
}

QImage grey(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(90);
    return image;
}

} // namespace

namespace {

struct SizeCase
{
    const char* name;
    QSize picture;  // what is encoded
    QSize declared; // when valid: what the frame header then claims instead
    QSize decoded;  // invalid: refused
};

std::vector<SizeCase> SizeRows()
{
    // A default QSize is invalid, and the test reads an invalid decoded size as "the decoder must
    // refuse".
    const QSize refused;
    return {
        {"small file declaring 65500 x 65500", QSize(16, 16), QSize(65500, 65500), refused},
        {"small file declaring 65500 x 8", QSize(16, 16), QSize(65500, 8), refused},
        {"complete 65500 x 8", QSize(65500, 8), QSize(), refused},
        {"complete 4097 x 8", QSize(4097, 8), QSize(), refused},
        {"complete 8 x 4097", QSize(8, 4097), QSize(), refused},
        {"complete 4096 x 8", QSize(4096, 8), QSize(), QSize(4096, 8)},
        {"complete 8 x 4096", QSize(8, 4096), QSize(), QSize(8, 4096)},
        {"complete 4096 x 4096", QSize(4096, 4096), QSize(), QSize(4096, 4096)},
    };
}

class PictureSize : public ::testing::TestWithParam<SizeCase>
{
};

} // namespace

TEST_P(PictureSize, LargerThan4096PixelsASideIsRefused)
{
    const SizeCase& c = GetParam();
    QByteArray bytes = jpegOf(grey(c.picture.width(), c.picture.height()));
    // Only rows with a valid declared size get their header patched; the others are complete
    // pictures of their real size.
    if (c.declared.isValid())
        bytes = withDeclaredSize(bytes, c.declared.width(), c.declared.height());
    const QImage image = DecodeJpeg(bytes);
    if (!c.decoded.isValid()) {
        EXPECT_TRUE(image.isNull()) << "decoded as " << image.width() << " x " << image.height();
        return;
    }
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), c.decoded.width());
    EXPECT_EQ(image.height(), c.decoded.height());
    // The bottom-right pixel shows that the whole picture was decoded, down to its last row and
    // column.
    EXPECT_TRUE(near(image.pixelColor(image.width() - 1, image.height() - 1), QColor(90, 90, 90)));
}

// CaseName is passed as gtest's name generator for the rows.
INSTANTIATE_TEST_SUITE_P(JpegDecoder, PictureSize, ::testing::ValuesIn(SizeRows()),
                         orvandel::test::CaseName());
