#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"

// The drawing layer's back ends behind one interface: the SDL renderer and the
// recorder. Internal to platform/.
namespace platform::detail {

// The drawing state every operation is made with, with the transform ready:
// screen = (originX + x, originY + y) + M * (p - handle).
struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float originX = 0, originY = 0;
    float handleX = 0, handleY = 0;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    BlendMode blend = BlendMode::Alpha;
    int clsR = 0, clsG = 0, clsB = 0;
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    // SetDrawLimit's rectangle; a negative width: no limit.
    int limitX = 0, limitY = 0, limitWidth = -1, limitHeight = -1;

    bool operator==(const DrawState&) const = default;

    // Transforms a local point (already relative to the handle) and adds the position.
    void Apply(float lx, float ly, float px, float py, float& sx, float& sy) const
    {
        sx = originX + px + m00 * lx + m01 * ly;
        sy = originY + py + m10 * lx + m11 * ly;
    }
};

class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Cls(const DrawState& s) = 0;
    // Draws the frame so that its local rectangle (0, 0)-(w, h) minus the
    // image's handle is transformed; stretched says the call was DrawImageRect.
    virtual void DrawImage(const DrawState& s, const Image& image, int frame, float x, float y,
                           float w, float h, bool stretched) = 0;
    virtual void DrawRect(const DrawState& s, float x, float y, float w, float h) = 0;
    virtual void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) = 0;
    virtual void DrawPoly(const DrawState& s, const std::vector<float>& xy) = 0;
    virtual void DrawText(const DrawState& s, const ImageFont& font, std::string_view text, float x,
                          float y) = 0;
    virtual void Flip(int sync) = 0;
    virtual PixmapPtr Grab(int x, int y, int w, int h) = 0;
};

// The SDL renderer on a window, or on memory where no window can present.
std::unique_ptr<GraphicsBackend> OpenSdlBackend(int width, int height, int depth, int hz,
                                                const std::string& driver, const std::string& title,
                                                std::string& error);
std::string SdlRendererName(const GraphicsBackend& backend);

// Where SDL would use its software renderer, axis-aligned images and
// rectangles are drawn straight into the back buffer with SDL's arithmetic,
// with the widest loops the processor has. Tests compare that with SDL's
// software renderer drawing everything, and with the SSE2 loops.
enum class SoftwarePath { Sdl, Sse2, Widest };
void SetSoftwarePath(SoftwarePath path);
// Bytes of image textures of the open renderer and of the software path's
// prepared copies.
int64_t SdlCacheBytes();
// The most the software path keeps in scaled copies of images (64 MiB unless
// set; the least recently drawn go first).
void SetScaledCopyBudget(int64_t bytes);

}  // namespace platform::detail
