// The drawing layer on SDL2's renderer.
//
// With an accelerated renderer every frame draws into a render-target texture
// that persists, and Flip presents a copy of it, so the back buffer keeps its
// pixels and can be read back after the flip. Image frames get their textures
// lazily on first draw and re-upload only after Unlock; textures of a closed
// renderer are never touched again (each carries the generation of the
// renderer that made it).
//
// Where SDL would draw with its software renderer, the back buffer is a
// surface of our own: SDL's software renderer draws into it whatever is
// rotated, mirrored, a polygon, a line or text, and the common axis-aligned
// images and rectangles are drawn into it directly (SdlDirectPath) with the same
// arithmetic, without SDL's temporary surfaces and texture copies. Flip
// uploads it to the window once per frame. Triangles and lines too large for
// the software renderer's 32-bit sums reach it in pieces (SdlGeometry).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/FontInternal.h"
#include "platform/GraphicsBackend.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/RenderPath.h"
#include "platform/SdlDirectPath.h"
#include "platform/SdlGeometry.h"
#include "platform/SdlPaint.h"
#include "platform/SoftBlit.h"
#include "platform/SystemInternal.h"

namespace platform::detail {
namespace {

uint64_t liveGeneration = 0;  // of the renderer now open; 0 while none is
uint64_t lastGeneration = 0;
SDL_Window* currentWindow = nullptr;
intptr_t currentWindowSerial = 0;
intptr_t lastWindowSerial = 0;
int currentWidth = 0, currentHeight = 0;
class SdlBackend;
SdlBackend* liveBackend = nullptr;
bool softwareFastPaths = true;
// Bytes held by textures of the open renderer.
int64_t textureBytes = 0;

// The textures of one image frame; owned by the frame. Mask blending uses a
// copy whose alpha is cut to 0 or 255; shade blending a copy multiplied by its
// alpha, so SDL's multiplying blend leaves transparent pixels alone. The
// direct path keeps those copies as pixels, with the scaled copies it draws.
struct FrameTexture {
    SDL_Texture* textures[kVariants] = {nullptr, nullptr, nullptr};
    bool stale[kVariants] = {false, true, true};
    DirectCopies direct;
    uint64_t generation = 0;
    int width = 0, height = 0;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;

    ~FrameTexture()
    {
        if (generation != liveGeneration) return;
        for (SDL_Texture*& t : textures) Drop(t);
    }

    // Destroys a texture of the open renderer.
    static void Drop(SDL_Texture*& t)
    {
        if (!t) return;
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        textureBytes -= int64_t{4} * w * h;
        SDL_DestroyTexture(t);
        t = nullptr;
    }
};

class SdlBackend final : public GraphicsBackend {
public:
    ~SdlBackend() override
    {
        // The watchdog looks at the connection SDL is about to close.
        StopWatchingDisplay();
        // Textures of this renderer die with it; frames holding them must not free them again.
        liveGeneration = 0;
        textureBytes = 0;
        if (target_) SDL_DestroyTexture(target_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (fitted_) SDL_FreeSurface(fitted_);
        currentWindow = nullptr;
        currentWindowSerial = 0;
        currentWidth = currentHeight = 0;
        if (liveBackend == this) liveBackend = nullptr;
        if (window_) SDL_DestroyWindow(window_);
        if (sdlStarted_) StopSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool Open(int w, int h, int depth, const std::string& driver, const std::string& title,
              std::string& error)
    {
        width_ = w;
        height_ = h;
        sdlStarted_ = StartSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (!sdlStarted_) {
            error = std::string("the video system cannot start: ") + SDL_GetError();
            return false;
        }
        Uint32 flags = depth != 0 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, flags);
        if (!window_) {
            error = std::string("the window cannot be opened: ") + SDL_GetError();
            return false;
        }
        renderer_ = ChooseRenderer(driver);
        if (!renderer_) {
            // We draw in software into a surface of our own (SDL's software
            // renderer too) and Flip copies it to the window's surface, where
            // the window has one (some dummy drivers have none to present
            // on). SDL would otherwise put that surface on a texture of an
            // OpenGL renderer, which may itself draw in software.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            SDL_Surface* shown = SDL_GetWindowSurface(window_);
            canPresent_ = shown != nullptr;
            // Each frame is copied whole into the window's surface: its pages
            // are made present now, together, not by a fault each at the first flip.
            if (shown && shown->pixels)
                PrepareForWriting(shown->pixels, static_cast<size_t>(shown->pitch) * shown->h);
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (surface_) {
                SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
                renderer_ = SDL_CreateSoftwareRenderer(surface_);
            }
        }
        if (!renderer_) {
            error = std::string("no renderer can be created: ") + SDL_GetError();
            return false;
        }
        if (!surface_) {
            target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, w, h);
            if (!target_ || SDL_SetRenderTarget(renderer_, target_) != 0) {
                error = std::string("the back buffer cannot be created: ") + SDL_GetError();
                return false;
            }
            SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
            targetBound_ = true;
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) rendererName_ = info.name;
        generation_ = ++lastGeneration;
        liveGeneration = generation_;
        currentWindow = window_;
        currentWindowSerial = ++lastWindowSerial;
        currentWidth = w;
        currentHeight = h;
        liveBackend = this;
        WatchDisplay(window_);
        return true;
    }

