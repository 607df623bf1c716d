#include "platform/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/FontInternal.h"
#include "platform/Log.h"

// The built-in font's file, embedded at build time.
extern "C" const unsigned char qv_builtin_font[];
extern "C" const unsigned long qv_builtin_font_size;

namespace platform {
namespace {

constexpr int kBuiltInSize = 14;

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            LogError("FreeType could not start");
            return static_cast<FT_Library>(nullptr);
        }
        return lib;
    }();
    return library;
}

int RoundUpPow2(int v)
{
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The bytes of a font file, read once while fonts made of it live: the
// interface loads one file at several sizes. Only weak references are kept,
// so the bytes go with the last font of the file; a file replaced since
// (another inode, size or time) is read anew.
std::shared_ptr<const std::string> FontFileBytes(const std::string& path)
{
    struct Stamp {
        dev_t device;
        ino_t inode;
        off_t size;
        int64_t modified;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::weak_ptr<const std::string> bytes;
    };
    static std::mutex mutex;
    static std::map<std::string, Entry> files;

    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return nullptr;
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size,
                      int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    std::lock_guard<std::mutex> lock(mutex);
    auto it = files.find(path);
    if (it != files.end() && it->second.stamp == stamp)
        if (auto bytes = it->second.bytes.lock()) return bytes;
    auto read = ReadWholeFile(path);
    if (!read) return nullptr;
    auto bytes = std::make_shared<const std::string>(std::move(*read));
    std::erase_if(files, [](const auto& e) { return e.second.bytes.expired(); });
    files[path] = Entry{stamp, bytes};
    return bytes;
}

std::unique_ptr<ImageFont::Impl> MakeFont(std::shared_ptr<const std::string> data, int size,
                                          bool smooth)
{
    if (!data || size <= 0 || size > 1000 || !Library()) return nullptr;
    auto impl = std::make_unique<ImageFont::Impl>();
    impl->data = std::move(data);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(impl->data->data()),
                           static_cast<FT_Long>(impl->data->size()), 0, &face) != 0)
        return nullptr;
    impl->face = face;
    // The size is the height of a line (ascender plus descender), as the
    // interface's layouts expect: lines of a 14-pixel font stacked 14 pixels
    // apart. Asked as the em size instead, a typical face grows lines about a
    // sixth taller and the text runs out of its windows and bars.
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = static_cast<FT_Long>(size) << 6;
    if (FT_Request_Size(face, &request) != 0) return nullptr;
    impl->size = size;
    impl->smooth = smooth;
    const FT_Size_Metrics& m = face->size->metrics;
    impl->ascent = static_cast<int>((m.ascender + 32) >> 6);
    impl->lineHeight = static_cast<int>((m.height + 32) >> 6);
    if (impl->lineHeight <= 0)
        impl->lineHeight = static_cast<int>((m.ascender - m.descender + 32) >> 6);
    if (impl->lineHeight <= 0) impl->lineHeight = size;
    // Sixteen rows of sixteen cells hold Latin-1 in one page.
    impl->pageSide = std::clamp(RoundUpPow2(16 * (impl->lineHeight + 2)), 256, 4096);
    return impl;
}

}  // namespace

ImageFont::Impl::~Impl()
{
    if (face) FT_Done_Face(static_cast<FT_Face>(face));
}

Glyph ImageFont::Impl::Rasterise(char32_t code)
{
    Glyph g;
    FT_Face f = static_cast<FT_Face>(face);
    FT_Int32 loadFlags = FT_LOAD_RENDER | (smooth ? FT_LOAD_TARGET_NORMAL
                                                  : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
    if (FT_Load_Char(f, code, loadFlags) != 0) return g;
    FT_GlyphSlot slot = f->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w <= 0 || h <= 0 || w + 2 > pageSide || h + 2 > pageSide) return g;
    // Shelf packing with a pixel of space around each glyph, so filtered
    // drawing takes nothing from the neighbours.
    if (pages.empty() || penX + w + 1 > pageSide) {
        penX = 1;
        penY += rowHeight + 1;
        rowHeight = 0;
    }
    if (pages.empty() || penY + h + 1 > pageSide) {
        ImagePtr page = Image::Create(pageSide, pageSide, 1, FILTEREDIMAGE);
        if (!page) return g;
        pages.push_back(page);
        penX = 1;
        penY = 1;
        rowHeight = 0;
        filledRows = 0;
    }
    PixmapPtr pm = pages.back()->Lock(0);
    // Transparent white around the glyphs: filtered drawing blends no dark
    // fringe into a glyph. It reads one pixel around a glyph and no further,
    // so the rows are filled as the glyphs reach them (down to the pixel
    // below this one): a large page costs nothing below its last shelf.
    const int reached = std::min(pageSide, penY + h + 1);
    for (; filledRows < reached; ++filledRows)
        std::fill(pm->Row(filledRows), pm->Row(filledRows) + pageSide, 0x00FFFFFFu);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        uint32_t* dst = pm->Row(penY + y) + penX;
        for (int x = 0; x < w; ++x) {
            unsigned a = bm.pixel_mode == FT_PIXEL_MODE_MONO
                             ? ((row[x >> 3] >> (7 - (x & 7))) & 1u) * 255u
                             : row[x];
            dst[x] = (a << 24) | 0x00FFFFFFu;
        }
    }
    pages.back()->Unlock(0);
    g.page = static_cast<int>(pages.size()) - 1;
    g.x = penX;
    g.y = penY;
    g.width = w;
    g.height = h;
    g.offsetX = slot->bitmap_left;
    g.offsetY = ascent - slot->bitmap_top;
    penX += w + 1;
    rowHeight = std::max(rowHeight, h);
    return g;
}

const Glyph& ImageFont::Impl::Get(char32_t code)
{
    if (code < 256) {
        if (!latin1Ready[code]) {
            latin1[code] = Rasterise(code);
            latin1Ready[code] = true;
        }
        return latin1[code];
    }
    auto it = others.find(code);
    if (it == others.end()) it = others.emplace(code, Rasterise(code)).first;
    return it->second;
}

ImageFont::ImageFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ImageFont::~ImageFont() = default;

std::shared_ptr<ImageFont> ImageFont::Load(const std::string& path, int size, bool smooth)
{
    auto impl = MakeFont(FontFileBytes(path), size, smooth);
    if (!impl) return nullptr;
    return std::shared_ptr<ImageFont>(new ImageFont(std::move(impl)));
}

std::shared_ptr<ImageFont> ImageFont::BuiltIn()
{
    static std::shared_ptr<ImageFont> font = [] {
        auto impl =
            MakeFont(std::make_shared<const std::string>(
                         reinterpret_cast<const char*>(qv_builtin_font), qv_builtin_font_size),
                     kBuiltInSize, true);
        if (!impl) throw RuntimeError("The built-in font cannot be read");
        // Latin-1 is rasterised up front, so the built-in font never fails to cover it.
        for (char32_t c = 32; c < 256; ++c) impl->Get(c);
        return std::shared_ptr<ImageFont>(new ImageFont(std::move(impl)));
    }();
    return font;
}

int ImageFont::Size() const
{
    return impl_->size;
}

int ImageFont::Height() const
{
    return impl_->lineHeight;
}

int ImageFont::TextWidth(const std::string& text) const
{
    int width = 0;
    size_t i = 0;
    while (i < text.size()) width += impl_->Get(NextCodePoint(text, i)).advance;
    return width;
}

}  // namespace platform
