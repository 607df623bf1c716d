// PNG (libpng) and JPEG (libjpeg) reading and writing for Pixmap.
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
bool JpegSize(std::string_view bytes, int& width, int& height);
bool TgaSize(std::string_view bytes, int& width, int& height);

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

// A broken file is reported by the loader's result, not on standard error.
[[noreturn]] void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// What libjpeg may allocate for one file: a progressive file keeps every
// coefficient of the image until its last scan (about 6 bytes a pixel at full
// colour resolution), so this bounds the progressive images it takes to about
// 40 million pixels. Larger ones are refused, not swapped.
constexpr long kMaxJpegMemory = 256L << 20;

// Deflate packs at most 258 bytes into 2 bits, so compressed image data
// shorter than this share of the declared pixels cannot hold them.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint32_t BigEndian32(std::string_view b, size_t i)
{
    auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(b[k])); };
    return (at(i) << 24) | (at(i + 1) << 16) | (at(i + 2) << 8) | at(i + 3);
}

// The bytes of a PNG's image data chunks that the file really holds, walking
// the chunks from the signature. A chunk may claim more than follows it; only
// what is there can be inflated into rows.
uint64_t PngImageDataBytes(std::string_view bytes)
{
    uint64_t total = 0;
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const uint64_t length = BigEndian32(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IDAT") total += std::min<uint64_t>(length, bytes.size() - (at + 8));
        if (type == "IEND" || length > bytes.size() - (at + 8)) break;
        at += 12 + length;
    }
    return total;
}

// Whether the coded data a JPEG holds after its first scan header can be an
// image of the declared size. Every 8 x 8 block of every component costs
// coded bits: with Huffman coding at least one code of one bit or more for its
// DC value in the first scan that holds it (a sequential file adds a second for
// its AC values); with arithmetic coding at least one decision, and a decision
// costs at least 1/32768 bit: the coder's interval (2^15 to 2^16 units) loses
// at least one unit per decision and gives out one bit each time it falls
// below 2^15. The bounds below allow twice (Huffman) and four times
// (arithmetic) as many blocks per bit, so no valid file comes near them.
bool JpegDataCanHoldImage(const jpeg_decompress_struct& cinfo)
{
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        blocks += static_cast<uint64_t>(cinfo.comp_info[c].width_in_blocks) *
                  cinfo.comp_info[c].height_in_blocks;
    }
    const uint64_t blocksPerBit = cinfo.arith_code ? uint64_t{1} << 17 : 2;
    const uint64_t bits = static_cast<uint64_t>(cinfo.src->bytes_in_buffer) * 8;
    return bits * blocksPerBit >= blocks;
}

}  // namespace

namespace {

// The two stages of reading a PNG. libpng reports errors by a long jump to
// the last setjmp; each stage sets its own and works only through pointers,
// so no object with a destructor lives in a frame the jump leaves (the pixel
// buffers belong to the caller and are freed as usual on failure).
bool ReadPngHeader(png_structp png, png_infop info, PngReadSource* src, png_uint_32* w,
                   png_uint_32* h, bool bgra)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, src, PngRead);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    if (*w == 0 || *h == 0 || static_cast<long long>(*w) * *h > kMaxImagePixels) return false;
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // A small file declaring a huge image is refused before its rows are allocated.
    const uint64_t declaredBits = static_cast<uint64_t>(*w) * *h * png_get_channels(png, info) *
                                  static_cast<uint64_t>(bitDepth);
    if (PngImageDataBytes(src->bytes) * kMaxDeflateRatio * 8 + 8192 < declaredBits) return false;
    // Exact file values: no gamma or colour-profile handling is set up. Sixteen
    // bits round to eight (0xFF00 is 254), as other programs read them.
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (bgra) png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(*w) * 4;
}

