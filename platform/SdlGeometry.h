#pragma once
// SDL's software renderer rasterises triangles in 32-bit fixed point (half
// pixels): a triangle reaching far off the screen overflows its edge sums
// and is drawn wrongly or not at all, and a textured one whose area times
// its largest texel coordinate passes 2^31 samples outside its texture (and
// may crash). The software back end hands it such triangles in pieces that
// fit; all others reach SDL unchanged.

#include <functional>

#include "platform/SoftBlit.h"

namespace platform::detail {

// A triangle corner: screen position and texture coordinates (0..1).
struct GeoPoint {
    double x, y, u, v;
};

// How far the pieces may reach beyond the screen: SDL's sums stay in range
// for screens up to 12288 pixels wide.
constexpr double kGeometryMargin = 2048;
// The most a piece's area (in SDL's fixed point) times its largest texel
// coordinate may be, with room to spare below 2^31.
constexpr double kGeometryProduct = double(int64_t{1} << 30);

// Whether SDL's software renderer works the triangle out without overflow on
// a screen of width x height, with its own conversions: positions cut to
// whole pixels and doubled, texture coordinates cut to whole texels of a
// texW x texH texture.
bool FitsSoftwareRenderer(const GeoPoint t[3], int texW, int texH, int width, int height);

// Hands draw the triangle in pieces that fit: cut to a box around the
// screen, then halved along its longest edge (exact where its texture
// coordinates are the same throughout, as for untextured triangles and
// single texels). Pieces outside the clip rectangle are dropped.
void SplitTriangle(const GeoPoint t[3], int texW, int texH, int width, int height,
                   const PixelRect& clip, const std::function<void(const GeoPoint (&)[3])>& draw);

// SDL's software renderer cuts lines to the screen in 32-bit integers, which
// overflow for ends some way off it: a line is first cut to the box around a
// screen of width x height (lines inside it stay unchanged). False when
// nothing of it lies in the box.
bool CutLine(float& ax, float& ay, float& bx, float& by, int width, int height);

}  // namespace platform::detail
