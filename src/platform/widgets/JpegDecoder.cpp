#include "platform/widgets/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace orvandel::platform {
namespace {

// The pictures shown are a 130-pixel group picture and small legend pictures; a few header bytes
// can claim 65500 × 65500 pixels, so anything wider or taller than this is taken as damaged before
// a single pixel buffer is allocated.
constexpr JDIMENSION kMaxSide = 4096;

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->jump, 1);
}

// libjpeg reports a truncated or damaged stream only as a warning and fills in the rest of the
// picture; a picture with holes counts as a failure here.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        onError(info);
}

// Everything the decoder touches lives outside the function that calls setjmp, so that a
// longjmp back into it leaves no object half-built and no destructor skipped.
struct Decoding
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    QImage image;
};

bool decodeInto(Decoding& d, const QByteArray& bytes)
{
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = onError;
    d.errors.base.emit_message = onMessage;
    if (setjmp(d.errors.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    if (d.info.image_width > kMaxSide || d.info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    d.info.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 4 || d.info.output_width == 0 || d.info.output_height == 0) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    d.image = QImage(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height),
                     QImage::Format_RGBX8888);
    if (d.image.isNull()) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = d.image.scanLine(static_cast<int>(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    Decoding d;
    if (!decodeInto(d, bytes))
        return {};
    return d.image.convertToFormat(QImage::Format_RGB32);
}

} // namespace orvandel::platform
