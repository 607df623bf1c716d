#pragma once
// The software back end's direct path: axis-aligned, unmirrored images and
// rectangles drawn straight into the software back buffer, with the pixels
// SDL's software renderer would give, but without its temporary surfaces and
// texture copies. Everything else (rotated or mirrored pictures, polygons,
// lines, text) goes through SDL's software renderer.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/GraphicsBackend.h"
#include "platform/Pixmap.h"
#include "platform/SoftBlit.h"

namespace platform::detail {

// How the pixels of a frame are prepared for one blend mode.
enum Variant { kPlain = 0, kMasked = 1, kPremultiplied = 2, kVariants = 3 };

Variant VariantFor(BlendMode blend);

// The pixels a frame variant is drawn from, derived from the frame's pixels:
// mask blending cuts alpha to 0 or 255, shade blending premultiplies.
void MakeVariant(Variant v, const uint32_t* p, size_t n, uint32_t* out);

// The operation an image is drawn with in a blend mode.
BlitOp ImageOp(BlendMode blend);

// Pixel storage whose new pixels are left unset: a copy is always written
// whole before it is read, so clearing a large one first would only cost time.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
};
using CopyPixels = std::vector<uint32_t, UnsetAllocator<uint32_t>>;

// Pixels the direct path keeps for a frame, counted in DirectCopyBytes().
struct PixelCopy {
    CopyPixels pixels;
    int width = 0, height = 0;
    bool stale = true;
    bool listed = false;  // among the kept scaled copies
    // A sampled copy: the size last asked for. A size is copied only when
    // it is asked for again; once, it is sampled from the picture itself.
    int askedWidth = 0, askedHeight = 0;
    std::list<PixelCopy*>::iterator place;

    PixelCopy() = default;
    PixelCopy(const PixelCopy&) = delete;
    PixelCopy& operator=(const PixelCopy&) = delete;
    ~PixelCopy();

    int64_t Bytes() const { return static_cast<int64_t>(pixels.size()) * 4; }
    void Resize(int w, int h);
    // A scaled copy just drawn: first in line to stay; the least recently
    // drawn others go while the copies are over the budget.
    void KeepScaled();
};

// What the direct path keeps for one frame: per variant the prepared copy
// (kPlain unused: the frame's own pixels) and the scaled copy of the size
// last drawn (the zoom rarely changes).
struct DirectCopies {
    PixelCopy copies[kVariants];
    PixelCopy scaled[kVariants];

    // The frame's pixels changed: everything made of them is made again.
    void MarkStale();
};

// Bytes held by all frames' direct copies.
int64_t DirectCopyBytes();
// Bytes the scaled copies may hold together.
void SetDirectScaledBudget(int64_t bytes);

// A snapped rectangle as whole pixels; false when it is too far out to
// convert (SDL then decides what it draws).
bool ToPixels(float x, float y, float w, float h, PixelRect& out);

// Fills the snapped rectangle (x, y, w, h) cut to clip.
void FillDirect(const PixelTarget& target, const PixelRect& clip, float x, float y, float w,
                float h, BlitOp op, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// Draws the picture pm of a frame into dst (whole pixels, cut to clip) in the
// variant v, with paint's operation and colour; false leaves it to SDL.
// Only the pixels within limit are written; how the picture is cut and
// scaled follows clip alone. scratch holds a one-off scaled copy.
bool DrawImageDirect(const PixelTarget& target, const PixelRect& clip, const PixelRect& limit,
                     const Pixmap& pm, DirectCopies& kept, Variant v, bool filtered,
                     const PixelRect& dst, BlitPaint paint, std::vector<uint32_t>& scratch);

}  // namespace platform::detail