bool ReadPngRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::shared_ptr<Pixmap> DecodePNG(std::string_view bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngReadSource src{bytes, 0};
    png_uint_32 w = 0, h = 0;
    std::shared_ptr<Pixmap> result;
    std::vector<png_bytep> rows;
    // The rows are read straight into the pixmap. Blue, green, red, alpha in
    // memory is 0xAARRGGBB on a little-endian machine; elsewhere the bytes
    // are read in file order and turned into pixels afterwards.
    constexpr bool bgra = std::endian::native == std::endian::little;
    bool ok = ReadPngHeader(png, info, &src, &w, &h, bgra);
    if (ok) {
        result = Pixmap::CreateUnset(static_cast<int>(w), static_cast<int>(h));
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = reinterpret_cast<png_bytep>(result->Row(static_cast<int>(y)));
        ok = ReadPngRows(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return nullptr;
    if constexpr (!bgra) {
        uint32_t* pixel = result->Data();
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
            unsigned char p[4];
            std::memcpy(p, &pixel[i], 4);
            pixel[i] = MakeARGB(p[3], p[0], p[1], p[2]);
        }
    }
    return result;
}

std::string Pixmap::EncodePNG(int compression) const
{
    if (Width() <= 0 || Height() <= 0) return {};
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(Width()), static_cast<png_uint_32>(Height()),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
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
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    // The size is checked before starting: for a progressive file the start
    // already decodes every scan into buffers of the whole image, and a
    // sequential one would be read to its end with the missing data made up.
    int w = static_cast<int>(cinfo.image_width), h = static_cast<int>(cinfo.image_height);
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxImagePixels ||
        !JpegDataCanHoldImage(cinfo)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    // Print and photo programs write CMYK (or YCCK, which libjpeg turns into
    // CMYK); Adobe's files store each value inverted, 255 meaning no ink.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cinfo.saw_Adobe_marker;
    const int components = cmyk ? 4 : 3;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (static_cast<int>(cinfo.output_width) != w || static_cast<int>(cinfo.output_height) != h ||
        cinfo.output_components != components) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    result = Pixmap::CreateUnset(w, h);
    line.resize(static_cast<size_t>(w) * components);
    auto ink = [inverted](unsigned char v) { return inverted ? v : 255 - v; };
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = static_cast<int>(cinfo.output_scanline);
        unsigned char* rowp = line.data();
        jpeg_read_scanlines(&cinfo, &rowp, 1);
        uint32_t* dst = result->Row(y);
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &line[static_cast<size_t>(x) * components];
            if (!cmyk) {
                dst[x] = MakeARGB(255, p[0], p[1], p[2]);
                continue;
            }
            // Each colour is what its ink and the black ink leave of white.
            const int k = ink(p[3]);
            auto channel = [&](unsigned char v) { return (ink(v) * k + 127) / 255; };
            dst[x] = MakeARGB(255, channel(p[0]), channel(p[1]), channel(p[2]));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

bool JpegSize(std::string_view bytes, int& width, int& height)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    const bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && cinfo.image_width > 0 &&
                    cinfo.image_height > 0;
    width = static_cast<int>(cinfo.image_width);
    height = static_cast<int>(cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return ok;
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

namespace {

// Little-endian readers that never read past the end (missing bytes read as 0;
// callers check the sizes they rely on first).
struct Bytes {
    std::string_view b;
    unsigned U8(size_t i) const { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; }
    unsigned U16(size_t i) const { return U8(i) | (U8(i + 1) << 8); }
    uint32_t U32(size_t i) const
    {
        return U8(i) | (U8(i + 1) << 8) | (U8(i + 2) << 16) |
               (static_cast<uint32_t>(U8(i + 3)) << 24);
    }
    bool Has(uint64_t offset, uint64_t count) const { return offset + count <= b.size(); }
};

// Scales a bit field of a pixel to 0..255.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Field(uint32_t m) : mask(m)
    {
        if (!m) return;
        while (!((m >> shift) & 1u)) ++shift;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1u)) ++bits;
    }
    int Get(uint32_t v) const
    {
        if (!mask) return 0;
        uint32_t x = (v & mask) >> shift;
        uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
        return static_cast<int>((static_cast<uint64_t>(x) * 255 + max / 2) / max);
    }
};

}  // namespace

