#pragma once

// The row loops of the software drawing path (SoftBlit), written once over a
// vector type: SoftBlit.cpp builds them with SSE2 and SoftBlitAvx2.cpp with
// AVX2 (used where the processor has it). Both follow the arithmetic of SDL's
// software blitters exactly; the scalar forms finish each row. Everything in
// the unnamed namespace is built anew by each of the two files, so code for
// one instruction set never ends up called from the other. Internal to
// platform/.
#include <algorithm>
#include <cstdint>

#include "platform/SoftBlit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace platform::detail {

// What a blended row does: SDL's unmodulated one-to-one alpha blend, its
// generated alpha blend, or its generated additive blend.
enum class RowKernel { Shift, Blend, Add };

// The AVX2 build of the row loops (SoftBlitAvx2.cpp). Avx2Rows says whether
// it runs on this processor (and was built at all).
bool Avx2Rows();
void Avx2BlendRow(RowKernel kernel, bool modulated, const BlitPaint& paint, const uint32_t* from,
                  uint32_t* to, int n);
void Avx2FillRow(BlitOp op, uint32_t colour, uint32_t inv, uint32_t* to, int n);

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

template <RowKernel K, bool Modulated>
uint32_t BlendPixel(const BlitPaint& paint, uint32_t s, uint32_t d)
{
    if constexpr (K == RowKernel::Shift) {
        return ShiftBlend{}(s, d);
    } else {
        constexpr BlitOp op = K == RowKernel::Blend ? BlitOp::Blend : BlitOp::Add;
        return Combine<op, Modulated>(paint)(s, d);
    }
}

// A rectangle's colour over one screen pixel: colour is the (premultiplied
// for Blend and Add) colour, inv 255 minus its alpha.
inline uint32_t FillPixel(BlitOp op, uint32_t colour, uint32_t inv, uint32_t d)
{
    const uint32_t cr = Channel(colour, 16), cg = Channel(colour, 8), cb = Channel(colour, 0);
    const uint32_t dr = Channel(d, 16), dg = Channel(d, 8), db = Channel(d, 0);
    switch (op) {
        case BlitOp::Blend:
            return Pack(d >> 24, Div255Small(inv * dr) + cr, Div255Small(inv * dg) + cg,
                        Div255Small(inv * db) + cb);
        case BlitOp::Add:
            return Pack(d >> 24, std::min(dr + cr, 255u), std::min(dg + cg, 255u),
                        std::min(db + cb, 255u));
        case BlitOp::Mod:
            return Pack(d >> 24, Div255Small(dr * cr), Div255Small(dg * cg), Div255Small(db * cb));
        default:
            return d;
    }
}

