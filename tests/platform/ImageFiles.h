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
// with or without the Adobe marker, optionally progressive. Empty on failure.
inline std::string MakeJpeg(int width, int height, J_COLOR_SPACE input, int components,
                            J_COLOR_SPACE stored, bool adobe, bool progressive,
                            const std::vector<unsigned char>& samples)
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

// A small progressive JPEG whose frame header then declares width x height.
inline std::string ProgressiveJpegDeclaring(unsigned width, unsigned height)
{
    std::vector<unsigned char> grey(16 * 16 * 3, 128);
    std::string file = MakeJpeg(16, 16, JCS_RGB, 3, JCS_YCbCr, false, true, grey);
    const size_t frame = file.find("\xFF\xC2");
    if (frame == std::string::npos) return {};
    file[frame + 5] = static_cast<char>(height >> 8);
    file[frame + 6] = static_cast<char>(height & 255);
    file[frame + 7] = static_cast<char>(width >> 8);
    file[frame + 8] = static_cast<char>(width & 255);
    return file;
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
    files.push_back({ProgressiveJpegDeclaring(30000, 30000), "progressive JPEG 30000 x 30000"});
    files.push_back({ProgressiveJpegDeclaring(11000, 11000), "progressive JPEG 11000 x 11000"});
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
    return files;
}

// Runs decode in a child process that may allocate at most budget bytes of
// data beyond what it holds at the start; true when decode returned false
// there (refused) within the budget. A reader that allocates for the declared
// size first fails: the allocation is refused and the child dies.
inline bool RefusedWithin(size_t budget, const std::function<bool()>& decode)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::ifstream status("/proc/self/status");
        std::string line;
        unsigned long long dataKiB = 0;
        while (std::getline(status, line))
            if (line.rfind("VmData:", 0) == 0) dataKiB = std::stoull(line.substr(7));
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = dataKiB * 1024 + budget;
        if (dataKiB == 0 || setrlimit(RLIMIT_DATA, &limit) != 0) _exit(3);
        _exit(decode() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace imagefiles
