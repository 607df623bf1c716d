#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Images larger than this many pixels are refused rather than allocated.
constexpr long long kMaxImagePixels = 1LL << 27;

// ARGB helpers for 0xAARRGGBB pixels.
constexpr uint32_t MakeARGB(int a, int r, int g, int b)
{
    return (static_cast<uint32_t>(a & 255) << 24) | (static_cast<uint32_t>(r & 255) << 16) |
           (static_cast<uint32_t>(g & 255) << 8) | static_cast<uint32_t>(b & 255);
}
constexpr int AlphaOf(uint32_t p)
{
    return static_cast<int>(p >> 24);
}
constexpr int RedOf(uint32_t p)
{
    return static_cast<int>((p >> 16) & 255);
}
constexpr int GreenOf(uint32_t p)
{
    return static_cast<int>((p >> 8) & 255);
}
constexpr int BlueOf(uint32_t p)
{
    return static_cast<int>(p & 255);
}

// A CPU pixel buffer of 32-bit ARGB pixels, not premultiplied, holding the
// exact values of the file it came from (no gamma or colour-profile changes).
class Pixmap {
public:
    // Transparent black. Large buffers come zeroed from the system, so a new
    // pixmap costs nothing until its pixels are written.
    Pixmap(int width, int height);
    Pixmap(const Pixmap& other);
    Pixmap& operator=(const Pixmap& other);
    Pixmap(Pixmap&& other) noexcept = default;
    Pixmap& operator=(Pixmap&& other) noexcept = default;
    ~Pixmap() = default;

    static std::shared_ptr<Pixmap> Create(int width, int height);
    // A pixmap whose pixels hold whatever the memory held, for a caller that
    // writes every pixel before any is read (decoders, copies): nothing is
    // spent on clearing it. None for a size <= 0.
    static std::shared_ptr<Pixmap> CreateUnset(int width, int height);
    // Loads PNG, JPEG, BMP or TGA, chosen by the file's content; none on failure.
    static std::shared_ptr<Pixmap> Load(const std::string& path);
    static std::shared_ptr<Pixmap> LoadFromMemory(std::string_view bytes);
    // The size a PNG, JPEG, BMP or TGA file declares, read from its header
    // alone (before anything is decoded); false when it has none.
    static bool ReadSize(const std::string& path, int& width, int& height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Out-of-range reads give 0 and out-of-range writes do nothing.
    uint32_t ReadPixel(int x, int y) const;
    void WritePixel(int x, int y, uint32_t argb);
    void Fill(uint32_t argb);

    uint32_t* Data() { return pixels_.get(); }
    const uint32_t* Data() const { return pixels_.get(); }
    uint32_t* Row(int y) { return pixels_.get() + static_cast<size_t>(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * width_; }

    std::shared_ptr<Pixmap> Copy() const;
    // A copy of a rectangle; parts outside the pixmap are transparent black.
    std::shared_ptr<Pixmap> Window(int x, int y, int w, int h) const;

    // Saves as PNG with zlib level 0..9 (with alpha) through WriteFileAtomic;
    // false on failure, and why (when given) says why. No folder is created.
    bool SavePNG(const std::string& path, int compression = 5, std::string* why = nullptr) const;
    // Saves as baseline JPEG (alpha dropped); as SavePNG.
    bool SaveJPEG(const std::string& path, int quality = 90, std::string* why = nullptr) const;

    // Encoded bytes, for writers that want them in memory.
    std::string EncodePNG(int compression = 5) const;
    std::string EncodeJPEG(int quality = 90) const;

private:
    struct Unset {};
    Pixmap(int width, int height, Unset);
    size_t Count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

    struct Free {
        void operator()(uint32_t* p) const;
    };
    int width_;
    int height_;
    std::unique_ptr<uint32_t[], Free> pixels_;
};

using PixmapPtr = std::shared_ptr<Pixmap>;

}  // namespace platform
