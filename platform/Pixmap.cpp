/*
 * Keeps a picture as one block of 32-bit pixel values, row after row, allocated with calloc or
 * malloc and freed with free by the Free deleter. Loading reads the whole file and picks a decoder
 * from its leading bytes, with TGA as the fallback for anything else. ReadSize takes PNG and BMP
 * sizes straight from their headers and leaves JPEG and TGA to the codec helpers. Reads outside
 * the pixmap give 0 and writes there are ignored. Saving encodes first, then writes the file
 * atomically.
 */
#include "platform/Pixmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/Files.h"

namespace platform {

// Decoders and encoders live in PixmapCodecs.cpp.
std::shared_ptr<Pixmap> DecodePNG(std::string_view bytes);
std::shared_ptr<Pixmap> DecodeJPEG(std::string_view bytes);
std::shared_ptr<Pixmap> DecodeBMP(std::string_view bytes);
std::shared_ptr<Pixmap> DecodeTGA(std::string_view bytes);
bool JpegSize(std::string_view bytes, int& width, int& height);
bool TgaSize(std::string_view bytes, int& width, int& height);

namespace {

enum class Format { Png, Jpeg, Bmp, Tga };

// PNG needs at least 8 bytes starting with 0x89 and "PNG", JPEG starts FF D8 FF, and BMP starts
// "BM". Anything else, empty input included, is handed to the TGA decoder.
Format FormatOf(std::string_view b)
{
    auto at = [&](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
    if (b.size() >= 8 && at(0) == 0x89 && b.substr(1, 3) == "PNG") return Format::Png;
    if (b.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) return Format::Jpeg;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bmp;
    // TGA has no magic number; its decoder checks the header for sense.
    return Format::Tga;
}

}  // namespace

namespace {

// calloc hands out memory the system has just zeroed without writing it
// again: a large pixmap's pages are cleared when first touched, not twice.
uint32_t* Allocate(size_t count, bool zeroed)
{
    // A count of 0 still allocates one element, so even a 0×0 pixmap has a non-null block. Only
    // the malloc path checks the multiplication for overflow by hand, and a failed allocation
    // throws bad_alloc.
    const size_t n = std::max<size_t>(count, 1);
    void* p = zeroed
                  ? std::calloc(n, sizeof(uint32_t))
                  : (n > SIZE_MAX / sizeof(uint32_t) ? nullptr : std::malloc(n * sizeof(uint32_t)));
    if (!p) throw std::bad_alloc();
    return static_cast<uint32_t*>(p);
}

}  // namespace

void Pixmap::Free::operator()(uint32_t* p) const
{
    std::free(p);
}

// Negative sizes clamp to 0, giving an empty pixmap backed by the one-element block.
Pixmap::Pixmap(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(Allocate(Count(), true))
{
}

Pixmap::Pixmap(int width, int height, Unset)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(Allocate(Count(), false))
{
}

// The block is left unset because the copy below overwrites every element.
Pixmap::Pixmap(const Pixmap& other)
    : width_(other.width_), height_(other.height_), pixels_(Allocate(other.Count(), false))
{
    std::copy(other.Data(), other.Data() + Count(), Data());
}

Pixmap& Pixmap::operator=(const Pixmap& other)
{
    if (this != &other) *this = Pixmap(other);
    return *this;
}

std::shared_ptr<Pixmap> Pixmap::Create(int width, int height)
{
    // Unlike the constructors, which clamp, the factories return nullptr for any size that is not
    // positive.
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_shared<Pixmap>(width, height);
}

std::shared_ptr<Pixmap> Pixmap::CreateUnset(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    // The pixels are left unset, for callers that write every one.
    return std::shared_ptr<Pixmap>(new Pixmap(width, height, Unset{}));
}

std::shared_ptr<Pixmap> Pixmap::Load(const std::string& path)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes) return nullptr;
    return LoadFromMemory(*bytes);
}

std::shared_ptr<Pixmap> Pixmap::LoadFromMemory(std::string_view b)
{
    switch (FormatOf(b)) {
        case Format::Png:
            return DecodePNG(b);
        case Format::Jpeg:
            return DecodeJPEG(b);
        case Format::Bmp:
            return DecodeBMP(b);
        case Format::Tga:
            break;
    }
    return DecodeTGA(b);
}

bool Pixmap::ReadSize(const std::string& path, int& width, int& height)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes) return false;
    const std::string_view b = *bytes;
    // Bytes past the end read as 0, so a short file gives zero fields rather than reads out of
    // range.
    auto at = [&](size_t i) { return i < b.size() ? static_cast<uint32_t>(b[i] & 0xFF) : 0u; };
    auto le16 = [&](size_t i) { return at(i) | (at(i + 1) << 8); };
    auto le32 = [&](size_t i) { return le16(i) | (le16(i + 2) << 16); };
    auto be32 = [&](size_t i) {
        return (at(i) << 24) | (at(i + 1) << 16) | (at(i + 2) << 8) | at(i + 3);
    };
    int64_t w = 0, h = 0;
    switch (FormatOf(b)) {
        case Format::Png:
            // The IHDR chunk type sits at offset 12, followed by the big-endian width at 16 and
            // height at 20.
            if (b.size() < 24 || b.substr(12, 4) != "IHDR") return false;
            w = be32(16);
            h = be32(20);
            break;
        case Format::Jpeg:
            return JpegSize(b, width, height);
        case Format::Bmp:
            if (b.size() < 26) return false;
            // A header size of 12 at offset 14 means the old core header, with a 16-bit width at
            // 18 and a signed 16-bit height at 20. Other headers hold signed 32-bit values at 18
            // and 22.
            w = le32(14) == 12 ? le16(18) : static_cast<int32_t>(le32(18));
            h = le32(14) == 12 ? static_cast<int16_t>(le16(20)) : static_cast<int32_t>(le32(22));
            if (h < 0) h = -h;  // rows stored top-down
            break;
        case Format::Tga:
            // Without a signature, any bytes would give a size here.
            return TgaSize(b, width, height);
    }
    // The sizes are in 64 bits, so a PNG width read as 4294967295 is rejected here rather than
    // wrapping negative.
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The index is computed in size_t, so width × height beyond int range does not overflow.
uint32_t Pixmap::ReadPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
}

