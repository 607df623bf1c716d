#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pixmap.h"

// Drawing helpers for the content generator on plain ARGB pixel buffers.
// Shapes are rasterised by sampling: with ss = 1 a pixel is covered when its
// centre lies inside (hard edges, alpha stays 0 or 255 for opaque colours),
// with ss > 1 an ss x ss grid of samples gives smooth edges.
namespace cg {

using platform::Pixmap;

struct P {
    double x = 0;
    double y = 0;
};

// A colour with float channels 0..255 so that shading keeps precision.
struct Col {
    double r = 0, g = 0, b = 0, a = 255;
    uint32_t argb() const;
};

Col rgb(int r, int g, int b, int a = 255);
Col FromARGB(uint32_t p);
// Multiplies red, green and blue by f (light or shade), clamped.
Col Shade(const Col& c, double f);
Col Mix(const Col& a, const Col& b, double t);
Col WithAlpha(const Col& c, double a);

// Deterministic hash noise: same inputs give the same value everywhere.
double Hash01(int x, int y, int seed);
// Smooth value noise, periodic with the given period (0 = not periodic).
double ValueNoise(double x, double y, int seed, int periodX = 0, int periodY = 0);
// Sum of octaves of ValueNoise, about 0..1.
double Fbm(double x, double y, int seed, int octaves, int periodX = 0, int periodY = 0);

// A seeded generator for the content (never the clock).
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 1u) {}
    uint32_t Next();
    int Int(int lo, int hi);  // lo..hi inclusive
    double Real();            // 0..1
    double Real(double lo, double hi) { return lo + (hi - lo) * Real(); }

private:
    uint32_t s_;
};

// Source-over blending of one pixel with a coverage factor.
void Blend(Pixmap& pm, int x, int y, const Col& c, double coverage = 1.0);
// Replaces a pixel.
void Put(Pixmap& pm, int x, int y, const Col& c);

// Coverage rasteriser: calls inside(x, y) at sample points inside the box and
// blends colourAt(x, y) with the covered share.
void Raster(Pixmap& pm, double x0, double y0, double x1, double y1, int ss,
            const std::function<bool(double, double)>& inside,
            const std::function<Col(double, double)>& colourAt);

bool InPolygon(const std::vector<P>& pts, double x, double y);

void FillPoly(Pixmap& pm, const std::vector<P>& pts, const Col& c, int ss = 1);
void FillPolyFn(Pixmap& pm, const std::vector<P>& pts, const std::function<Col(double, double)>& fn,
                int ss = 1);
void FillRect(Pixmap& pm, double x, double y, double w, double h, const Col& c, int ss = 1);
void FillEllipse(Pixmap& pm, double cx, double cy, double rx, double ry, const Col& c, int ss = 1);
void FillCircle(Pixmap& pm, double cx, double cy, double r, const Col& c, int ss = 1);
void FillRing(Pixmap& pm, double cx, double cy, double r0, double r1, const Col& c, int ss = 1);
// A ring sector between angles a0 and a1 in degrees (clockwise on screen, 0 = +x).
void FillSector(Pixmap& pm, double cx, double cy, double r0, double r1, double a0, double a1,
                const Col& c, int ss = 1);
// A thick line as a quad, optionally with round ends.
void Line(Pixmap& pm, double x0, double y0, double x1, double y1, double width, const Col& c,
          int ss = 1, bool roundCaps = false);
void Polyline(Pixmap& pm, const std::vector<P>& pts, double width, const Col& c, int ss = 1,
              bool roundCaps = true);
void RoundRect(Pixmap& pm, double x, double y, double w, double h, double r, const Col& c,
               int ss = 1);
// Every pixel with alpha below 128 becomes fully transparent, the rest opaque.
void Binarise(Pixmap& pm);
// Copies src onto dst at (x, y) with source-over blending.
void Paste(Pixmap& dst, const Pixmap& src, int x, int y);
// A one-pixel dark rim around the opaque shape (for sprites).
void Outline(Pixmap& pm, const Col& c);

// Writes a pixmap as PNG, creating folders; aborts the generator on failure.
void SavePNG(const Pixmap& pm, const std::string& path);
void SaveJPEG(const Pixmap& pm, const std::string& path, int quality);
void WriteText(const std::string& path, const std::string& bytes);

// Glyphs drawn with strokes for the few texts the content needs.
// Supports A-Z, 0-9 and a few signs; height h, stroke width w.
double TextWidth(const std::string& text, double h);
void DrawText(Pixmap& pm, const std::string& text, double x, double y, double h, double w,
              const Col& c, int ss = 4);

}  // namespace cg
