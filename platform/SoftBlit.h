#pragma once

#include <cstdint>

// Pixel loops of the software drawing path: axis-aligned blits and filled
// rectangles on 32-bit ARGB pixels, with the colour arithmetic and the
// nearest-neighbour sampling of SDL's software blitters, so that drawing
// through them gives the pixels SDL's software renderer gives, only faster.
// The alpha channel of the target is left undefined (the back buffer's alpha
// is never shown). Internal to platform/.
namespace platform::detail {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The part both rectangles cover (empty: w or h <= 0).
PixelRect Intersect(const PixelRect& a, const PixelRect& b);

struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // in pixels
};

struct PixelSource {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;  // in pixels
};

// How a source pixel (or a rectangle's colour) combines with the target.
enum class BlitOp { Copy, Blend, Add, Mod, Mul };

struct BlitPaint {
    BlitOp op = BlitOp::Blend;
    uint8_t r = 255, g = 255, b = 255, a = 255;  // colour and alpha modulation
    // The blend of SDL's unmodulated one-to-one alpha blit, which divides by
    // 256 instead of 255 and copies opaque pixels.
    bool shiftBlend = false;
};

// x / 255 rounded down.
inline uint32_t Div255(uint32_t x)
{
    return static_cast<uint32_t>((uint64_t{x} * 0x80808081u) >> 39);
}

// Draws srcRect of src stretched over dst, only where dst meets clip: the
// pixel i columns right of dst.x shows source column
// srcRect.x + ((step / 2 + i * step) >> 16) with step = (srcRect.w << 16) / dst.w,
// and likewise for rows (one to one when the sizes are equal). srcRect must
// lie inside src, sizes below 65536.
void BlitNearest(const PixelTarget& target, const PixelRect& clip, const PixelSource& src,
                 const PixelRect& srcRect, const PixelRect& dst, const BlitPaint& paint);

// Fills the rectangle (cut to the target) with the colour r, g, b at alpha a,
// as SDL's rectangle fill does: Copy sets it, Blend, Add and Mod as SDL's
// blend modes of the same names (Mul is not a rectangle operation).
void FillRect(const PixelTarget& target, const PixelRect& rect, BlitOp op, uint8_t r, uint8_t g,
              uint8_t b, uint8_t a);

// Whether the loops may use AVX2 where the processor has it (they do unless
// told otherwise; tests compare them with the SSE2 ones), and whether they do.
void AllowAvx2(bool on);
bool UsingAvx2();

// The source and target rectangles SDL's scaled blit ends up with when dst
// (of a whole w x h source) is cut to clip: the source is cut in proportion
// and both are rounded to whole pixels. False when nothing is left.
bool ClipScaled(int srcW, int srcH, const PixelRect& dst, const PixelRect& clip,
                PixelRect& finalSrc, PixelRect& finalDst);

}  // namespace platform::detail