// BMP: the uncompressed forms (1, 4, 8, 16, 24 and 32 bits per pixel, with or
// without bit fields), bottom-up or top-down. Compressed files are refused.
std::shared_ptr<Pixmap> DecodeBMP(std::string_view bytes)
{
    Bytes in{bytes};
    if (bytes.size() < 26 || in.U8(0) != 'B' || in.U8(1) != 'M') return nullptr;
    uint32_t dataOffset = in.U32(10);
    uint32_t dibSize = in.U32(14);
    int64_t width = 0, height = 0;
    unsigned bpp = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    size_t paletteEntrySize = 4;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (dibSize == 12) {
        width = in.U16(18);
        height = static_cast<int16_t>(in.U16(20));
        bpp = in.U16(24);
        paletteEntrySize = 3;
    } else if (dibSize >= 40 && in.Has(14, dibSize)) {
        width = static_cast<int32_t>(in.U32(18));
        height = static_cast<int32_t>(in.U32(22));
        bpp = in.U16(28);
        compression = in.U32(30);
        colorsUsed = in.U32(46);
        if (compression == 3 || compression == 6) {
            // Masks inside a larger header, or following a 40-byte one.
            size_t at = 54;
            if (!in.Has(at, compression == 6 || dibSize >= 56 ? 16 : 12)) return nullptr;
            masks[0] = in.U32(at);
            masks[1] = in.U32(at + 4);
            masks[2] = in.U32(at + 8);
            if (compression == 6 || dibSize >= 56) masks[3] = in.U32(at + 12);
        }
    } else {
        return nullptr;
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width * height > kMaxImagePixels) return nullptr;
    bool bitfields = compression == 3 || compression == 6;
    if (compression != 0 && !(bitfields && (bpp == 16 || bpp == 32))) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;

    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        size_t count = colorsUsed ? std::min<uint32_t>(colorsUsed, 256u) : (1u << bpp);
        size_t at = 14 + dibSize;
        for (size_t i = 0; i < count && in.Has(at + i * paletteEntrySize, 3); ++i) {
            size_t e = at + i * paletteEntrySize;
            palette.push_back(MakeARGB(255, static_cast<int>(in.U8(e + 2)),
                                       static_cast<int>(in.U8(e + 1)), static_cast<int>(in.U8(e))));
        }
    }
    if (bpp == 16 && !bitfields) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    if (!in.Has(dataOffset, stride * static_cast<uint64_t>(height))) return nullptr;

    int w = static_cast<int>(width), h = static_cast<int>(height);
    auto result = Pixmap::CreateUnset(w, h);
    Field fr(masks[0]), fg(masks[1]), fb(masks[2]), fa(masks[3]);
    bool anyAlpha = false;
    for (int row = 0; row < h; ++row) {
        size_t src = dataOffset + static_cast<size_t>(row) * stride;
        uint32_t* dst = result->Row(topDown ? row : h - 1 - row);
        for (int x = 0; x < w; ++x) {
            uint32_t p = 0;
            switch (bpp) {
                case 1:
                case 4:
                case 8: {
                    size_t bit = static_cast<size_t>(x) * bpp;
                    unsigned byte = in.U8(src + bit / 8);
                    unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1u);
                    p = index < palette.size() ? palette[index] : MakeARGB(255, 0, 0, 0);
                    break;
                }
                case 16: {
                    uint32_t v = in.U16(src + static_cast<size_t>(x) * 2);
                    p = MakeARGB(fa.mask ? fa.Get(v) : 255, fr.Get(v), fg.Get(v), fb.Get(v));
                    break;
                }
                case 24: {
                    size_t e = src + static_cast<size_t>(x) * 3;
                    p = MakeARGB(255, static_cast<int>(in.U8(e + 2)),
                                 static_cast<int>(in.U8(e + 1)), static_cast<int>(in.U8(e)));
                    break;
                }
                default: {
                    uint32_t v = in.U32(src + static_cast<size_t>(x) * 4);
                    if (bitfields)
                        p = MakeARGB(fa.mask ? fa.Get(v) : 255, fr.Get(v), fg.Get(v), fb.Get(v));
                    else
                        p = v;  // B, G, R, and an alpha byte most writers leave at 0
                    break;
                }
            }
            if (bpp == 32 && !bitfields && (p >> 24)) anyAlpha = true;
            dst[x] = p;
        }
    }
    if (bpp == 32 && !bitfields && !anyAlpha) {
        uint32_t* d = result->Data();
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) d[i] |= 0xFF000000u;
    }
    return result;
}

namespace {

// TGA has no signature: only a header that makes sense tells one from any
// other bytes. It must name a colour-mapped, true-colour or grey image (raw
// or run-length), with a colour depth that kind allows, a colour map only
// where the kind has one, and a size.
bool TgaHeaderMakesSense(std::string_view bytes)
{
    Bytes in{bytes};
    if (bytes.size() < 18) return false;
    const unsigned mapType = in.U8(1), type = in.U8(2);
    const unsigned mapLength = in.U16(5), mapEntryBits = in.U8(7);
    const unsigned bpp = in.U8(16), desc = in.U8(17);
    if (mapType > 1 || in.U16(12) == 0 || in.U16(14) == 0 || (desc & 0xC0) != 0) return false;
    const unsigned base = type >= 9 ? type - 8 : type;
    auto okTrue = [](unsigned b) { return b == 15 || b == 16 || b == 24 || b == 32; };
    if (base == 1) return mapType == 1 && bpp == 8 && mapLength != 0 && okTrue(mapEntryBits);
    if (base == 2) return okTrue(bpp);
    if (base == 3) return bpp == 8 || bpp == 16;
    return false;
}

}  // namespace

bool TgaSize(std::string_view bytes, int& width, int& height)
{
    if (!TgaHeaderMakesSense(bytes)) return false;
    Bytes in{bytes};
    width = static_cast<int>(in.U16(12));
    height = static_cast<int>(in.U16(14));
    return true;
}