    const std::string& Name() const { return rendererName_; }

    void ReleaseTarget()
    {
        if (!targetBound_) return;
        SDL_SetRenderTarget(renderer_, nullptr);
        targetBound_ = false;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    void Cls(const DrawState& s) override
    {
        if (Direct()) {
            FillRect(Pixels(), ClipOf(s), BlitOp::Copy, Clamp255(s.clsR), Clamp255(s.clsG),
                     Clamp255(s.clsB), 255);
            return;
        }
        Prepare(s);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, Clamp255(s.clsR), Clamp255(s.clsG), Clamp255(s.clsB),
                               255);
        SDL_FRect all{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
        SDL_RenderFillRectF(renderer_, &all);
    }

    void DrawImage(const DrawState& s, const Image& image, int frame, float x, float y, float w,
                   float h, bool) override
    {
        bool mask = s.blend == BlendMode::Mask;
        if (mask && s.alpha < 0.5f) return;
        Image::Frame& f = *image.FrameAt(frame);
        bool filtered = (image.Flags() & (FILTEREDIMAGE | MIPMAPPEDIMAGE)) != 0;
        float x0 = -image.HandleX(), y0 = -image.HandleY();
        if (Direct() && s.m01 == 0 && s.m10 == 0 &&
            DirectImage(s, f, filtered, x0, y0, x0 + w, y0 + h, x, y))
            return;
        SDL_Texture* tex = TextureFor(f, filtered, s.blend);
        if (!tex) return;
        Prepare(s);
        Colour c = ImageColour(s);
        SetTextureState(tex, s.blend, c);
        QuadOrCopy(s, tex, nullptr, x0, y0, x0 + w, y0 + h, x, y, c);
    }

    void DrawRect(const DrawState& s, float x, float y, float w, float h) override
    {
        Colour c;
        float x0 = -s.handleX, y0 = -s.handleY, x1 = x0 + w, y1 = y0 + h;
        if (Direct() && s.m01 == 0 && s.m10 == 0) {
            BlitOp op = BlitOp::Copy;
            if (!SolidPaint(s, c, op)) return;
            SDL_FRect r = AxisRect(s, x0, y0, x1, y1, x, y, nullptr);
            FillDirect(Pixels(), ClipOf(s), r.x, r.y, r.w, r.h, op, c.r, c.g, c.b, c.a);
            return;
        }
        if (!SolidColour(s, c)) return;
        Prepare(s);
        if (s.m01 == 0 && s.m10 == 0) {
            SDL_FRect r = AxisRect(s, x0, y0, x1, y1, x, y, nullptr);
            if (r.w > 0 && r.h > 0) SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        verts_.clear();
        AddQuad(s, x0, y0, x1, y1, x, y, c, 0, 0, 0, 0);
        FillTriangles(s);
    }

    void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) override
    {
        Colour c;
        if (!SolidColour(s, c)) return;
        Prepare(s);
        float ax, ay, bx, by;
        s.Apply(-s.handleX, -s.handleY, x1, y1, ax, ay);
        s.Apply(x2 - x1 - s.handleX, y2 - y1 - s.handleY, x1, y1, bx, by);
        if (surface_ && !CutLine(ax, ay, bx, by, width_, height_)) return;
        ax = Snap(ax);
        ay = Snap(ay);
        bx = Snap(bx);
        by = Snap(by);
        // SDL draws both end points, so the last pixel is included; a line
        // whose ends meet is its one pixel (SDL's software renderer blends
        // nothing for it).
        if (ax == bx && ay == by)
            SDL_RenderDrawPointF(renderer_, ax, ay);
        else
            SDL_RenderDrawLineF(renderer_, ax, ay, bx, by);
    }
    void DrawPoly(const DrawState& s, const std::vector<float>& xy) override
    {
        Colour c;
        if (!SolidColour(s, c)) return;
        Prepare(s);
        size_t n = xy.size() / 2;
        verts_.clear();
        // A fan over the points: convex polygons, and single triangles, fill exactly.
        auto vertex = [&](size_t i) {
            SDL_Vertex v{};
            s.Apply(xy[2 * i] - s.handleX, xy[2 * i + 1] - s.handleY, 0, 0, v.position.x,
                    v.position.y);
            v.color = SDL_Color{c.r, c.g, c.b, c.a};
            return v;
        };
        for (size_t i = 1; i + 1 < n; ++i) {
            verts_.push_back(vertex(0));
            verts_.push_back(vertex(i));
            verts_.push_back(vertex(i + 1));
        }
        FillTriangles(s);
    }

    void DrawText(const DrawState& s, const ImageFont& font, std::string_view text, float x,
                  float y) override
    {
        bool mask = s.blend == BlendMode::Mask;
        if (mask && s.alpha < 0.5f) return;
        ImageFont::Impl& impl = *font.impl();
        // Glyphs new to the font are rasterised before any page is uploaded.
        for (size_t k = 0; k < text.size();) impl.Get(NextCodePoint(text, k));
        Prepare(s);
        Colour c = ImageColour(s);
        bool axisAligned = s.m01 == 0 && s.m10 == 0;
        int pen = 0;
        // Glyphs of the text are gathered per atlas page and drawn in one go.
        int page = -1;
        SDL_Texture* tex = nullptr;
        verts_.clear();
        auto flush = [&] {
            if (tex && !verts_.empty())
                SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(verts_.size()),
                                   nullptr, 0);
            verts_.clear();
        };
        size_t i = 0;
        while (i < text.size()) {
            const Glyph& g = impl.Get(NextCodePoint(text, i));
            if (g.page >= 0) {
                if (g.page != page) {
                    flush();
                    page = g.page;
                    const ImagePtr& img = impl.pages[static_cast<size_t>(page)];
                    tex = TextureFor(*img->FrameAt(0), true, s.blend);
                    if (tex) SetTextureState(tex, s.blend, c);
                }
                if (tex) {
                    float lx = static_cast<float>(pen + g.offsetX) - s.handleX;
                    float ly = static_cast<float>(g.offsetY) - s.handleY;
                    const SDL_Rect src{g.x, g.y, g.width, g.height};
                    const float rx = lx + static_cast<float>(g.width),
                                ry = ly + static_cast<float>(g.height);
                    if (axisAligned)
                        QuadOrCopy(s, tex, &src, lx, ly, rx, ry, x, y, c);
                    else
                        AddTexturedQuad(s, tex, src, lx, ly, rx, ry, x, y, c);
                }
            }
            pen += g.advance;
        }
        flush();
    }