#if defined(__SSE2__)
struct Sse2 {
    using T = __m128i;
    static constexpr int kPixels = 4;
    static T Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    static void Store(uint32_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
    static T Zero() { return _mm_setzero_si128(); }
    static T Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static T Set16(uint32_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static T Channels16(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        auto s = [](uint32_t v) { return static_cast<short>(v); };
        return _mm_set_epi16(s(a), s(r), s(g), s(b), s(a), s(r), s(g), s(b));
    }
    static T Lo8(T a, T b) { return _mm_unpacklo_epi8(a, b); }
    static T Hi8(T a, T b) { return _mm_unpackhi_epi8(a, b); }
    static T Lo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T Hi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T Pack16(T a, T b) { return _mm_packus_epi16(a, b); }
    static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
    static T Shr16(T a) { return _mm_srli_epi16(a, 8); }
    static T AlphaOf(T a) { return _mm_srli_epi32(a, 24); }
    static T Shl32By16(T a) { return _mm_slli_epi32(a, 16); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
    static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
    static T Eq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    static T AddSat8(T a, T b) { return _mm_adds_epu8(a, b); }
    static T Add8(T a, T b) { return _mm_add_epi8(a, b); }
    static bool All(T mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
};
#endif

#if defined(__AVX2__)
// The same on eight pixels; the unpacking and packing work within each
// 128-bit half, so the lanes line up as in Sse2.
struct Avx2 {
    using T = __m256i;
    static constexpr int kPixels = 8;
    static T Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    static void Store(uint32_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<T*>(p), v); }
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static T Set16(uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static T Channels16(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
    {
        auto s = [](uint32_t v) { return static_cast<short>(v); };
        return _mm256_set_epi16(s(a), s(r), s(g), s(b), s(a), s(r), s(g), s(b), s(a), s(r), s(g),
                                s(b), s(a), s(r), s(g), s(b));
    }
    static T Lo8(T a, T b) { return _mm256_unpacklo_epi8(a, b); }
    static T Hi8(T a, T b) { return _mm256_unpackhi_epi8(a, b); }
    static T Lo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T Hi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    static T Pack16(T a, T b) { return _mm256_packus_epi16(a, b); }
    static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    static T Shr16(T a) { return _mm256_srli_epi16(a, 8); }
    static T AlphaOf(T a) { return _mm256_srli_epi32(a, 24); }
    static T Shl32By16(T a) { return _mm256_slli_epi32(a, 16); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    static T Eq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    static T AddSat8(T a, T b) { return _mm256_adds_epu8(a, b); }
    static T Add8(T a, T b) { return _mm256_add_epi8(a, b); }
    static bool All(T mask) { return _mm256_movemask_epi8(mask) == -1; }
};
#endif

// x / 255 rounded down in every 16-bit lane (each <= 65025).
template <class V>
typename V::T Div255Lanes(typename V::T x)
{
    return V::Shr16(V::Add16(V::Add16(x, V::Set16(1)), V::Shr16(x)));
}

// A row of source pixels blended over the screen, kPixels at a time on
// 16-bit lanes (the low and high halves of the pixels unpacked).
template <class V, RowKernel K, bool Modulated>
void BlendRow(const BlitPaint& paint, const uint32_t* from, uint32_t* to, int n)
{
    using T = typename V::T;
    const T zero = V::Zero();
    const T full = V::Set32(255);
    const T byte = V::Set16(255);
    const T mod = V::Channels16(paint.a, paint.r, paint.g, paint.b);
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
        T s = V::Load(from + i);
        // Transparent pixels stay transparent whatever the modulation.
        if (Modulated && V::All(V::Eq32(V::AlphaOf(s), zero))) continue;
        T slo = V::Lo8(s, zero), shi = V::Hi8(s, zero);
        if constexpr (Modulated) {
            slo = Div255Lanes<V>(V::Mul16(slo, mod));
            shi = Div255Lanes<V>(V::Mul16(shi, mod));
            s = V::Pack16(slo, shi);
        }
        const T alpha = V::AlphaOf(s);
        const T none = V::Eq32(alpha, zero);
        if (V::All(none)) continue;
        const T opaque = V::Eq32(alpha, full);
        if (V::All(opaque)) {
            if constexpr (K == RowKernel::Add)
                V::Store(to + i, V::AddSat8(s, V::Load(to + i)));
            else
                V::Store(to + i, s);
            continue;
        }
        const T d = V::Load(to + i);
        const T dlo = V::Lo8(d, zero), dhi = V::Hi8(d, zero);
        // Each pixel's alpha in all four of its 16-bit lanes.
        const T both = V::Or(alpha, V::Shl32By16(alpha));
        const T alo = V::Lo32(both, both), ahi = V::Hi32(both, both);
        const T ilo = V::Xor(alo, byte), ihi = V::Xor(ahi, byte);
        T out;
        if constexpr (K == RowKernel::Shift) {
            out = V::Pack16(V::Add16(V::Shr16(V::Mul16(slo, alo)), V::Shr16(V::Mul16(dlo, ilo))),
                            V::Add16(V::Shr16(V::Mul16(shi, ahi)), V::Shr16(V::Mul16(dhi, ihi))));
        } else {
            // Premultiplied (exact also for alpha 255), then combined.
            const T plo = Div255Lanes<V>(V::Mul16(slo, alo));
            const T phi = Div255Lanes<V>(V::Mul16(shi, ahi));
            if constexpr (K == RowKernel::Blend) {
                out = V::Pack16(V::Add16(plo, Div255Lanes<V>(V::Mul16(dlo, ilo))),
                                V::Add16(phi, Div255Lanes<V>(V::Mul16(dhi, ihi))));
            } else {
                out = V::AddSat8(V::Pack16(plo, phi), d);
            }
        }
        // Transparent pixels keep the screen (exact in every kernel); opaque
        // ones are the source in the shift blend.
        out = V::Or(V::And(none, d), V::AndNot(none, out));
        if constexpr (K == RowKernel::Shift) out = V::Or(V::And(opaque, s), V::AndNot(opaque, out));
        V::Store(to + i, out);
    }
    for (; i < n; ++i) to[i] = BlendPixel<K, Modulated>(paint, from[i], to[i]);
}

template <class V>
void FillRow(BlitOp op, uint32_t colour, uint32_t inv, uint32_t* to, int n)
{
    using T = typename V::T;
    const T zero = V::Zero();
    const T c = V::Set32(colour);
    // Mod multiplies alpha by 255, which leaves it as it is.
    const T factor = op == BlitOp::Mod ? V::Channels16(255, Channel(colour, 16), Channel(colour, 8),
                                                       Channel(colour, 0))
                                       : V::Set16(inv);
    int i = 0;
    for (; i + V::kPixels <= n; i += V::kPixels) {
        const T d = V::Load(to + i);
        T out;
        if (op == BlitOp::Add) {
            out = V::AddSat8(d, c);
        } else {
            out = V::Pack16(Div255Lanes<V>(V::Mul16(V::Lo8(d, zero), factor)),
                            Div255Lanes<V>(V::Mul16(V::Hi8(d, zero), factor)));
            // The sums stay within a byte: inv * d / 255 + a * c / 255 <= 255.
            if (op == BlitOp::Blend) out = V::Add8(out, c);
        }
        V::Store(to + i, out);
    }
    for (; i < n; ++i) to[i] = FillPixel(op, colour, inv, to[i]);
}

}  // namespace
}  // namespace platform::detail