// TGA: colour-mapped, true-colour and grey images, raw or run-length coded.
// Besides the header, the data are checked for sense and anything that does
// not fit is refused.
std::shared_ptr<Pixmap> DecodeTGA(std::string_view bytes)
{
    if (!TgaHeaderMakesSense(bytes)) return nullptr;
    Bytes in{bytes};
    unsigned idLength = in.U8(0), mapType = in.U8(1), type = in.U8(2);
    unsigned mapFirst = in.U16(3), mapLength = in.U16(5), mapEntryBits = in.U8(7);
    int w = static_cast<int>(in.U16(12)), h = static_cast<int>(in.U16(14));
    unsigned bpp = in.U8(16), desc = in.U8(17);
    unsigned alphaBits = desc & 15;
    if (static_cast<long long>(w) * h > kMaxImagePixels) return nullptr;
    bool rle = type >= 9;
    unsigned base = rle ? type - 8 : type;

    auto colour = [&](uint32_t v, unsigned bits) -> uint32_t {
        switch (bits) {
            case 15:
            case 16: {
                auto five = [](uint32_t x) { return static_cast<int>((x << 3) | (x >> 2)); };
                int a = (bits == 16 && alphaBits == 1) ? ((v & 0x8000u) ? 255 : 0) : 255;
                return MakeARGB(a, five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
            }
            case 24:
                return 0xFF000000u | v;
            default:
                return v;  // B, G, R, A
        }
    };

    size_t at = 18 + idLength;
    std::vector<uint32_t> map;
    if (mapType == 1) {
        size_t entryBytes = (mapEntryBits + 7) / 8;
        if (!in.Has(at, static_cast<uint64_t>(mapLength) * entryBytes)) return nullptr;
        // Indices outside the map (below its first entry or past its end) give
        // transparent black.
        map.resize(mapFirst + mapLength, 0u);
        for (unsigned i = 0; i < mapLength; ++i) {
            size_t e = at + i * entryBytes;
            uint32_t v = entryBytes == 2   ? in.U16(e)
                         : entryBytes == 3 ? (in.U32(e) & 0xFFFFFFu)
                                           : in.U32(e);
            map[mapFirst + i] = colour(v, mapEntryBits);
        }
        at += static_cast<size_t>(mapLength) * entryBytes;
    }

    size_t pixelBytes = (bpp + 7) / 8;
    auto readPixel = [&](size_t pos) -> uint32_t {
        uint32_t v = pixelBytes == 1   ? in.U8(pos)
                     : pixelBytes == 2 ? in.U16(pos)
                     : pixelBytes == 3 ? (in.U32(pos) & 0xFFFFFFu)
                                       : in.U32(pos);
        if (base == 1) return v < map.size() ? map[v] : 0u;
        if (base == 3) {
            int g = static_cast<int>(v & 255);
            return MakeARGB(bpp == 16 ? static_cast<int>(v >> 8) : 255, g, g, g);
        }
        return colour(v, bpp);
    };

    size_t total = static_cast<size_t>(w) * h;
    // The data must be able to hold the declared pixels before they are
    // allocated: raw, or as run-length packets of at most 128 pixels each.
    const uint64_t rest = bytes.size() > at ? bytes.size() - at : 0;
    if (!rle && !in.Has(at, total * pixelBytes)) return nullptr;
    if (rle && (rest + pixelBytes) / (1 + pixelBytes) * 128 < total) return nullptr;
    std::vector<uint32_t> pixels;
    pixels.reserve(total);
    if (!rle) {
        for (size_t i = 0; i < total; ++i) pixels.push_back(readPixel(at + i * pixelBytes));
    } else {
        while (pixels.size() < total) {
            if (!in.Has(at, 1)) return nullptr;
            unsigned head = in.U8(at++);
            // A last packet running past the last pixel keeps the pixels that fit.
            size_t run = std::min<size_t>((head & 127) + 1, total - pixels.size());
            if (head & 128) {
                if (!in.Has(at, pixelBytes)) return nullptr;
                uint32_t p = readPixel(at);
                at += pixelBytes;
                pixels.insert(pixels.end(), run, p);
            } else {
                if (!in.Has(at, run * pixelBytes)) return nullptr;
                for (size_t i = 0; i < run; ++i) pixels.push_back(readPixel(at + i * pixelBytes));
                at += run * pixelBytes;
            }
        }
    }
    // 32-bit files that declare no alpha are often written with zeros there.
    if (bpp == 32 && base == 2 && alphaBits == 0 &&
        std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0; })) {
        for (uint32_t& p : pixels) p |= 0xFF000000u;
    }

    auto result = Pixmap::CreateUnset(w, h);
    bool topDown = desc & 0x20;
    bool rightToLeft = desc & 0x10;
    for (int y = 0; y < h; ++y) {
        uint32_t* dst = result->Row(topDown ? y : h - 1 - y);
        const uint32_t* src = pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) dst[rightToLeft ? w - 1 - x : x] = src[x];
    }
    return result;
}

}  // namespace platform
