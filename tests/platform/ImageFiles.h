#pragma once

// Image files as other programs write them, made in the tests: PNG by hand
// (chunks and zlib), JPEG with libjpeg, and files whose headers declare a
// size their few bytes cannot hold.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace imagefiles {

inline void PutBigEndian32(std::string& s, uint32_t v)
{
    for (int shift : {24, 16, 8, 0}) s += static_cast<char>((v >> shift) & 255);
}

inline void PutLittleEndian16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 255);
    s += static_cast<char>((v >> 8) & 255);
}

inline std::string PngChunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    PutBigEndian32(chunk, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    chunk += body;
    PutBigEndian32(chunk, static_cast<uint32_t>(
                              crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    return chunk;
}

// A PNG of the given header whose image data is the zlib-packed rows (each
// row starts with its filter byte).
inline std::string MakePng(uint32_t width, uint32_t height, int bitDepth, int colorType,
                           const std::string& rows)
{
    std::string header;
    PutBigEndian32(header, width);
    PutBigEndian32(header, height);
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colorType);
    header += std::string(3, '\0');
    uLongf packedSize = compressBound(rows.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(rows.data()), rows.size(), 9);
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1a\n";
    png += PngChunk("IHDR", header);
    png += PngChunk("IDAT", packed);
    png += PngChunk("IEND", "");
    return png;
}

// A PNG written by libpng, as other programs write it: 8-bit samples (or
// fewer bits for grey, packed by libpng), of any colour type, interlaced
// (Adam7) or not; a palette image takes its palette and transparency.
struct PngForm {
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
};

inline std::string WritePng(const PngForm& form, int width, int height,
                            const std::vector<std::vector<png_byte>>& rows)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 form.bitDepth, form.colorType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!form.palette.empty())
        png_set_PLTE(png, info, form.palette.data(), static_cast<int>(form.palette.size()));
    if (!form.paletteAlpha.empty())
        png_set_tRNS(png, info, form.paletteAlpha.data(),
                     static_cast<int>(form.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    if (form.bitDepth < 8) png_set_packing(png);
    std::vector<png_bytep> pointers;
    for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One row of 16-bit samples, unfiltered.
inline std::string Png16Row(const std::vector<uint16_t>& samples)
{
    std::string row(1, '\0');
    for (uint16_t v : samples) {
        row += static_cast<char>(v >> 8);
        row += static_cast<char>(v & 255);
    }
    return row;
}

struct JpegErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

inline void JpegFail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorJump*>(cinfo->err)->jump, 1);
}

