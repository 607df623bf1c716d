/*
 * Copies a source pixel rectangle onto a target with nearest-neighbour scaling, fills rectangles,
 * and maps a scaled placement onto a clip rectangle. BlitNearest picks a row functor for the
 * paint's operation and whether its colour modulates. Sample clips the destination, picks the
 * source row and columns for each visible row, and hands each row span to that functor. Row blends
 * and fills use AVX2 when AllowAvx2 permits it and Avx2Rows reports true, else SSE2 rows when
 * compiled in, else a per-pixel loop.
 */
#include "platform/SoftBlit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/SoftBlitRows.h"

namespace platform::detail {
namespace {

bool avx2Allowed = true;

bool UseAvx2()
{
    return avx2Allowed && Avx2Rows();
}

// A per-pixel combination over a row.
template <class Pixel>
struct Spans {
    Pixel pixel;
    void operator()(const uint32_t* from, uint32_t* to, int n) const
    {
        for (int i = 0; i < n; ++i) to[i] = pixel(from[i], to[i]);
    }
};

struct CopySpans {
    void operator()(const uint32_t* from, uint32_t* to, int n) const
    {
        std::memcpy(to, from, static_cast<size_t>(n) * sizeof(uint32_t));
    }
};

// A blend over a row with the widest loops at hand.
template <RowKernel K, bool Modulated>
struct RowSpans {
    BlitPaint paint;
    // Decided once, when the functor is built, so every row of one blit takes the same path.
    bool avx2 = UseAvx2();
    void operator()(const uint32_t* from, uint32_t* to, int n) const
    {
        if (avx2) {
            Avx2BlendRow(K, Modulated, paint, from, to, n);
            return;
        }
#if defined(__SSE2__)
        BlendRow<Sse2, K, Modulated>(paint, from, to, n);
#else
        for (int i = 0; i < n; ++i) to[i] = BlendPixel<K, Modulated>(paint, from[i], to[i]);
#endif
    }
};

// Walks the visible rows, handing each its source span: the source row
// itself one to one, else the sampled pixels gathered once and reused by
// the following rows that sample the same source row.
template <class Fn>
void Sample(const PixelTarget& target, const PixelRect& clip, const PixelSource& src,
            const PixelRect& srcRect, const PixelRect& dst, Fn fn)
{
    const PixelRect vis =
        Intersect(Intersect(dst, clip), PixelRect{0, 0, target.width, target.height});
    if (vis.w <= 0 || vis.h <= 0 || srcRect.w <= 0 || srcRect.h <= 0) return;
    // 16.16 fixed-point source step per destination pixel. With srcRect.w 2 and dst.w 4 the step
    // is 32768 (half a pixel). Callers must ensure dst.w and dst.h are positive; BlitNearest
    // checks this before any call.
    const uint64_t stepX =
        (uint64_t{static_cast<uint32_t>(srcRect.w)} << 16) / static_cast<uint32_t>(dst.w);
    const uint64_t stepY =
        (uint64_t{static_cast<uint32_t>(srcRect.h)} << 16) / static_cast<uint32_t>(dst.h);
    // Only the width decides this; rows are still picked through stepY, so a vertical stretch may
    // reuse one source row.
    const bool oneToOne = srcRect.w == dst.w;
    const int skipX = vis.x - dst.x;
    // Kept per thread so repeated blits reuse their storage instead of allocating each time.
    thread_local std::vector<int> columns;
    thread_local std::vector<uint32_t> gathered;
    if (!oneToOne) {
        columns.resize(static_cast<size_t>(vis.w));
        gathered.resize(static_cast<size_t>(vis.w));
        // Each destination pixel samples at its centre: half a step plus its index times the step.
        // With step 32768, columns 0 to 3 pick source columns 0, 0, 1, 1.
        for (int i = 0; i < vis.w; ++i)
            columns[static_cast<size_t>(i)] =
                srcRect.x +
                static_cast<int>((stepX / 2 + static_cast<uint64_t>(skipX + i) * stepX) >> 16);
    }
    // No source row is negative, so the first row always gathers.
    int gatheredRow = -1;
    for (int row = 0; row < vis.h; ++row) {
        const uint64_t j = static_cast<uint64_t>(vis.y - dst.y + row);
        const int sy = srcRect.y + static_cast<int>((stepY / 2 + j * stepY) >> 16);
        const uint32_t* from = src.pixels + static_cast<ptrdiff_t>(sy) * src.pitch;
        uint32_t* to = target.pixels + static_cast<ptrdiff_t>(vis.y + row) * target.pitch + vis.x;
        if (oneToOne) {
            fn(from + srcRect.x + skipX, to, vis.w);
            continue;
        }
        // Consecutive rows that land on the same source row keep the pixels already gathered.
        if (sy != gatheredRow) {
            for (int i = 0; i < vis.w; ++i)
                gathered[static_cast<size_t>(i)] = from[columns[static_cast<size_t>(i)]];
            gatheredRow = sy;
        }
        fn(gathered.data(), to, vis.w);
    }
}

template <BlitOp Op>
void BlitWith(const PixelTarget& target, const PixelRect& clip, const PixelSource& src,
              const PixelRect& srcRect, const PixelRect& dst, const BlitPaint& paint)
{
    // The AND comes out at 255 only when all four channels are 255; any lower channel means the
    // paint tints or fades the source.
    const bool modulated = (paint.r & paint.g & paint.b & paint.a) != 255;
    // Blend and Add have vectorised row kernels; Mod and Mul, and Copy when it is modulated,
    // combine one pixel at a time.
    if constexpr (Op == BlitOp::Blend || Op == BlitOp::Add) {
        constexpr RowKernel k = Op == BlitOp::Blend ? RowKernel::Blend : RowKernel::Add;
        if (modulated)
            Sample(target, clip, src, srcRect, dst, RowSpans<k, true>{paint});
        else
            Sample(target, clip, src, srcRect, dst, RowSpans<k, false>{paint});
        return;
    }
    if (modulated)
        Sample(target, clip, src, srcRect, dst, Spans<Combine<Op, true>>{Combine<Op, true>(paint)});
    else
        Sample(target, clip, src, srcRect, dst,
               Spans<Combine<Op, false>>{Combine<Op, false>(paint)});
}

}  // namespace

// Returns the overlap of two rectangles, with zero width or height when they do not overlap.
// {0,0,10,10} and {5,5,10,10} give {5,5,5,5}.
PixelRect Intersect(const PixelRect& a, const PixelRect& b)
{
    // 64-bit sums: a viewport may reach past the integer range.
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int64_t x1 = std::min(int64_t{a.x} + a.w, int64_t{b.x} + b.w);
    const int64_t y1 = std::min(int64_t{a.y} + a.h, int64_t{b.y} + b.h);
    auto extent = [](int64_t from, int64_t to) {
        return static_cast<int>(std::clamp<int64_t>(to - from, 0, INT32_MAX));
    };
    return PixelRect{x0, y0, extent(x0, x1), extent(y0, y1)};
}

void BlitNearest(const PixelTarget& target, const PixelRect& clip, const PixelSource& src,
                 const PixelRect& srcRect, const PixelRect& dst, const BlitPaint& paint)
{
    if (dst.w <= 0 || dst.h <= 0) return;
    const bool modulated = (paint.r & paint.g & paint.b & paint.a) != 255;
    switch (paint.op) {
        case BlitOp::Copy:
            // An untinted copy is a plain row memcpy.
            if (!modulated)
                Sample(target, clip, src, srcRect, dst, CopySpans{});
            else
                BlitWith<BlitOp::Copy>(target, clip, src, srcRect, dst, paint);
            break;
        case BlitOp::Blend:
            // The shift kernel is used only when the paint asks for it and nothing is modulated.
            if (paint.shiftBlend && !modulated) {
                Sample(target, clip, src, srcRect, dst, RowSpans<RowKernel::Shift, false>{paint});
            } else {
                BlitWith<BlitOp::Blend>(target, clip, src, srcRect, dst, paint);
            }
            break;
        case BlitOp::Add:
            BlitWith<BlitOp::Add>(target, clip, src, srcRect, dst, paint);
            break;
        case BlitOp::Mod:
            BlitWith<BlitOp::Mod>(target, clip, src, srcRect, dst, paint);
            break;
        case BlitOp::Mul:
            BlitWith<BlitOp::Mul>(target, clip, src, srcRect, dst, paint);
            break;
    }
}

void FillRect(const PixelTarget& target, const PixelRect& rect, BlitOp op, uint8_t r, uint8_t g,
              uint8_t b, uint8_t a)
{
    const PixelRect vis = Intersect(rect, PixelRect{0, 0, target.width, target.height});
    // Mul fills change nothing here and return at once.
    if (vis.w <= 0 || vis.h <= 0 || op == BlitOp::Mul) return;
    uint32_t colour = Pack(a, r, g, b);
    // Blend and Add fill with the colour scaled by its alpha, leaving an alpha byte of 0; inv
    // carries the remaining 255 minus alpha weight to the row fill.
    if (op == BlitOp::Blend || op == BlitOp::Add)
        colour = Pack(0, Div255Small(r * uint32_t{a}), Div255Small(g * uint32_t{a}),
                      Div255Small(b * uint32_t{a}));
    else if (op == BlitOp::Mod)
        colour = Pack(0, r, g, b);
    const uint32_t inv = 255u - a;
    const bool avx2 = UseAvx2();
    for (int row = 0; row < vis.h; ++row) {
        uint32_t* to = target.pixels + static_cast<ptrdiff_t>(vis.y + row) * target.pitch + vis.x;
        // Copy writes the packed colour, alpha included, without reading the target.
        if (op == BlitOp::Copy) {
            std::fill(to, to + vis.w, colour);
        } else if (avx2) {
            Avx2FillRow(op, colour, inv, to, vis.w);
        } else {
#if defined(__SSE2__)
            FillRow<Sse2>(op, colour, inv, to, vis.w);
#else
            for (int i = 0; i < vis.w; ++i) to[i] = FillPixel(op, colour, inv, to[i]);
#endif
        }
    }
}

// Takes effect for row functors and fills set up after the call.
void AllowAvx2(bool on)
{
    avx2Allowed = on;
}

bool UsingAvx2()
{
    return UseAvx2();
}

// Shrinks a scaled placement to the clip rectangle and finds the source part that still shows,
// working in doubles and rounding at the end. With srcW 100, dst x -50 and width 200, and clip x 0
// and width 100, the scale is 2: the source becomes x 25 and width 50, and the destination becomes
// x 0 and width 100.
bool ClipScaled(int srcW, int srcH, const PixelRect& dst, const PixelRect& clip,
                PixelRect& finalSrc, PixelRect& finalDst)
{
    const double scaleW = static_cast<double>(dst.w) / srcW;
    const double scaleH = static_cast<double>(dst.h) / srcH;
    double sx0 = 0, sy0 = 0, sx1 = srcW, sy1 = srcH;
    // In the clip rectangle's coordinates.
    double dx0 = dst.x - clip.x, dy0 = dst.y - clip.y;
    double dx1 = dx0 + dst.w, dy1 = dy0 + dst.h;
    // A cut of n destination pixels at one edge removes n divided by the scale from the same
    // source edge.
    if (dx0 < 0) {
        sx0 -= dx0 / scaleW;
        dx0 = 0;
    }
    if (dx1 > clip.w) {
        sx1 -= (dx1 - clip.w) / scaleW;
        dx1 = clip.w;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / scaleH;
        dy0 = 0;
    }
    if (dy1 > clip.h) {
        sy1 -= (dy1 - clip.h) / scaleH;
        dy1 = clip.h;
    }
    dx0 += clip.x;
    dx1 += clip.x;
    dy0 += clip.y;
    dy1 += clip.y;
    // Rounding may push the source slightly past its bounds, so it is clamped to the image.
    finalSrc = Intersect(
        PixelRect{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
                  static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))},
        PixelRect{0, 0, srcW, srcH});
    finalDst = Intersect(
        PixelRect{static_cast<int>(std::round(dx0)), static_cast<int>(std::round(dy0)),
                  static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))},
        clip);
    // False means nothing is left to draw, and the outputs should then be ignored.
    return finalDst.w > 0 && finalDst.h > 0 && finalSrc.w > 0 && finalSrc.h > 0;
}

}  // namespace platform::detail
