// The software back end's direct path. A picture drawn one to one is blended
// as SDL's alpha blit blends it; a scaled one is scaled first as SDL scales
// it (smoothly, or sampled), and the scaled copies of a size seen before are
// kept within a budget.

#include "platform/SdlDirectPath.h"

#include <algorithm>
#include <cmath>

#include "platform/SystemInternal.h"

namespace platform::detail {
namespace {

int64_t copyBytes = 0;
// The scaled copies, most recently drawn first, and their bytes: beyond the
// budget the least recently drawn are dropped (made again when drawn again).
// Never destroyed: images held in class-level state are released after this
// file's statics at exit, and their copies still unlist themselves then.
std::list<PixelCopy*>& scaledCopies = *new std::list<PixelCopy*>;
int64_t scaledBytes = 0;
int64_t scaledBudget = int64_t{64} << 20;

// SDL's smooth scaling of part of a w x h picture to a dw x dh one.
bool StretchLinear(const uint32_t* pixels, int w, int h, const PixelRect& part, uint32_t* out,
                   int dw, int dh)
{
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), w, h, 32,
                                                           w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to =
        SDL_CreateRGBSurfaceWithFormatFrom(out, dw, dh, 32, dw * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect r{part.x, part.y, part.w, part.h};
    bool ok = from && to && SDL_SoftStretchLinear(from, &r, to, nullptr) == 0;
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return ok;
}

// Part of a picture scaled to dw x dh as SDL scales it: smoothly, or
// sampled like the direct draw.
bool Rescale(const PixelSource& src, const PixelRect& part, bool smooth, uint32_t* out, int dw,
             int dh)
{
    if (smooth) return StretchLinear(src.pixels, src.width, src.height, part, out, dw, dh);
    const PixelRect all{0, 0, dw, dh};
    BlitPaint copy;
    copy.op = BlitOp::Copy;
    BlitNearest(PixelTarget{out, dw, dh, dw}, all, src, part, all, copy);
    return true;
}

}  // namespace

Variant VariantFor(BlendMode blend)
{
    if (blend == BlendMode::Mask) return kMasked;
    if (blend == BlendMode::Shade) return kPremultiplied;
    return kPlain;
}

void MakeVariant(Variant v, const uint32_t* p, size_t n, uint32_t* out)
{
    for (size_t i = 0; i < n; ++i) {
        uint32_t a = p[i] >> 24;
        if (v == kMasked) {
            // Mask blending draws a pixel fully or not at all.
            out[i] = a >= 128 ? (p[i] | 0xFF000000u) : 0u;
        } else {
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            out[i] = (a << 24) | (mul((p[i] >> 16) & 255) << 16) | (mul((p[i] >> 8) & 255) << 8) |
                     mul(p[i] & 255);
        }
    }
}

BlitOp ImageOp(BlendMode blend)
{
    switch (blend) {
        case BlendMode::Solid:
            return BlitOp::Copy;
        case BlendMode::Light:
            return BlitOp::Add;
        case BlendMode::Shade:
            return BlitOp::Mul;
        case BlendMode::Mask:
        case BlendMode::Alpha:
            break;
    }
    return BlitOp::Blend;
}

PixelCopy::~PixelCopy()
{
    Resize(0, 0);
    if (listed) scaledCopies.erase(place);
}

void PixelCopy::Resize(int w, int h)
{
    copyBytes -= Bytes();
    if (listed) scaledBytes -= Bytes();
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // A copy of another size is made whole: the old pixels are neither kept
    // nor moved, and go before the new ones are taken.
    if (count != pixels.size()) CopyPixels().swap(pixels);
    width = w;
    height = h;
    pixels.resize(count);
    copyBytes += Bytes();
    if (listed) scaledBytes += Bytes();
}

void PixelCopy::KeepScaled()
{
    if (listed) {
        scaledCopies.splice(scaledCopies.begin(), scaledCopies, place);
    } else {
        place = scaledCopies.insert(scaledCopies.begin(), this);
        listed = true;
        scaledBytes += Bytes();
    }
    while (scaledBytes > scaledBudget && scaledCopies.back() != this) {
        PixelCopy* oldest = scaledCopies.back();
        oldest->Resize(0, 0);
        oldest->stale = true;
        scaledCopies.pop_back();
        oldest->listed = false;
    }
}

void DirectCopies::MarkStale()
{
    for (PixelCopy& copy : copies) copy.stale = true;
    for (PixelCopy& copy : scaled) copy.stale = true;
}

int64_t DirectCopyBytes()
{
    return copyBytes;
}

void SetDirectScaledBudget(int64_t bytes)
{
    scaledBudget = bytes;
}

bool ToPixels(float x, float y, float w, float h, PixelRect& out)
{
    constexpr float kFar = 1 << 24;
    if (!(std::fabs(x) < kFar && std::fabs(y) < kFar && w < kFar && h < kFar)) return false;
    out = PixelRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                    static_cast<int>(h)};
    return true;
}