    void Flip(int sync) override
    {
        if (!canPresent_) return;
        if (surface_) {
            Present();
            return;
        }
        if (sync >= 0 && sync != vsync_) {
            SDL_RenderSetVSync(renderer_, sync > 0 ? 1 : 0);
            vsync_ = sync;
        }
        ReleaseTarget();
        SDL_RenderSetClipRect(renderer_, nullptr);
        // Full screen on a desktop of another size: the picture scaled to fit,
        // centred. (SDL's own logical size would also rescale finger events,
        // wrongly while a render target is set; the layer maps them itself.)
        int ow = width_, oh = height_;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        if (ow == width_ && oh == height_) {
            SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
        } else {
            SDL_FRect dst = Fitted(ow, oh);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
            SDL_RenderCopyF(renderer_, target_, nullptr, &dst);
        }
        SDL_RenderPresent(renderer_);
    }

    PixmapPtr Grab(int x, int y, int w, int h) override
    {
        BindTarget();
        auto out = Pixmap::Create(w, h);
        if (!out) return nullptr;
        // The far edge may lie past the integer range.
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = static_cast<int>(std::min(int64_t{x} + w, int64_t{width_}));
        const int y1 = static_cast<int>(std::min(int64_t{y} + h, int64_t{height_}));
        if (x1 <= x0 || y1 <= y0) return out;
        if (surface_) {
            const PixelTarget back = Pixels();
            for (int yy = y0; yy < y1; ++yy) {
                const uint32_t* from = back.pixels + static_cast<ptrdiff_t>(yy) * back.pitch;
                uint32_t* row = out->Row(yy - y);
                for (int xx = x0; xx < x1; ++xx) row[xx - x] = from[xx] | 0xFF000000u;
            }
            return out;
        }
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        uint32_t* dst = out->Row(y0 - y) + (x0 - x);
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, dst, w * 4) != 0) {
            LogWarning(std::string("The back buffer cannot be read: ") + SDL_GetError());
            return out;
        }
        for (int yy = y0; yy < y1; ++yy) {
            uint32_t* row = out->Row(yy - y);
            for (int xx = x0; xx < x1; ++xx) row[xx - x] |= 0xFF000000u;
        }
        return out;
    }

private:
    // The accelerated renderer the driver name asks for, or any other, when
    // it draws on a graphics processor or the environment asks for it; none
    // where our software path draws. The choice and its reason are logged.
    SDL_Renderer* ChooseRenderer(const std::string& driver)
    {
        const char* forcedValue = SDL_getenv(kRenderPathVariable);
        RenderPath forced = RenderPath::Accelerated;
        const bool isForced = ForcedRenderPath(forcedValue, forced);
        SDL_Renderer* r = nullptr;
        OfferedRenderer offered;
        // Forced, the accelerated renderer is made whatever devices there are.
        if (!isForced) offered.deviceFound = GraphicsDeviceIn("/dev");
        if (!(isForced && forced == RenderPath::Software) && offered.deviceFound) {
            const Uint32 accelerated = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
            int want = -1;
            if (driver == "ogl") want = RenderDriverIndex("opengl");
            r = SDL_CreateRenderer(window_, want, accelerated);
            if (!r && want >= 0) r = SDL_CreateRenderer(window_, -1, accelerated);
            SDL_RendererInfo info;
            if (r && SDL_GetRendererInfo(r, &info) == 0) {
                offered.exists = true;
                offered.name = info.name;
                offered.softwareFlag = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
                offered.glRenderer = OpenGlRendererName(info);
            }
        }
        const RenderChoice choice = ChooseRenderPath(offered, forcedValue);
        // Once a process, unless the choice changes (tests open many displays).
        static std::string logged;
        if (choice.reason != logged) Log(LogLevel::Info, "renderer: " + choice.reason);
        logged = choice.reason;
        if (r && choice.path == RenderPath::Software) {
            SDL_DestroyRenderer(r);
            r = nullptr;
        }
        return r;
    }