// A JPEG written by libjpeg from samples of the given colour space and
// component count, stored as `stored` (for CMYK input: JCS_CMYK or JCS_YCCK),
// with or without the Adobe marker, optionally progressive, with Huffman
// tables made for the image or arithmetic coding. Empty on failure.
inline std::string MakeJpeg(int width, int height, J_COLOR_SPACE input, int components,
                            J_COLOR_SPACE stored, bool adobe, bool progressive,
                            const std::vector<unsigned char>& samples, bool optimize = false,
                            bool arithmetic = false)
{
    jpeg_compress_struct cinfo;
    JpegErrorJump err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(mem);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    cinfo.optimize_coding = optimize ? TRUE : FALSE;
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(samples.data()) +
                       static_cast<size_t>(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(mem), size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

// A small JPEG (baseline or progressive) whose frame header then declares
// width x height: its coded data holds 16 x 16 pixels.
inline std::string JpegDeclaring(unsigned width, unsigned height, bool progressive)
{
    std::vector<unsigned char> grey(16 * 16 * 3, 128);
    std::string file = MakeJpeg(16, 16, JCS_RGB, 3, JCS_YCbCr, false, progressive, grey);
    const size_t frame = file.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
    if (frame == std::string::npos) return {};
    file[frame + 5] = static_cast<char>(height >> 8);
    file[frame + 6] = static_cast<char>(height & 255);
    file[frame + 7] = static_cast<char>(width >> 8);
    file[frame + 8] = static_cast<char>(width & 255);
    return file;
}

// A PNG of 8-bit RGB declaring width x height whose one image data chunk
// claims far more bytes than the two that follow it (43 bytes in all).
inline std::string PngClaimingMoreDataThanItHolds(uint32_t width, uint32_t height)
{
    std::string header;
    PutBigEndian32(header, width);
    PutBigEndian32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header);
    PutBigEndian32(png, 0x40000000);
    png += "IDAT";
    png += "\x78\x01";
    return png;
}

// Small files declaring huge images, one or more per format, with what each is.
struct HugeHeader {
    std::string bytes;
    const char* what;
};

inline std::vector<HugeHeader> HugeHeaderFiles()
{
    std::vector<HugeHeader> files;
    // PNG: a few rows of data for a size past the pixel limit, and for one
    // within it whose data could not hold it.
    std::string row(1 + 3 * 64, '\0');
    files.push_back({MakePng(30000, 30000, 8, 2, row + row), "PNG 30000 x 30000"});
    files.push_back({MakePng(11000, 11000, 8, 2, row + row), "PNG 11000 x 11000"});
    // Progressive JPEG: past the pixel limit, and within it but past what
    // libjpeg may allocate for its whole-image buffers.
    files.push_back({JpegDeclaring(30000, 30000, true), "progressive JPEG 30000 x 30000"});
    files.push_back({JpegDeclaring(11000, 11000, true), "progressive JPEG 11000 x 11000"});
    // BMP, 24 bits, header only.
    std::string bmp = "BM";
    for (uint32_t v : {54u + 0u, 0u, 54u, 40u, 100000u, 100000u}) {
        PutLittleEndian16(bmp, v & 0xFFFF);
        PutLittleEndian16(bmp, v >> 16);
    }
    PutLittleEndian16(bmp, 1);
    PutLittleEndian16(bmp, 24);
    bmp += std::string(24, '\0');
    files.push_back({bmp, "BMP 100000 x 100000"});
    // TGA of 65535 x 2048 (just within the pixel limit), raw and run-length,
    // with a handful of pixel bytes.
    for (int type : {2, 10}) {
        std::string tga(2, '\0');
        tga += static_cast<char>(type);
        tga += std::string(9, '\0');
        PutLittleEndian16(tga, 65535);
        PutLittleEndian16(tga, 2048);
        tga += static_cast<char>(24);
        tga += '\0';
        tga += std::string(64, '\x7F');
        files.push_back({tga, type == 2 ? "raw TGA 65535 x 2048" : "run-length TGA 65535 x 2048"});
    }
    // Within the pixel limit, and within what libjpeg may allocate, but far
    // more than their data can hold: read whole, the missing data would be
    // made up.
    files.push_back({PngClaimingMoreDataThanItHolds(11585, 11585),
                     "PNG 11585 x 11585 whose data chunk claims more than the file holds"});
    files.push_back({JpegDeclaring(11585, 11585, false), "baseline JPEG 11585 x 11585"});
    files.push_back({JpegDeclaring(6000, 6000, true), "progressive JPEG 6000 x 6000"});
    return files;
}

// A field of /proc/self/status in KiB ("VmData", "VmPeak", ...); 0 when missing.
inline unsigned long long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1));
    return 0;
}

// Runs decode in a child process; true when decode returned false there
// (refused) and the child's address space never grew by more than budget
// bytes on the way. The peak counts what was reserved even if never touched
// and even if a decoder gave up once its allocation failed, so a reader that
// allocates for the declared size first fails. A hard limit well above any
// image the readers accept keeps a reader that runs away from taking the
// machine.
inline bool RefusedWithin(size_t budget, const std::function<bool()>& decode)
{
    pid_t pid = fork();
    if (pid == 0) {
        // A new process starts with its peak at its present size.
        const unsigned long long dataKiB = StatusKiB("VmData"), startKiB = StatusKiB("VmPeak");
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = dataKiB * 1024 + (2ull << 30);
        if (dataKiB == 0 || startKiB == 0 || setrlimit(RLIMIT_DATA, &limit) != 0) _exit(3);
        if (decode()) _exit(1);
        _exit((StatusKiB("VmPeak") - startKiB) * 1024 <= budget ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace imagefiles
