#pragma once
// How a drawing state becomes what SDL's renderer is handed: colours cut to
// bytes, the blend and colour state of a texture, and the whole-pixel screen
// rectangle of an axis-aligned picture or rectangle.

#include "platform/GraphicsBackend.h"
#include "platform/SoftBlit.h"
#include "platform/SystemInternal.h"

namespace platform::detail {

struct Colour {
    Uint8 r, g, b, a;
};

// A colour component cut to 0..255.
Uint8 Clamp255(int v);
// An alpha of 0..1 as a byte, rounded; 0 for NaN.
Uint8 AlphaByte(float a);
// The nearest whole pixel, halves rounded up.
float Snap(float v);

// The colour an image is modulated with in the state's blend mode.
Colour ImageColour(const DrawState& s);
// Colour and operation for untextured drawing; false when nothing shows.
bool SolidPaint(const DrawState& s, Colour& c, BlitOp& op);
// The texture's blend mode for the state's blend, and its colour and alpha modulation.
void SetTextureState(SDL_Texture* tex, BlendMode blend, Colour c);
// The screen rectangle of an axis-aligned local rectangle, with whole-pixel
// edges (so neighbouring tiles meet without gaps) and the mirroring a
// negative scale asks for.
SDL_FRect AxisRect(const DrawState& s, float x0, float y0, float x1, float y1, float x, float y,
                   SDL_RendererFlip* flip);

}  // namespace platform::detail