    // OpenGL's renderer string while the renderer's context is current;
    // empty for other renderers.
    static std::string OpenGlRendererName(const SDL_RendererInfo& info)
    {
        if (SDL_strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return {};
        using GetString = const unsigned char* (*)(unsigned int);
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned int kGlRenderer = 0x1F01;
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        return name ? reinterpret_cast<const char*>(name) : "";
    }

    // The picture scaled to fit an output of ow x oh, centred.
    SDL_FRect Fitted(int ow, int oh) const
    {
        float scale = std::min(static_cast<float>(ow) / static_cast<float>(width_),
                               static_cast<float>(oh) / static_cast<float>(height_));
        return SDL_FRect{(static_cast<float>(ow) - static_cast<float>(width_) * scale) * 0.5f,
                         (static_cast<float>(oh) - static_cast<float>(height_) * scale) * 0.5f,
                         static_cast<float>(width_) * scale, static_cast<float>(height_) * scale};
    }

    // Copies the software back buffer to the window's surface, smoothly
    // scaled to fit when the window (full screen) has another size.
    void Present()
    {
        SDL_Surface* out = SDL_GetWindowSurface(window_);
        if (!out) return;
        SDL_RenderFlush(renderer_);
        const Uint32 format = out->format->format;
        if (out->w == width_ && out->h == height_ &&
            (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888)) {
            if (SDL_LockSurface(out) != 0) return;
            for (int y = 0; y < height_; ++y)
                std::memcpy(
                    static_cast<Uint8*>(out->pixels) + static_cast<ptrdiff_t>(y) * out->pitch,
                    static_cast<const Uint8*>(surface_->pixels) +
                        static_cast<ptrdiff_t>(y) * surface_->pitch,
                    static_cast<size_t>(width_) * 4);
            SDL_UnlockSurface(out);
        } else if (out->w == width_ && out->h == height_) {
            SDL_BlitSurface(surface_, nullptr, out, nullptr);
        } else {
            SDL_FRect at = Fitted(out->w, out->h);
            SDL_Rect to{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.w),
                        static_cast<int>(at.h)};
            SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
            if (to.w > 0 && to.h > 0) {
                if (!fitted_ || fitted_->w != to.w || fitted_->h != to.h) {
                    if (fitted_) SDL_FreeSurface(fitted_);
                    fitted_ =
                        SDL_CreateRGBSurfaceWithFormat(0, to.w, to.h, 32, SDL_PIXELFORMAT_ARGB8888);
                    if (fitted_) SDL_SetSurfaceBlendMode(fitted_, SDL_BLENDMODE_NONE);
                }
                if (fitted_ && SDL_SoftStretchLinear(surface_, nullptr, fitted_, nullptr) == 0)
                    SDL_BlitSurface(fitted_, nullptr, out, &to);
            }
        }
        SDL_UpdateWindowSurface(window_);
    }

