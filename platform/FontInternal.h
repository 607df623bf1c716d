#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Font.h"
#include "platform/Image.h"

// The glyph atlas behind ImageFont, shared with the drawing back ends; not for
// code outside platform/.
namespace platform {

// One rasterised glyph: where it lies in which atlas page, where it sits
// relative to the pen (x right, y down from the line's top) and how far it
// moves the pen.
struct Glyph {
    int page = -1;  // -1: nothing to draw (a blank)
    int x = 0, y = 0, width = 0, height = 0;
    int offsetX = 0, offsetY = 0;
    int advance = 0;
};

struct ImageFont::Impl {
    ~Impl();
    void* face = nullptr;  // FT_Face
    // The font file, which FreeType reads in place; shared by the fonts of one file.
    std::shared_ptr<const std::string> data;
    int size = 0;
    bool smooth = true;
    int ascent = 0;
    int lineHeight = 0;

    // Glyph pages: white pixels whose alpha is the glyph's coverage.
    std::vector<ImagePtr> pages;
    int pageSide = 256;
    int penX = 0, penY = 0, rowHeight = 0;
    // Rows of the last page made transparent white so far, from the top.
    int filledRows = 0;

    std::array<Glyph, 256> latin1{};
    std::array<bool, 256> latin1Ready{};
    std::unordered_map<char32_t, Glyph> others;

    const Glyph& Get(char32_t code);

private:
    Glyph Rasterise(char32_t code);
};

// The next code point of UTF-8 text; a malformed byte stands for the Latin-1
// character of the same code. Advances i.
inline char32_t NextCodePoint(std::string_view s, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    auto cont = [&](size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
    if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
        char32_t c = ((b & 0x1Fu) << 6) | (byte(i + 1) & 0x3Fu);
        i += 2;
        return c;
    }
    if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
        char32_t c = ((b & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
        if (c >= 0x800) {
            i += 3;
            return c;
        }
    }
    if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t c = ((b & 0x07u) << 18) | ((byte(i + 1) & 0x3Fu) << 12) |
                     ((byte(i + 2) & 0x3Fu) << 6) | (byte(i + 3) & 0x3Fu);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    ++i;
    return b;
}

}  // namespace platform
