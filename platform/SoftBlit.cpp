#include "platform/SoftBlit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::detail {
namespace {

// x / 255 rounded down for 0 <= x <= 65534 (every product of two bytes).
inline uint32_t Div255Small(uint32_t x)
{
    return (x + 1 + (x >> 8)) >> 8;
}

inline uint32_t Channel(uint32_t p, int shift)
{
    return (p >> shift) & 255u;
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// SDL's generated blitters: modulate, premultiply for blend and add, then combine.
template <BlitOp Op, bool Modulated>
struct Combine {
    uint32_t mr, mg, mb, ma;
    explicit Combine(const BlitPaint& p) : mr(p.r), mg(p.g), mb(p.b), ma(p.a) {}

    uint32_t operator()(uint32_t s, uint32_t d) const
    {
        uint32_t sa = s >> 24;
        if constexpr (!Modulated) {
            // Exactly what the arithmetic below gives for these two cheap cases.
            if constexpr (Op == BlitOp::Blend || Op == BlitOp::Add) {
                if (sa == 0) return d;
            }
            if constexpr (Op == BlitOp::Blend || Op == BlitOp::Copy) {
                if (sa == 255 || Op == BlitOp::Copy) return s;
            }
        }
        uint32_t sr = Channel(s, 16), sg = Channel(s, 8), sb = Channel(s, 0);
        if constexpr (Modulated) {
            sr = Div255Small(sr * mr);
            sg = Div255Small(sg * mg);
            sb = Div255Small(sb * mb);
            sa = Div255Small(sa * ma);
        }
        if constexpr (Op == BlitOp::Copy) return Pack(sa, sr, sg, sb);
        if constexpr (Op == BlitOp::Blend || Op == BlitOp::Add) {
            if (sa < 255) {
                sr = Div255Small(sr * sa);
                sg = Div255Small(sg * sa);
                sb = Div255Small(sb * sa);
            }
        }
        const uint32_t dr = Channel(d, 16), dg = Channel(d, 8), db = Channel(d, 0);
        const uint32_t da = d & 0xFF000000u;
        if constexpr (Op == BlitOp::Blend) {
            const uint32_t inv = 255 - sa;
            return da | Pack(0, sr + Div255Small(inv * dr), sg + Div255Small(inv * dg),
                             sb + Div255Small(inv * db));
        }
        if constexpr (Op == BlitOp::Add) {
            return da | Pack(0, std::min(sr + dr, 255u), std::min(sg + dg, 255u),
                             std::min(sb + db, 255u));
        }
        if constexpr (Op == BlitOp::Mod) {
            return da | Pack(0, Div255Small(sr * dr), Div255Small(sg * dg), Div255Small(sb * db));
        }
        if constexpr (Op == BlitOp::Mul) {
            const uint32_t inv = 255 - sa;
            return da | Pack(0, std::min(Div255(sr * dr + dr * inv), 255u),
                             std::min(Div255(sg * dg + dg * inv), 255u),
                             std::min(Div255(sb * db + db * inv), 255u));
        }
    }
};

// SDL's unmodulated one-to-one alpha blit.
struct ShiftBlend {
    uint32_t operator()(uint32_t s, uint32_t d) const
    {
        const uint32_t a = s >> 24;
        if (a == 0) return d;
        if (a == 255) return s;
        const uint32_t inv = 255 - a;
        auto mix = [&](int shift) {
            return ((Channel(s, shift) * a) >> 8) + ((Channel(d, shift) * inv) >> 8);
        };
        return (d & 0xFF000000u) | Pack(0, mix(16), mix(8), mix(0));
    }
};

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

#if defined(__SSE2__)
// Four pixels at a time: the same arithmetic on 16-bit lanes, two pixels per
// register half; the scalar form finishes the row.
enum class Kernel { Shift, Blend, Add };

inline __m128i Div255Lanes(__m128i x)  // every lane <= 65025
{
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha (in the low byte of its 32 bits) in all four of its 16-bit lanes.
inline void SpreadAlpha(__m128i alpha, __m128i& lo, __m128i& hi)
{
    const __m128i both = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    lo = _mm_unpacklo_epi32(both, both);
    hi = _mm_unpackhi_epi32(both, both);
}

template <Kernel K, bool Modulated>
struct SseSpans {
    BlitPaint paint;

    void operator()(const uint32_t* from, uint32_t* to, int n) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi32(255);
        const __m128i mask16 = _mm_set1_epi16(255);
        const __m128i mod =
            _mm_set_epi16(paint.a, paint.r, paint.g, paint.b, paint.a, paint.r, paint.g, paint.b);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
            if constexpr (Modulated) {
                slo = Div255Lanes(_mm_mullo_epi16(slo, mod));
                shi = Div255Lanes(_mm_mullo_epi16(shi, mod));
                s = _mm_packus_epi16(slo, shi);
            }
            const __m128i alpha = _mm_srli_epi32(s, 24);
            const __m128i none = _mm_cmpeq_epi32(alpha, zero);
            const int noneBits = _mm_movemask_epi8(none);
            if (noneBits == 0xFFFF) continue;
            const __m128i opaque = _mm_cmpeq_epi32(alpha, full);
            if (_mm_movemask_epi8(opaque) == 0xFFFF) {
                if constexpr (K == Kernel::Add) {
                    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_adds_epu8(s, d));
                } else {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), s);
                }
                continue;
            }
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
            const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
            __m128i alo, ahi;
            SpreadAlpha(alpha, alo, ahi);
            const __m128i ilo = _mm_xor_si128(alo, mask16), ihi = _mm_xor_si128(ahi, mask16);
            __m128i out;
            if constexpr (K == Kernel::Shift) {
                const __m128i rlo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(slo, alo), 8),
                                                  _mm_srli_epi16(_mm_mullo_epi16(dlo, ilo), 8));
                const __m128i rhi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(shi, ahi), 8),
                                                  _mm_srli_epi16(_mm_mullo_epi16(dhi, ihi), 8));
                out = _mm_packus_epi16(rlo, rhi);
            } else {
                // Premultiplied (exact also for alpha 255), then combined.
                const __m128i plo = Div255Lanes(_mm_mullo_epi16(slo, alo));
                const __m128i phi = Div255Lanes(_mm_mullo_epi16(shi, ahi));
                if constexpr (K == Kernel::Blend) {
                    const __m128i rlo = _mm_add_epi16(plo, Div255Lanes(_mm_mullo_epi16(dlo, ilo)));
                    const __m128i rhi = _mm_add_epi16(phi, Div255Lanes(_mm_mullo_epi16(dhi, ihi)));
                    out = _mm_packus_epi16(rlo, rhi);
                } else {
                    out = _mm_adds_epu8(_mm_packus_epi16(plo, phi), d);
                }
            }
            // Transparent pixels keep the screen (exact in every kernel);
            // opaque ones are the source in the shift blend.
            out = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, out));
            if constexpr (K == Kernel::Shift)
                out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), out);
        }
        for (; i < n; ++i) to[i] = Scalar(from[i], to[i]);
    }

    uint32_t Scalar(uint32_t s, uint32_t d) const
    {
        if constexpr (K == Kernel::Shift) {
            return ShiftBlend{}(s, d);
        } else {
            constexpr BlitOp op = K == Kernel::Blend ? BlitOp::Blend : BlitOp::Add;
            return Combine<op, Modulated>(paint)(s, d);
        }
    }
};
#endif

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
    const uint64_t stepX =
        (uint64_t{static_cast<uint32_t>(srcRect.w)} << 16) / static_cast<uint32_t>(dst.w);
    const uint64_t stepY =
        (uint64_t{static_cast<uint32_t>(srcRect.h)} << 16) / static_cast<uint32_t>(dst.h);
    const bool oneToOne = srcRect.w == dst.w;
    const int skipX = vis.x - dst.x;
    thread_local std::vector<int> columns;
    thread_local std::vector<uint32_t> gathered;
    if (!oneToOne) {
        columns.resize(static_cast<size_t>(vis.w));
        gathered.resize(static_cast<size_t>(vis.w));
        for (int i = 0; i < vis.w; ++i)
            columns[static_cast<size_t>(i)] =
                srcRect.x +
                static_cast<int>((stepX / 2 + static_cast<uint64_t>(skipX + i) * stepX) >> 16);
    }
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
    const bool modulated = (paint.r & paint.g & paint.b & paint.a) != 255;