    static int RenderDriverIndex(const char* name)
    {
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, name) == 0)
                return i;
        }
        return -1;
    }

    // SDL's event watch rescales finger events by the current render target's
    // size (a software-renderer fault), so the back buffer is bound only while
    // drawing and released while events are pumped. (The software back
    // buffer is no render target.)
    void BindTarget()
    {
        if (targetBound_ || !target_) return;
        SDL_SetRenderTarget(renderer_, target_);
        targetBound_ = true;
        clipValid_ = false;  // the target starts without a clip rectangle
    }

    void Prepare(const DrawState& s)
    {
        BindTarget();
        if (clipValid_ && viewport_.x == s.viewportX && viewport_.y == s.viewportY &&
            viewport_.w == s.viewportWidth && viewport_.h == s.viewportHeight)
            return;
        viewport_ = SDL_Rect{s.viewportX, s.viewportY, s.viewportWidth, s.viewportHeight};
        clipValid_ = true;
        // SDL gets the viewport cut to the screen, whose sums stay in range.
        const PixelRect clip = ClipOf(s);
        const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
        if (r.x == 0 && r.y == 0 && r.w == width_ && r.h == height_)
            SDL_RenderSetClipRect(renderer_, nullptr);
        else
            SDL_RenderSetClipRect(renderer_, &r);
    }

    // Drawing goes straight into the software back buffer.
    bool Direct() const { return surface_ && softwareFastPaths; }

    // The software back buffer, with what SDL has queued drawn into it.
    PixelTarget Pixels()
    {
        SDL_RenderFlush(renderer_);
        return PixelTarget{static_cast<uint32_t*>(surface_->pixels), width_, height_,
                           surface_->pitch / 4};
    }

    // The rectangle SDL clips to: the viewport on the screen.
    PixelRect ClipOf(const DrawState& s) const
    {
        return Intersect(PixelRect{s.viewportX, s.viewportY, s.viewportWidth, s.viewportHeight},
                         PixelRect{0, 0, width_, height_});
    }

    // Draws an axis-aligned, unmirrored image frame straight into the back
    // buffer, with the pixels SDL's software renderer would give; false
    // leaves it to SDL.
    bool DirectImage(const DrawState& s, Image::Frame& f, bool filtered, float x0, float y0,
                     float x1, float y1, float x, float y)
    {
        if (!f.pixmap) return true;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_FRect d = AxisRect(s, x0, y0, x1, y1, x, y, &flip);
        if (flip != SDL_FLIP_NONE) return false;
        if (d.w <= 0 || d.h <= 0) return true;
        PixelRect dst;
        if (!ToPixels(d.x, d.y, d.w, d.h, dst)) return false;
        const PixelRect clip = ClipOf(s);
        PixelRect limit{0, 0, width_, height_};
        if (s.limitWidth >= 0)
            limit = Intersect(limit, PixelRect{s.limitX, s.limitY, s.limitWidth, s.limitHeight});
        // Nothing to write: off the clip rectangle or outside the limit.
        const PixelRect written = Intersect(Intersect(dst, clip), limit);
        if (written.w <= 0 || written.h <= 0) return true;
        // The pixels drawn: those shown while the frame is locked, whose size
        // may differ from the frame's own by then.
        const Pixmap& pm = f.shown ? *f.shown : *f.pixmap;
        const int w = pm.Width(), h = pm.Height();
        if (w >= 65536 || h >= 65536 || dst.w >= 65536 || dst.h >= 65536) return false;

        FrameTexture& ft = *StateFor(f);
        if (!f.shown) f.drawn = true;
        const Colour c = ImageColour(s);
        BlitPaint paint;
        paint.op = ImageOp(s.blend);
        paint.r = c.r;
        paint.g = c.g;
        paint.b = c.b;
        paint.a = c.a;
        return DrawImageDirect(Pixels(), clip, limit, pm, ft.direct, VariantFor(s.blend), filtered,
                               dst, paint, scratch_);
    }

    // The untextured triangles in verts_, one call each: SDL's software
    // renderer takes two triangles that form an upright rectangle for a
    // rectangle and fills it alpha-blended whatever the blend mode.
    void FillTriangles(const DrawState& s)
    {
        for (size_t i = 0; i + 2 < verts_.size(); i += 3) {
            const SDL_Vertex* v = verts_.data() + i;
            const GeoPoint t[3] = {Point(v[0]), Point(v[1]), Point(v[2])};
            if (!surface_ || Fits(t, 0, 0))
                SDL_RenderGeometry(renderer_, nullptr, v, 3, nullptr, 0);
            else
                Piece(nullptr, 0, 0, v[0].color, ClipOf(s), t);
        }
    }

    static GeoPoint Point(const SDL_Vertex& v)
    {
        return GeoPoint{v.position.x, v.position.y, v.tex_coord.x, v.tex_coord.y};
    }

    bool Fits(const GeoPoint t[3], int texW, int texH) const
    {
        return FitsSoftwareRenderer(t, texW, texH, width_, height_);
    }

    // Draws a triangle in pieces SDL's software renderer works out without
    // overflow; pieces outside the clip rectangle are dropped.
    void Piece(SDL_Texture* tex, int texW, int texH, SDL_Color colour, const PixelRect& clip,
               const GeoPoint t[3])
    {
        SplitTriangle(t, texW, texH, width_, height_, clip, [&](const GeoPoint(&piece)[3]) {
            SDL_Vertex out[3];
            for (int k = 0; k < 3; ++k) {
                out[k].position =
                    SDL_FPoint{static_cast<float>(piece[k].x), static_cast<float>(piece[k].y)};
                out[k].color = colour;
                // SDL refuses coordinates a rounding step outside 0..1.
                out[k].tex_coord = SDL_FPoint{static_cast<float>(std::clamp(piece[k].u, 0.0, 1.0)),
                                              static_cast<float>(std::clamp(piece[k].v, 0.0, 1.0))};
            }
            // One call per piece, so that SDL does not take two for a rectangle.
            SDL_RenderGeometry(renderer_, tex, out, 3, nullptr, 0);
        });
    }

    // A textured quad too large for the software renderer, drawn as cells of
    // whole texels: every corner is a texel corner, so SDL samples what one
    // piece would. (SDL draws a triangle's texels up to one less than its
    // largest coordinate; cells inside the picture are handed one more, so
    // that only the last cell loses its far texel, as the whole quad does.)
    // q holds the screen corners of texels (a0, b0), (a1, b0), (a1, b1), (a0, b1).
    void DrawCells(const DrawState& s, SDL_Texture* tex, int texW, int texH, SDL_Color colour,
                   const SDL_Vertex q[4], const SDL_Rect& texels)
    {
        const int a0 = texels.x, b0 = texels.y, a1 = texels.x + texels.w, b1 = texels.y + texels.h;
        if (texels.w <= 0 || texels.h <= 0 || texW <= 0 || texH <= 0) return;
        // Screen steps of one texel along the picture's rows and columns.
        const double ux = (q[1].position.x - q[0].position.x) / texels.w,
                     uy = (q[1].position.y - q[0].position.y) / texels.w;
        const double vx = (q[3].position.x - q[0].position.x) / texels.h,
                     vy = (q[3].position.y - q[0].position.y) / texels.h;
        const double det = ux * vy - uy * vx;
        if (!(std::isfinite(det) && det != 0)) return;
        // Cells small enough for SDL's sums, and to lie within the margin
        // wherever they meet the screen (down to single texels).
        const double lenU = std::hypot(ux, uy), lenV = std::hypot(vx, vy);
        const double texel = std::max(a1, b1) + 1.0;
        auto fits = [&](int nx, int ny) {
            const double extent = nx * lenU + ny * lenV + 2;
            return extent <= kGeometryMargin && texel * 4 * extent * extent < kGeometryProduct;
        };
        int nx = texels.w, ny = texels.h;
        while (!fits(nx, ny) && (nx > 1 || ny > 1)) {
            if (nx > 1 && (nx * lenU >= ny * lenV || ny == 1))
                nx = (nx + 1) / 2;
            else
                ny = (ny + 1) / 2;
        }
        // Only the texels under the clip rectangle.
        const PixelRect clip = ClipOf(s);
        double tx0 = a1, tx1 = a0, ty0 = b1, ty1 = b0;
        for (int corner = 0; corner < 4; ++corner) {
            const double px = (corner & 1 ? clip.x + clip.w + 2 : clip.x - 2) - q[0].position.x;
            const double py = (corner & 2 ? clip.y + clip.h + 2 : clip.y - 2) - q[0].position.y;
            const double tu = a0 + (px * vy - py * vx) / det, tv = b0 + (py * ux - px * uy) / det;
            tx0 = std::min(tx0, tu);
            tx1 = std::max(tx1, tu);
            ty0 = std::min(ty0, tv);
            ty1 = std::max(ty1, tv);
        }
        tx0 = std::max(tx0, double(a0));
        ty0 = std::max(ty0, double(b0));
        tx1 = std::min(tx1, double(a1));
        ty1 = std::min(ty1, double(b1));
        if (!(tx0 < tx1 && ty0 < ty1)) return;
        const int firstX = a0 + static_cast<int>((tx0 - a0) / nx) * nx;
        const int firstY = b0 + static_cast<int>((ty0 - b0) / ny) * ny;
        auto at = [&](int tu, int tv, int su, int sv) {
            const double du = tu - a0, dv = tv - b0;
            // Texel k as SDL reads it back: (int)(u * texW) == k.
            auto uv = [](int k, int size) { return k >= size ? 1.0 : (k + 0.5) / size; };
            return GeoPoint{q[0].position.x + du * ux + dv * vx,
                            q[0].position.y + du * uy + dv * vy, uv(su, texW), uv(sv, texH)};
        };
        for (int cy = firstY; cy < ty1; cy += ny) {
            const int cy1 = std::min(cy + ny, b1);
            const int sy1 = cy1 < b1 ? cy1 + 1 : cy1;
            for (int cx = firstX; cx < tx1; cx += nx) {
                const int cx1 = std::min(cx + nx, a1);
                const int sx1 = cx1 < a1 ? cx1 + 1 : cx1;
                GeoPoint c[4] = {at(cx, cy, cx, cy), at(cx1, cy, sx1, cy), at(cx1, cy1, sx1, sy1),
                                 at(cx, cy1, cx, sy1)};
                if (cx1 - cx == 1 && cy1 - cy == 1)
                    for (GeoPoint& p : c) {  // one texel: the same coordinates throughout
                        p.u = c[0].u;
                        p.v = c[0].v;
                    }
                const GeoPoint first[3] = {c[0], c[1], c[2]}, second[3] = {c[0], c[2], c[3]};
                Piece(tex, texW, texH, colour, clip, first);
                Piece(tex, texW, texH, colour, clip, second);
            }
        }
    }

    // Colour and blend mode for untextured drawing through SDL; false when nothing shows.
    bool SolidColour(const DrawState& s, Colour& c)
    {
        BlitOp op = BlitOp::Copy;
        if (!SolidPaint(s, c, op)) return false;
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        if (op == BlitOp::Blend) mode = SDL_BLENDMODE_BLEND;
        if (op == BlitOp::Add) mode = SDL_BLENDMODE_ADD;
        if (op == BlitOp::Mod) mode = SDL_BLENDMODE_MOD;
        SDL_SetRenderDrawBlendMode(renderer_, mode);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        return true;
    }

    void AddQuad(const DrawState& s, float x0, float y0, float x1, float y1, float x, float y,
                 Colour c, float u0, float v0, float u1, float v1)
    {
        SDL_Color col{c.r, c.g, c.b, c.a};
        SDL_Vertex q[4];
        s.Apply(x0, y0, x, y, q[0].position.x, q[0].position.y);
        s.Apply(x1, y0, x, y, q[1].position.x, q[1].position.y);
        s.Apply(x1, y1, x, y, q[2].position.x, q[2].position.y);
        s.Apply(x0, y1, x, y, q[3].position.x, q[3].position.y);
        q[0].tex_coord = SDL_FPoint{u0, v0};
        q[1].tex_coord = SDL_FPoint{u1, v0};
        q[2].tex_coord = SDL_FPoint{u1, v1};
        q[3].tex_coord = SDL_FPoint{u0, v1};
        for (SDL_Vertex& v : q) v.color = col;
        for (int k : {0, 1, 2, 0, 2, 3}) verts_.push_back(q[k]);
    }

    // A textured quad showing the texels of a rectangle of tex, added to
    // verts_; one too large for the software renderer is drawn at once in
    // cells, after what verts_ holds (of the same texture).
    void AddTexturedQuad(const DrawState& s, SDL_Texture* tex, const SDL_Rect& texels, float x0,
                         float y0, float x1, float y1, float x, float y, Colour c)
    {
        int texW = 1, texH = 1;
        SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        const float tw = static_cast<float>(texW), th = static_cast<float>(texH);
        const float u0 = static_cast<float>(texels.x) / tw, v0 = static_cast<float>(texels.y) / th;
        const float u1 = static_cast<float>(texels.x + texels.w) / tw,
                    v1 = static_cast<float>(texels.y + texels.h) / th;
        AddQuad(s, x0, y0, x1, y1, x, y, c, u0, v0, u1, v1);
        if (!surface_) return;
        const SDL_Vertex* q = verts_.data() + verts_.size() - 6;  // corners 0, 1, 2, 0, 2, 3
        const GeoPoint first[3] = {Point(q[0]), Point(q[1]), Point(q[2])};
        const GeoPoint second[3] = {Point(q[3]), Point(q[4]), Point(q[5])};
        if (Fits(first, texW, texH) && Fits(second, texW, texH)) return;
        const SDL_Vertex corners[4] = {q[0], q[1], q[2], q[5]};
        verts_.resize(verts_.size() - 6);
        if (!verts_.empty())
            SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(verts_.size()),
                               nullptr, 0);
        verts_.clear();
        DrawCells(s, tex, texW, texH, corners[0].color, corners, texels);
    }

    // An axis-aligned textured rectangle is a copy (SDL's fastest path, with
    // whole-pixel edges); a rotated one two triangles.
    void QuadOrCopy(const DrawState& s, SDL_Texture* tex, const SDL_Rect* src, float x0, float y0,
                    float x1, float y1, float x, float y, Colour c)
    {
        if (s.m01 == 0 && s.m10 == 0) {
            SDL_RendererFlip flip = SDL_FLIP_NONE;
            SDL_FRect dst = AxisRect(s, x0, y0, x1, y1, x, y, &flip);
            if (dst.w <= 0 || dst.h <= 0) return;
            if (flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, tex, src, &dst);
            else
                SDL_RenderCopyExF(renderer_, tex, src, &dst, 0, nullptr, flip);
            return;
        }
        int texW = 0, texH = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        verts_.clear();
        AddTexturedQuad(s, tex, src ? *src : SDL_Rect{0, 0, texW, texH}, x0, y0, x1, y1, x, y, c);
        if (!verts_.empty())
            SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(verts_.size()),
                               nullptr, 0);
        verts_.clear();
    }

    // The back end's state of a frame, made anew for a new renderer or size;
    // a change to the pixels (Unlock) marks everything made of them stale.
    FrameTexture* StateFor(Image::Frame& frame)
    {
        const Pixmap& pm = *frame.pixmap;
        auto* ft = static_cast<FrameTexture*>(frame.texture.get());
        if (!ft || ft->generation != generation_ || ft->width != pm.Width() ||
            ft->height != pm.Height()) {
            auto made = std::make_shared<FrameTexture>();
            made->generation = generation_;
            made->width = pm.Width();
            made->height = pm.Height();
            frame.texture = made;
            ft = made.get();
            frame.dirty = true;
        }
        if (frame.dirty) {
            for (bool& st : ft->stale) st = true;
            ft->direct.MarkStale();
            frame.dirty = false;
        }
        return ft;
    }

    // The frame's texture for a blend mode, made on first use and refreshed
    // after Unlock.
    SDL_Texture* TextureFor(Image::Frame& frame, bool filtered, BlendMode blend)
    {
        if (!frame.pixmap) return nullptr;
        FrameTexture* ft = StateFor(frame);
        if (surface_ && !frame.shown) frame.drawn = true;
        const Pixmap& pm = frame.shown ? *frame.shown : *frame.pixmap;
        Variant v = VariantFor(blend);
        SDL_Texture*& tex = ft->textures[v];
        SDL_ScaleMode mode = filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        // The pixels drawn may have changed size (shown while locked, then
        // the frame's own): the texture is made anew.
        if (tex) {
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            if (tw != pm.Width() || th != pm.Height()) FrameTexture::Drop(tex);
        }
        if (!tex) {
            tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    pm.Width(), pm.Height());
            if (!tex) {
                LogWarning(std::string("An image cannot be prepared for drawing: ") +
                           SDL_GetError());
                return nullptr;
            }
            textureBytes += int64_t{4} * pm.Width() * pm.Height();
            SDL_SetTextureScaleMode(tex, mode);
            ft->stale[v] = true;
        }
        if (ft->scaleMode != mode) {
            for (SDL_Texture* t : ft->textures)
                if (t) SDL_SetTextureScaleMode(t, mode);
            ft->scaleMode = mode;
        }
        if (ft->stale[v]) {
            const uint32_t* p = pm.Data();
            if (v == kPlain) {
                SDL_UpdateTexture(tex, nullptr, p, pm.Width() * 4);
            } else {
                size_t n = static_cast<size_t>(pm.Width()) * static_cast<size_t>(pm.Height());
                scratch_.resize(n);
                MakeVariant(v, p, n, scratch_.data());
                SDL_UpdateTexture(tex, nullptr, scratch_.data(), pm.Width() * 4);
            }
            ft->stale[v] = false;
        }
        return tex;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // draws: on the window, or into surface_
    SDL_Texture* target_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the software back buffer
    SDL_Surface* fitted_ = nullptr;   // it scaled to fit a full screen of another size
    bool sdlStarted_ = false;
    bool canPresent_ = true;
    int width_ = 0, height_ = 0;
    int vsync_ = -1;
    uint64_t generation_ = 0;
    std::string rendererName_;
    SDL_Rect viewport_{};  // the viewport the clip rectangle was set for
    bool clipValid_ = false;
    bool targetBound_ = false;
    std::vector<SDL_Vertex> verts_;
    std::vector<uint32_t> scratch_;
};

}  // namespace

