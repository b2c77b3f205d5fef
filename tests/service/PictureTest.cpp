// The group picture is a real JPEG that the client's decoder (libjpeg) reads.
#include "RawConnection.h"
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

using namespace orvandel::test;

namespace {

// Extends libjpeg's error manager with a jump target; base must stay the first member, because
// onError casts the info->err pointer that libjpeg hands back into an ErrorManager.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to the setjmp in
// decodeJpeg, so a corrupt input makes the decode return false instead.
void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

struct Decoded
{
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<unsigned char> pixels;
};

bool decodeJpeg(const std::string& bytes, Decoded* out)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    // setjmp returns zero on the first pass; a nonzero return means onError jumped here, so the
    // half-built decompressor is destroyed and the decode reports failure, as the "not a jpeg"
    // check below expects.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->components = info.output_components;
    // Rows are packed with no padding; a 240-pixel row of 3 components is 720 bytes, so the buffer
    // for 290 rows is 208800 bytes.
    const size_t stride = info.output_width * static_cast<size_t>(info.output_components);
    out->pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        unsigned char* row = out->pixels.data() + stride * info.output_scanline;
        // Each call decodes one scanline into its place in the buffer and advances
        // output_scanline, which ends the loop.
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

TEST(ServicePicture, ServesAJpegThatDecodes)
{
    RunningService running;
    RawConnection connection(running.service().picturePort());
    ASSERT_TRUE(connection.send("GET /down/wx.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const RawConnection::Reply reply = connection.readReply();
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.headers.toLower().contains("content-type: image/jpeg\r\n"))
        << reply.headers.constData();

    Decoded image;
    ASSERT_TRUE(decodeJpeg(reply.body.toStdString(), &image));
    EXPECT_EQ(image.width, 240);
    EXPECT_EQ(image.height, 290);
    EXPECT_EQ(image.components, 3);
    // a picture, not a blank: dark code modules on a light ground
    size_t dark = 0;
    size_t light = 0;
    // Sums each pixel's three components (0 to 765); under 200 counts as dark and over 600 as
    // light, and mid-tones count as neither. For 240 by 290 = 69600 pixels, each side needs more
    // than 6960.
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        const int sum = image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2];
        dark += sum < 200 ? 1 : 0;
        light += sum > 600 ? 1 : 0;
    }
    const size_t total = image.pixels.size() / 3;
    EXPECT_GT(dark, total / 10);
    EXPECT_GT(light, total / 10);

    ASSERT_TRUE(connection.send("GET /down/other.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(connection.readReply().status, 404);
    EXPECT_FALSE(decodeJpeg("not a jpeg", &image));
}