#if defined(__SSE2__)
    if constexpr (Op == BlitOp::Blend || Op == BlitOp::Add) {
        constexpr Kernel k = Op == BlitOp::Blend ? Kernel::Blend : Kernel::Add;
        if (modulated)
            Sample(target, clip, src, srcRect, dst, SseSpans<k, true>{paint});
        else
            Sample(target, clip, src, srcRect, dst, SseSpans<k, false>{paint});
        return;
    }
#endif
    if (modulated)
        Sample(target, clip, src, srcRect, dst, Spans<Combine<Op, true>>{Combine<Op, true>(paint)});
    else
        Sample(target, clip, src, srcRect, dst,
               Spans<Combine<Op, false>>{Combine<Op, false>(paint)});
}

}  // namespace

PixelRect Intersect(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void BlitNearest(const PixelTarget& target, const PixelRect& clip, const PixelSource& src,
                 const PixelRect& srcRect, const PixelRect& dst, const BlitPaint& paint)
{
    if (dst.w <= 0 || dst.h <= 0) return;
    const bool modulated = (paint.r & paint.g & paint.b & paint.a) != 255;
    switch (paint.op) {
        case BlitOp::Copy:
            if (!modulated)
                Sample(target, clip, src, srcRect, dst, CopySpans{});
            else
                BlitWith<BlitOp::Copy>(target, clip, src, srcRect, dst, paint);
            break;
        case BlitOp::Blend:
            if (paint.shiftBlend && !modulated) {
#if defined(__SSE2__)
                Sample(target, clip, src, srcRect, dst, SseSpans<Kernel::Shift, false>{paint});
#else
                Sample(target, clip, src, srcRect, dst, Spans<ShiftBlend>{});
#endif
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
    if (vis.w <= 0 || vis.h <= 0) return;
    uint32_t cr = r, cg = g, cb = b;
    if (op == BlitOp::Blend || op == BlitOp::Add) {
        cr = Div255Small(cr * a);
        cg = Div255Small(cg * a);
        cb = Div255Small(cb * a);
    }
    const uint32_t inv = 255u - a;
    for (int row = 0; row < vis.h; ++row) {
        uint32_t* to = target.pixels + static_cast<ptrdiff_t>(vis.y + row) * target.pitch + vis.x;
        switch (op) {
            case BlitOp::Copy:
                std::fill(to, to + vis.w, Pack(a, r, g, b));
                break;
            case BlitOp::Blend:
                for (int i = 0; i < vis.w; ++i) {
                    const uint32_t d = to[i];
                    to[i] = (d & 0xFF000000u) | Pack(0, Div255Small(inv * Channel(d, 16)) + cr,
                                                     Div255Small(inv * Channel(d, 8)) + cg,
                                                     Div255Small(inv * Channel(d, 0)) + cb);
                }
                break;
            case BlitOp::Add:
                for (int i = 0; i < vis.w; ++i) {
                    const uint32_t d = to[i];
                    to[i] = (d & 0xFF000000u) | Pack(0, std::min(Channel(d, 16) + cr, 255u),
                                                     std::min(Channel(d, 8) + cg, 255u),
                                                     std::min(Channel(d, 0) + cb, 255u));
                }
                break;
            case BlitOp::Mod:
                for (int i = 0; i < vis.w; ++i) {
                    const uint32_t d = to[i];
                    to[i] = (d & 0xFF000000u) | Pack(0, Div255Small(Channel(d, 16) * cr),
                                                     Div255Small(Channel(d, 8) * cg),
                                                     Div255Small(Channel(d, 0) * cb));
                }
                break;
            case BlitOp::Mul:
                break;
        }
    }
}

bool ClipScaled(int srcW, int srcH, const PixelRect& dst, const PixelRect& clip,
                PixelRect& finalSrc, PixelRect& finalDst)
{
    const double scaleW = static_cast<double>(dst.w) / srcW;
    const double scaleH = static_cast<double>(dst.h) / srcH;
    double sx0 = 0, sy0 = 0, sx1 = srcW, sy1 = srcH;
    // In the clip rectangle's coordinates.
    double dx0 = dst.x - clip.x, dy0 = dst.y - clip.y;
    double dx1 = dx0 + dst.w, dy1 = dy0 + dst.h;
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
    finalSrc = Intersect(
        PixelRect{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
                  static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))},
        PixelRect{0, 0, srcW, srcH});
    finalDst = Intersect(
        PixelRect{static_cast<int>(std::round(dx0)), static_cast<int>(std::round(dy0)),
                  static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))},
        clip);
    return finalDst.w > 0 && finalDst.h > 0 && finalSrc.w > 0 && finalSrc.h > 0;
}

}  // namespace platform::detail
