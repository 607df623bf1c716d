#include "platform/Pixmap.h"

#include <algorithm>

#include "platform/Files.h"

namespace platform {

// Decoders and encoders live in PixmapCodecs.cpp.
std::shared_ptr<Pixmap> DecodePNG(std::string_view bytes);
std::shared_ptr<Pixmap> DecodeJPEG(std::string_view bytes);
std::shared_ptr<Pixmap> DecodeBMP(std::string_view bytes);
std::shared_ptr<Pixmap> DecodeTGA(std::string_view bytes);

Pixmap::Pixmap(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u)
{
}

std::shared_ptr<Pixmap> Pixmap::Create(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    return std::make_shared<Pixmap>(width, height);
}

std::shared_ptr<Pixmap> Pixmap::Load(const std::string& path)
{
    auto bytes = ReadWholeFile(path);
    if (!bytes) return nullptr;
    return LoadFromMemory(*bytes);
}

std::shared_ptr<Pixmap> Pixmap::LoadFromMemory(std::string_view b)
{
    auto at = [&](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
    if (b.size() >= 8 && at(0) == 0x89 && b.substr(1, 3) == "PNG") return DecodePNG(b);
    if (b.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF) return DecodeJPEG(b);
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return DecodeBMP(b);
    // TGA has no magic number; its decoder checks the header for sense.
    return DecodeTGA(b);
}

uint32_t Pixmap::ReadPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Pixmap::WritePixel(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = argb;
}

void Pixmap::Fill(uint32_t argb)
{
    std::fill(pixels_.begin(), pixels_.end(), argb);
}

std::shared_ptr<Pixmap> Pixmap::Copy() const
{
    return std::make_shared<Pixmap>(*this);
}

std::shared_ptr<Pixmap> Pixmap::Window(int x, int y, int w, int h) const
{
    auto out = std::make_shared<Pixmap>(w, h);
    for (int yy = 0; yy < out->height_; ++yy)
        for (int xx = 0; xx < out->width_; ++xx) out->WritePixel(xx, yy, ReadPixel(x + xx, y + yy));
    return out;
}

bool Pixmap::SavePNG(const std::string& path, int compression) const
{
    std::string bytes = EncodePNG(compression);
    if (bytes.empty()) return false;
    return WriteFileAtomic(path, bytes);
}

bool Pixmap::SaveJPEG(const std::string& path, int quality) const
{
    std::string bytes = EncodeJPEG(quality);
    if (bytes.empty()) return false;
    return WriteFileAtomic(path, bytes);
}

}  // namespace platform
