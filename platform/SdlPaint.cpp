/*
 * Turns a drawing state's colour, alpha and blend mode into byte colours, a blit operation and SDL
 * texture state. It also maps an axis-aligned local rectangle to whole-pixel screen edges,
 * reporting through flip which axes a negative scale mirrors.
 */
#include "platform/SdlPaint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::detail {

Uint8 Clamp255(int v)
{
    return static_cast<Uint8>(std::clamp(v, 0, 255));
}

Uint8 AlphaByte(float a)
{
    if (!(a > 0)) return 0;  // also NaN
    if (a >= 1) return 255;
    // Rounds to nearest: 0.5 gives 128.
    return static_cast<Uint8>(a * 255.0f + 0.5f);
}

float Snap(float v)
{
    // 2.5 gives 3; -2.5 gives -2.
    return std::floor(v + 0.5f);
}

Colour ImageColour(const DrawState& s)
{
    Colour c{Clamp255(s.r), Clamp255(s.g), Clamp255(s.b), AlphaByte(s.alpha)};
    if (s.blend == BlendMode::Mask || s.blend == BlendMode::Solid) c.a = 255;
    if (s.blend == BlendMode::Shade) {
        // The shading copy is premultiplied, so the colour carries the alpha too.
        auto mul = [&c](Uint8 v) { return static_cast<Uint8>((v * c.a + 127) / 255); };
        c = Colour{mul(c.r), mul(c.g), mul(c.b), c.a};
    }
    return c;
}

bool SolidPaint(const DrawState& s, Colour& c, BlitOp& op)
{
    c = Colour{Clamp255(s.r), Clamp255(s.g), Clamp255(s.b), AlphaByte(s.alpha)};
    switch (s.blend) {
        case BlendMode::Mask:
            // Below half alpha a mask draws nothing; at or above it, it is an opaque copy.
            if (s.alpha < 0.5f) return false;
            c.a = 255;
            op = BlitOp::Copy;
            break;
        case BlendMode::Solid:
            c.a = 255;
            op = BlitOp::Copy;
            break;
        case BlendMode::Alpha:
            op = BlitOp::Blend;
            break;
        case BlendMode::Light:
            op = BlitOp::Add;
            break;
        case BlendMode::Shade: {
            // Multiplies by the colour; a lower alpha moves the factor towards white.
            float a = std::clamp(s.alpha, 0.0f, 1.0f);
            auto towardsWhite = [a](Uint8 v) {
                // For example, alpha 0.25 and component 0 give 191.25 + 0.5, cut to 191.
                return static_cast<Uint8>(v * a + 255.0f * (1 - a) + 0.5f);
            };
            c = Colour{towardsWhite(c.r), towardsWhite(c.g), towardsWhite(c.b), 255};
            op = BlitOp::Mod;
            break;
        }
    }
    return true;
}

void SetTextureState(SDL_Texture* tex, BlendMode blend, Colour c)
{
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    switch (blend) {
        case BlendMode::Mask:
            mode = SDL_BLENDMODE_BLEND;
            break;
        case BlendMode::Solid:
            mode = SDL_BLENDMODE_NONE;
            break;
        case BlendMode::Alpha:
            mode = SDL_BLENDMODE_BLEND;
            break;
        case BlendMode::Light:
            mode = SDL_BLENDMODE_ADD;
            break;
        // Multiplies where the image is opaque and leaves transparent pixels alone.
        case BlendMode::Shade:
            mode = SDL_BLENDMODE_MUL;
            break;
    }
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
}

SDL_FRect AxisRect(const DrawState& s, float x0, float y0, float x1, float y1, float x, float y,
                   SDL_RendererFlip* flip)
{
    // m01 and m10 are not read, so the result holds only for unrotated states.
    float ax = s.originX + x + s.m00 * x0, bx = s.originX + x + s.m00 * x1;
    float ay = s.originY + y + s.m11 * y0, by = s.originY + y + s.m11 * y1;
    int f = SDL_FLIP_NONE;
    if (ax > bx) {
        std::swap(ax, bx);
        f |= SDL_FLIP_HORIZONTAL;
    }
    if (ay > by) {
        std::swap(ay, by);
        f |= SDL_FLIP_VERTICAL;
    }
    if (flip) *flip = static_cast<SDL_RendererFlip>(f);
    // Size comes from snapped edges, so tiles sharing an edge meet: 0.4 to 10.6 snaps to 0 and 11,
    // giving width 11.
    float l = Snap(ax), t = Snap(ay);
    return SDL_FRect{l, t, Snap(bx) - l, Snap(by) - t};
}

}  // namespace platform::detail
