/*
 * Keeps one process-wide drawing state and sends every drawing call to one back end: the recorder
 * while recording, otherwise the SDL display. Setters only change the DrawState; scale and
 * rotation also rebuild its matrix, and each draw passes the whole state to the back end. Draws go
 * through Target, which drops the call when there is no back end or the viewport misses the
 * screen. StartRecording saves the viewport and StopRecording restores it, and the state piece at
 * the end lets the whole state be reset to its defaults and checked.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/GraphicsBackend.h"
#include "platform/Input.h"
#include "platform/PlatformState.h"
#include "platform/SystemInternal.h"
#include "platform/Text.h"

namespace platform {
namespace {

// SDL falls back to a video driver that shows nothing when no display can be
// reached (DISPLAY unset, an X server gone for a moment): the game would run
// unseen at full speed until killed. Such a driver is fine only when asked for
// by name, as the tests and headless runs do. False, with the reason, otherwise.
bool OnAVisibleDisplay(std::string& error)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // Without a current driver there is nothing to judge, so the display is taken as visible.
    if (!driver) return true;
    const std::string name = ToLowerLatin1(driver);
    if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // The hint may list several drivers, separated by commas; each is trimmed and lowercased
    // before the comparison, so SDL_VIDEODRIVER="x11, Dummy" accepts a chosen "dummy".
    for (const std::string& wanted : Split(asked ? asked : "", ","))
        if (ToLowerLatin1(Trim(wanted)) == name) return true;
    error = "no display can be reached (SDL chose its \"" + std::string(driver) +
            "\" video driver, which shows nothing; check DISPLAY or WAYLAND_DISPLAY, or set "
            "SDL_VIDEODRIVER to \"" +
            std::string(driver) + "\" to run without a window)";
    return false;
}

using detail::DrawState;
using detail::GraphicsBackend;

// Records the calls instead of drawing them.
class RecordingBackend final : public GraphicsBackend {
public:
    RecordingBackend(int w, int h) : width_(w), height_(h) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void Cls(const DrawState& s) override { Add(DrawCall::Cls, s); }
    void DrawImage(const DrawState& s, const Image& image, int frame, float x, float y, float w,
                   float h, bool stretched) override
    {
        // A record keeps only pointers to the image and font, so it can be read only while they
        // still live.
        DrawRecord& r = Add(stretched ? DrawCall::ImageRect : DrawCall::Image, s);
        r.image = &image;
        r.frame = frame;
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
    }
    void DrawRect(const DrawState& s, float x, float y, float w, float h) override
    {
        DrawRecord& r = Add(DrawCall::Rect, s);
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
    }
    void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) override
    {
        DrawRecord& r = Add(DrawCall::Line, s);
        r.x = x1;
        r.y = y1;
        r.x2 = x2;
        r.y2 = y2;
    }
    void DrawPoly(const DrawState& s, const std::vector<float>& xy) override
    {
        Add(DrawCall::Poly, s).points = xy;
    }
    void DrawText(const DrawState& s, const ImageFont& font, std::string_view text, float x,
                  float y) override
    {
        DrawRecord& r = Add(DrawCall::Text, s);
        r.font = &font;
        r.text = std::string(text);
        r.x = x;
        r.y = y;
    }
    // A flip carries a default state, not the current one; only its sync value matters.
    void Flip(int sync) override { Add(DrawCall::Flip, DrawState{}).sync = sync; }
    // Nothing is drawn, so a grab gives a new pixmap of the asked size and ignores the position.
    PixmapPtr Grab(int, int, int w, int h) override { return Pixmap::Create(w, h); }

    // Hands over the records made so far and leaves the list empty for the next ones.
    std::vector<DrawRecord> Take() { return std::exchange(records_, {}); }

private:
    // Copies colour, alpha, scale, rotation, origin, handle, viewport and blend into the record;
    // the matrix, the draw limit and the clear colour are not copied.
    DrawRecord& Add(DrawCall call, const DrawState& s)
    {
        DrawRecord& r = records_.emplace_back();
        r.call = call;
        r.r = s.r;
        r.g = s.g;
        r.b = s.b;
        r.alpha = s.alpha;
        r.scaleX = s.scaleX;
        r.scaleY = s.scaleY;
        r.rotation = s.rotation;
        r.originX = s.originX;
        r.originY = s.originY;
        r.handleX = s.handleX;
        r.handleY = s.handleY;
        r.viewportX = s.viewportX;
        r.viewportY = s.viewportY;
        r.viewportWidth = s.viewportWidth;
        r.viewportHeight = s.viewportHeight;
        r.blend = s.blend;
        return r;
    }

    int width_;
    int height_;
    std::vector<DrawRecord> records_;
};

struct GraphicsState {
    DrawState draw;
    ImageFontPtr font;
    std::string driver = "dx9";
    std::string title;
    std::string error;
    bool mouseHidden = false;
    std::unique_ptr<GraphicsBackend> display;
    std::unique_ptr<RecordingBackend> recorder;
    int savedViewport[4] = {0, 0, 0, 0};

    // Comparing the back-end pointers means only a state with neither a display nor a recorder can
    // equal a default one.
    bool operator==(const GraphicsState&) const = default;
};

// Never destroyed: closing the display is the program's business on its
// normal path, not an exit handler's (after a lost display, or from inside a
// failed call to the window system, that could wait for ever).
GraphicsState& G()
{
    // Allocated and never freed.
    static GraphicsState* state = new GraphicsState;
    return *state;
}

GraphicsBackend* Active()
{
    GraphicsState& g = G();
    // The recorder comes first, so drawing while recording never reaches an open window.
    if (g.recorder) return g.recorder.get();
    return g.display.get();
}

void UpdateMatrix()
{
    DrawState& d = G().draw;
    double rad = static_cast<double>(d.rotation) * 3.14159265358979323846 / 180.0;
    float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
    // Exact quarter turns, so rotated drawing lands on whole pixels.
    if (std::fmod(d.rotation, 90.0f) == 0) {
        c = std::round(c);
        s = std::round(s);
    }
    // The scale is applied first, then the rotation: each column of the rotation is multiplied by
    // its axis's scale.
    d.m00 = c * d.scaleX;
    d.m01 = -s * d.scaleY;
    d.m10 = s * d.scaleX;
    d.m11 = c * d.scaleY;
}

// The viewport cut to the screen is empty: everything is clipped.
bool ClippedAway(const GraphicsBackend& b)
{
    const DrawState& d = G().draw;
    // 64-bit sums: a viewport may reach past the integer range ("to the end").
    int64_t x0 = std::max(d.viewportX, 0), y0 = std::max(d.viewportY, 0);
    int64_t x1 = std::min(int64_t{d.viewportX} + d.viewportWidth, int64_t{b.Width()});
    int64_t y1 = std::min(int64_t{d.viewportY} + d.viewportHeight, int64_t{b.Height()});
    return x1 <= x0 || y1 <= y0;
}

GraphicsBackend* Target()
{
    GraphicsBackend* b = Active();
    if (!b || ClippedAway(*b)) return nullptr;
    return b;
}

const ImageFont& CurrentFont()
{
    const ImageFontPtr& f = G().font;
    if (f) return *f;
    // BuiltIn throws when the embedded font cannot be read.
    return *ImageFont::BuiltIn();
}

}  // namespace

void SetGraphicsDriver(const std::string& name)
{
    // Stored lowercased; it is used only by the next OpenGraphics.
    G().driver = ToLowerLatin1(name);
}
std::string GraphicsDriverName()
{
    return G().driver;
}

std::string RendererName()
{
    // Empty while no display is open, even when recording.
    if (!G().display) return {};
    return detail::SdlRendererName(*G().display);
}

void SetAppTitle(const std::string& title)
{
    // Kept even without a window, so OpenGraphics can give it to the next window it opens.
    G().title = title;
    SDL_Window* w = detail::CurrentSdlWindow();
    if (w && !detail::DisplayGone()) SDL_SetWindowTitle(w, title.c_str());
}

bool OpenGraphics(int width, int height, int depth, int hz)
{
    GraphicsState& g = G();
    // Any earlier display is closed first, so a failed open leaves none.
    CloseGraphics();
    if (width <= 0 || height <= 0) {
        g.error = "invalid display size";
        return false;
    }
    g.error.clear();
    g.display = detail::OpenSdlBackend(width, height, depth, hz, g.driver, g.title, g.error);
    if (!g.display) return false;
    // The back end is opened first, because only then is the driver SDL picked known; an invisible
    // one is closed again and the open fails.
    if (!OnAVisibleDisplay(g.error)) {
        g.display.reset();
        return false;
    }
    // A cursor hidden before the window existed stays hidden.
    SDL_ShowCursor(g.mouseHidden ? SDL_DISABLE : SDL_ENABLE);
    // While recording, the recorder's viewport stays in force; StopRecording later restores the
    // one it saved.
    if (!g.recorder) SetViewport(0, 0, width, height);
    return true;
}

void CloseGraphics()
{
    GraphicsState& g = G();
    // When the display is gone the back end is kept and nothing touches the window system.
    if (g.display && detail::DisplayGone()) return;
    detail::InWindowSystem held;
    g.display.reset();
}

bool GraphicsOpen()
{
    return G().display != nullptr;
}
std::string GraphicsError()
{
    return G().error;
}

int GraphicsWidth()
{
    // While recording, this is the recorder's size, not the window's.
    GraphicsBackend* b = Active();
    return b ? b->Width() : 0;
}

int GraphicsHeight()
{
    GraphicsBackend* b = Active();
    return b ? b->Height() : 0;
}

void HideMouse()
{
    G().mouseHidden = true;
    if (G().display && !detail::DisplayGone()) SDL_ShowCursor(SDL_DISABLE);
}

void ShowMouse()
{
    G().mouseHidden = false;
    if (G().display && !detail::DisplayGone()) SDL_ShowCursor(SDL_ENABLE);
}

void SetColor(int r, int g, int b)
{
    DrawState& d = G().draw;
    d.r = r;
    d.g = g;
    d.b = b;
}

void GetColor(int& r, int& g, int& b)
{
    const DrawState& d = G().draw;
    r = d.r;
    g = d.g;
    b = d.b;
}

void SetAlpha(float alpha)
{
    G().draw.alpha = alpha;
}
float GetAlpha()
{
    return G().draw.alpha;
}

void SetScale(float x, float y)
{
    G().draw.scaleX = x;
    G().draw.scaleY = y;
    UpdateMatrix();
}

void GetScale(float& x, float& y)
{
    x = G().draw.scaleX;
    y = G().draw.scaleY;
}

void SetRotation(float degrees)
{
    G().draw.rotation = degrees;
    UpdateMatrix();
}

float GetRotation()
{
    return G().draw.rotation;
}

void SetOrigin(float x, float y)
{
    G().draw.originX = x;
    G().draw.originY = y;
}

void GetOrigin(float& x, float& y)
{
    x = G().draw.originX;
    y = G().draw.originY;
}

void SetHandle(float x, float y)
{
    G().draw.handleX = x;
    G().draw.handleY = y;
}

void GetHandle(float& x, float& y)
{
    x = G().draw.handleX;
    y = G().draw.handleY;
}

void SetViewport(int x, int y, int width, int height)
{
    DrawState& d = G().draw;
    d.viewportX = x;
    d.viewportY = y;
    d.viewportWidth = width;
    d.viewportHeight = height;
}

void SetDrawLimit(int x, int y, int width, int height)
{
    DrawState& d = G().draw;
    d.limitX = x;
    d.limitY = y;
    // Sizes are clamped at 0, so the -1 of ClearDrawLimit always stays distinct from any limit set
    // here.
    d.limitWidth = std::max(width, 0);
    d.limitHeight = std::max(height, 0);
}

void ClearDrawLimit()
{
    G().draw.limitWidth = G().draw.limitHeight = -1;
}

void GetViewport(int& x, int& y, int& width, int& height)
{
    const DrawState& d = G().draw;
    x = d.viewportX;
    y = d.viewportY;
    width = d.viewportWidth;
    height = d.viewportHeight;
}

void SetBlend(BlendMode mode)
{
    G().draw.blend = mode;
}
BlendMode GetBlend()
{
    return G().draw.blend;
}

void SetClsColor(int r, int g, int b)
{
    DrawState& d = G().draw;
    d.clsR = r;
    d.clsG = g;
    d.clsB = b;
}

void SetImageFont(const ImageFontPtr& font)
{
    G().font = font;
}
ImageFontPtr GetImageFont()
{
    return G().font;
}

void Cls()
{
    // Clearing is clipped away along with drawing when the viewport misses the screen.
    if (GraphicsBackend* b = Target()) b->Cls(G().draw);
}

void DrawImage(const Image& image, float x, float y, int frame)
{
    // A frame outside the image's frames draws nothing.
    if (frame < 0 || frame >= image.Frames()) return;
    if (GraphicsBackend* b = Target())
        b->DrawImage(G().draw, image, frame, x, y, static_cast<float>(image.Width()),
                     static_cast<float>(image.Height()), false);
}

void DrawImageRect(const Image& image, float x, float y, float width, float height, int frame)
{
    if (frame < 0 || frame >= image.Frames()) return;
    if (GraphicsBackend* b = Target())
        b->DrawImage(G().draw, image, frame, x, y, width, height, true);
}

void DrawRect(float x, float y, float width, float height)
{
    if (GraphicsBackend* b = Target()) b->DrawRect(G().draw, x, y, width, height);
}

void DrawLine(float x1, float y1, float x2, float y2)
{
    if (GraphicsBackend* b = Target()) b->DrawLine(G().draw, x1, y1, x2, y2);
}

void DrawPoly(const std::vector<float>& xy)
{
    // Fewer than six numbers cannot hold three x,y points.
    if (xy.size() < 6) return;
    if (GraphicsBackend* b = Target()) b->DrawPoly(G().draw, xy);
}

void DrawText(const std::string& text, float x, float y)
{
    if (text.empty()) return;
    if (GraphicsBackend* b = Target()) b->DrawText(G().draw, CurrentFont(), text, x, y);
}

int TextWidth(const std::string& text)
{
    return CurrentFont().TextWidth(text);
}

// Every text gives the same answer: one line's height for the current font.
int TextHeight(const std::string&)
{
    return CurrentFont().Height();
}

void Flip(int sync)
{
    // With the display gone, neither the flip nor PollSystem runs.
    if (G().display && detail::DisplayGone()) return;
    detail::InWindowSystem held;
    if (GraphicsBackend* b = Active()) b->Flip(sync);
    // The system is also polled while recording, once the recorder has noted the flip.
    PollSystem();
}

PixmapPtr GrabPixmap(int x, int y, int width, int height)
{
    GraphicsBackend* b = Active();
    if (!b || width <= 0 || height <= 0) return nullptr;
    return b->Grab(x, y, width, height);
}

int64_t DrawingCacheBytes()
{
    return detail::SdlCacheBytes();
}

void StartRecording(int width, int height)
{
    GraphicsState& g = G();
    if (width <= 0 || height <= 0) {
        // A size that is zero or negative takes the open display's size, or 800x600 without one.
        width = g.display ? g.display->Width() : 800;
        height = g.display ? g.display->Height() : 600;
    }
    // The viewport is saved only on the first start, so starting again while recording keeps the
    // viewport from before recording. The new recorder drops any records not yet taken.
    if (!g.recorder)
        GetViewport(g.savedViewport[0], g.savedViewport[1], g.savedViewport[2], g.savedViewport[3]);
    g.recorder = std::make_unique<RecordingBackend>(width, height);
    SetViewport(0, 0, width, height);
}

std::vector<DrawRecord> StopRecording()
{
    GraphicsState& g = G();
    if (!g.recorder) return {};
    std::vector<DrawRecord> records = g.recorder->Take();
    g.recorder.reset();
    // The viewport in force before recording comes back, whatever was set during it.
    SetViewport(g.savedViewport[0], g.savedViewport[1], g.savedViewport[2], g.savedViewport[3]);
    return records;
}

std::vector<DrawRecord> TakeRecords()
{
    // Recording goes on; only the records so far are handed over.
    if (!G().recorder) return {};
    return G().recorder->Take();
}

bool Recording()
{
    return G().recorder != nullptr;
}

namespace detail {

StatePiece GraphicsStatePiece()
{
    return {"graphics",
            [] {
                // The display is closed before the state is replaced, so a reset goes through
                // CloseGraphics, including its check for a lost display.
                CloseGraphics();
                G() = GraphicsState();
            },
            [] { return G() == GraphicsState(); }};
}

}  // namespace detail

}  // namespace platform