std::unique_ptr<GraphicsBackend> OpenSdlBackend(int width, int height, int depth, int,
                                                const std::string& driver, const std::string& title,
                                                std::string& error)
{
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Open(width, height, depth, driver, title, error)) return nullptr;
    return backend;
}

std::string SdlRendererName(const GraphicsBackend& backend)
{
    return static_cast<const SdlBackend&>(backend).Name();
}

void SetSoftwarePath(SoftwarePath path)
{
    softwareFastPaths = path != SoftwarePath::Sdl;
    AllowAvx2(path == SoftwarePath::Widest);
}

int64_t SdlCacheBytes()
{
    return textureBytes + DirectCopyBytes();
}

void SetScaledCopyBudget(int64_t bytes)
{
    SetDirectScaledBudget(bytes);
}

SDL_Window* CurrentSdlWindow()
{
    return currentWindow;
}

void ReleaseRenderTarget()
{
    if (liveBackend) liveBackend->ReleaseTarget();
}

intptr_t CurrentWindowSerial()
{
    return currentWindowSerial;
}

void WindowToGraphics(float wx, float wy, float& gx, float& gy)
{
    gx = wx;
    gy = wy;
    if (!currentWindow || currentWidth <= 0 || currentHeight <= 0) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(currentWindow, &ww, &wh);
    if (ww == currentWidth && wh == currentHeight) return;
    // Full screen: the picture is scaled to fit and centred, as SDL's logical size does it.
    float scale = std::min(static_cast<float>(ww) / static_cast<float>(currentWidth),
                           static_cast<float>(wh) / static_cast<float>(currentHeight));
    if (!(scale > 0)) return;
    gx = (wx - (static_cast<float>(ww) - static_cast<float>(currentWidth) * scale) * 0.5f) / scale;
    gy = (wy - (static_cast<float>(wh) - static_cast<float>(currentHeight) * scale) * 0.5f) / scale;
}

}  // namespace platform::detail