void FillDirect(const PixelTarget& target, const PixelRect& clip, float x, float y, float w,
                float h, BlitOp op, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!(w > 0 && h > 0 && std::isfinite(x) && std::isfinite(y))) return;
    // Cut to the clip rectangle while still in floats, so that rectangles
    // reaching far off the screen convert safely.
    const float left = std::max(x, static_cast<float>(clip.x));
    const float top = std::max(y, static_cast<float>(clip.y));
    const float right = std::min(x + w, static_cast<float>(clip.x + clip.w));
    const float bottom = std::min(y + h, static_cast<float>(clip.y + clip.h));
    if (right <= left || bottom <= top) return;
    FillRect(target,
             PixelRect{static_cast<int>(left), static_cast<int>(top),
                       static_cast<int>(right - left), static_cast<int>(bottom - top)},
             op, r, g, b, a);
}

bool DrawImageDirect(const PixelTarget& target, const PixelRect& clip, const PixelRect& limit,
                     const Pixmap& pm, DirectCopies& kept, Variant v, bool filtered,
                     const PixelRect& dst, BlitPaint paint, std::vector<uint32_t>& scratch)
{
    const int w = pm.Width(), h = pm.Height();
    const uint32_t* pixels = pm.Data();
    if (v != kPlain) {
        PixelCopy& copy = kept.copies[v];
        if (copy.stale || copy.width != w || copy.height != h) {
            copy.Resize(w, h);
            MakeVariant(v, pm.Data(), copy.pixels.size(), copy.pixels.data());
            copy.stale = false;
        }
        pixels = copy.pixels.data();
    }
    const PixelSource src{pixels, w, h, w};
    const PixelRect whole{0, 0, w, h};
    // SDL blends with its own alpha blit one to one, and scaled pictures
    // it scales into a temporary one first (smoothly scaled ones, and
    // those reaching over the screen's edge); nearest-scaled ones inside
    // the screen it blends as it samples them, with other arithmetic.
    paint.shiftBlend = true;
    if (dst.w == w && dst.h == h) {
        BlitNearest(target, Intersect(clip, limit), src, whole, dst, paint);
        return true;
    }
    // SDL scales a picture that reaches over the screen's edge whole and
    // cuts the result; one inside the screen it cuts to the clip
    // rectangle first, in proportion.
    const bool overEdge =
        dst.x < 0 || dst.y < 0 || dst.x + dst.w > target.width || dst.y + dst.h > target.height;
    PixelRect part = whole, to = dst;
    if (!overEdge && !ClipScaled(w, h, dst, clip, part, to)) return true;
    // Sampling follows the rectangles alone: the limit only leaves pixels out.
    const PixelRect cut = Intersect(overEdge ? clip : to, limit);
    // Scaled copies of a size seen before are kept: smooth ones always
    // (SDL makes them anew for every draw), sampled ones when they are
    // smaller than the picture (many copies of a bigger one would cost
    // more memory than sampling costs time).
    constexpr int64_t kMostCached = 1 << 20;  // pixels
    const int64_t area = int64_t{to.w} * to.h;
    bool cacheable =
        part.w == w && part.h == h && area <= kMostCached && (filtered || area < int64_t{w} * h);
    // A sampled copy gives the pixels sampling from the picture gives, with
    // the same blending; it pays once the size is drawn again. While the zoom
    // glides every frame has sizes of its own, so a first size is sampled.
    if (cacheable && !filtered) {
        PixelCopy& cache = kept.scaled[v];
        const bool made = !cache.stale && cache.width == to.w && cache.height == to.h;
        const bool askedBefore = cache.askedWidth == to.w && cache.askedHeight == to.h;
        cache.askedWidth = to.w;
        cache.askedHeight = to.h;
        if (!made && !askedBefore) cacheable = false;
    }
    if (!filtered && !cacheable) {
        paint.shiftBlend = overEdge;
        BlitNearest(target, cut, src, part, to, paint);
        return true;
    }
    const uint32_t* scaled = nullptr;
    if (cacheable) {
        PixelCopy& cache = kept.scaled[v];
        if (cache.stale || cache.width != to.w || cache.height != to.h) {
            cache.Resize(to.w, to.h);
            cache.stale = !Rescale(src, part, filtered, cache.pixels.data(), to.w, to.h);
        }
        if (!cache.stale) {
            cache.KeepScaled();
            scaled = cache.pixels.data();
        }
    } else {
        scratch.resize(static_cast<size_t>(area));
        if (Rescale(src, part, filtered, scratch.data(), to.w, to.h)) scaled = scratch.data();
    }
    if (!scaled) return false;
    paint.shiftBlend = filtered || overEdge;
    BlitNearest(target, cut, PixelSource{scaled, to.w, to.h, to.w}, PixelRect{0, 0, to.w, to.h}, to,
                paint);
    // A huge picture's one-off copy is not kept.
    if (scratch.size() > (size_t{1} << 20)) std::vector<uint32_t>().swap(scratch);
    return true;
}

}  // namespace platform::detail