void Pixmap::WritePixel(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)] = argb;
}

void Pixmap::Fill(uint32_t argb)
{
    std::fill(Data(), Data() + Count(), argb);
}

std::shared_ptr<Pixmap> Pixmap::Copy() const
{
    return std::make_shared<Pixmap>(*this);
}

std::shared_ptr<Pixmap> Pixmap::Window(int x, int y, int w, int h) const
{
    // Inside this pixmap, whole runs of a row are copied; the rest is
    // transparent black. Worked out in 64 bits: the rectangle may lie far out.
    const int64_t x0 = std::clamp<int64_t>(-int64_t{x}, 0, std::max(w, 0));
    // x0 is the count of output columns left of this pixmap, and x1 is where its columns end. For
    // example, width_ 10, x -3, w 8 gives x0 3 and x1 8, so output columns 3–7 take source columns
    // 0–4. With x 12, both are 0 and every row is zero.
    const int64_t x1 = std::clamp<int64_t>(int64_t{width_} - x, x0, std::max(w, 0));
    // The window is left unset because every pixel below is either copied or zeroed.
    auto out = std::shared_ptr<Pixmap>(new Pixmap(w, h, Unset{}));
    for (int yy = 0; yy < out->height_; ++yy) {
        uint32_t* to = out->Row(yy);
        const int64_t from = int64_t{y} + yy;
        if (from < 0 || from >= height_ || x1 == x0) {
            std::fill(to, to + out->width_, 0u);
            continue;
        }
        std::fill(to, to + x0, 0u);
        const uint32_t* row = Row(static_cast<int>(from)) + (x + x0);
        std::copy(row, row + (x1 - x0), to + x0);
        std::fill(to + x1, to + out->width_, 0u);
    }
    return out;
}

namespace {

bool SaveEncoded(const std::string& path, const std::string& bytes, const char* format,
                 std::string* why)
{
    // An empty encoding is taken as failure and reported through why.
    if (!bytes.empty()) return WriteFileAtomic(path, bytes, why);
    if (why) *why = "the picture for " + path + " could not be encoded as " + format;
    return false;
}

}  // namespace

bool Pixmap::SavePNG(const std::string& path, int compression, std::string* why) const
{
    return SaveEncoded(path, EncodePNG(compression), "PNG", why);
}

bool Pixmap::SaveJPEG(const std::string& path, int quality, std::string* why) const
{
    return SaveEncoded(path, EncodeJPEG(quality), "JPEG", why);
}

}  // namespace platform
