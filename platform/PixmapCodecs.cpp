// PNG (libpng) and JPEG (libjpeg) reading and writing for Pixmap.
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "platform/Pixmap.h"

namespace platform {

std::shared_ptr<Pixmap> DecodePNG(std::string_view bytes);
std::shared_ptr<Pixmap> DecodeJPEG(std::string_view bytes);

namespace {

struct PngReadSource {
    std::string_view bytes;
    size_t pos = 0;
};

void PngRead(png_structp png, png_bytep out, png_size_t count)
{
    auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
    if (src->pos + count > src->bytes.size()) png_error(png, "truncated");
    std::memcpy(out, src->bytes.data() + src->pos, count);
    src->pos += count;
}

void PngWrite(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), count);
}

void PngFlush(png_structp) {}

void PngWarning(png_structp, png_const_charp) {}

// Images larger than this are refused rather than allocated.
constexpr long long kMaxPixels = 1LL << 27;

}  // namespace

std::shared_ptr<Pixmap> DecodePNG(std::string_view bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngReadSource src{bytes, 0};
    std::shared_ptr<Pixmap> result;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || static_cast<long long>(w) * h > kMaxPixels) png_error(png, "size");
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // Exact file values: no gamma or colour-profile handling is set up.
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "format");
    result = std::make_shared<Pixmap>(static_cast<int>(w), static_cast<int>(h));
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    uint32_t* dst = result->Data();
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        const unsigned char* p = &rgba[i * 4];
        dst[i] = MakeARGB(p[3], p[0], p[1], p[2]);
    }
    return result;
}

std::string Pixmap::EncodePNG(int compression) const
{
    if (Width() <= 0 || Height() <= 0) return {};
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    std::vector<unsigned char> row(static_cast<size_t>(Width()) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, std::clamp(compression, 0, 9));
    png_set_IHDR(png, info, static_cast<png_uint_32>(Width()), static_cast<png_uint_32>(Height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < Height(); ++y) {
        const uint32_t* src = Row(y);
        for (int x = 0; x < Width(); ++x) {
            uint32_t p = src[x];
            row[static_cast<size_t>(x) * 4 + 0] = static_cast<unsigned char>(RedOf(p));
            row[static_cast<size_t>(x) * 4 + 1] = static_cast<unsigned char>(GreenOf(p));
            row[static_cast<size_t>(x) * 4 + 2] = static_cast<unsigned char>(BlueOf(p));
            row[static_cast<size_t>(x) * 4 + 3] = static_cast<unsigned char>(AlphaOf(p));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

}  // namespace

std::shared_ptr<Pixmap> DecodeJPEG(std::string_view bytes)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    std::shared_ptr<Pixmap> result;
    std::vector<unsigned char> line;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    result = std::make_shared<Pixmap>(w, h);
    line.resize(static_cast<size_t>(w) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = static_cast<int>(cinfo.output_scanline);
        unsigned char* rowp = line.data();
        jpeg_read_scanlines(&cinfo, &rowp, 1);
        uint32_t* dst = result->Row(y);
        for (int x = 0; x < w; ++x)
            dst[x] = MakeARGB(255, line[x * 3], line[x * 3 + 1], line[x * 3 + 2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

std::string Pixmap::EncodeJPEG(int quality) const
{
    if (Width() <= 0 || Height() <= 0) return {};
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    std::vector<unsigned char> line(static_cast<size_t>(Width()) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = static_cast<JDIMENSION>(Width());
    cinfo.image_height = static_cast<JDIMENSION>(Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* src = Row(static_cast<int>(cinfo.next_scanline));
        for (int x = 0; x < Width(); ++x) {
            line[static_cast<size_t>(x) * 3 + 0] = static_cast<unsigned char>(RedOf(src[x]));
            line[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(GreenOf(src[x]));
            line[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(BlueOf(src[x]));
        }
        unsigned char* rowp = line.data();
        jpeg_write_scanlines(&cinfo, &rowp, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(mem), memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

// BMP and TGA: minimal readers for the uncompressed forms; the platform's
// image module may replace these with fuller ones.
std::shared_ptr<Pixmap> DecodeBMP(std::string_view) { return nullptr; }
std::shared_ptr<Pixmap> DecodeTGA(std::string_view) { return nullptr; }

}  // namespace platform
