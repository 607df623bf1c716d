// The drawing layer on SDL2's renderer.
//
// Every frame draws into a render-target texture that persists, and Flip
// presents a copy of it, so the back buffer keeps its pixels and can be read
// back after the flip. Image frames get their textures lazily on first draw
// and re-upload only after Unlock; textures of a closed renderer are never
// touched again (each carries the generation of the renderer that made it).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/FontInternal.h"
#include "platform/GraphicsBackend.h"
#include "platform/Log.h"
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

// How the pixels of a frame are prepared for one blend mode.
enum Variant { kPlain = 0, kMasked = 1, kPremultiplied = 2, kVariants = 3 };

// The textures of one image frame; owned by the frame. Mask blending uses a
// copy whose alpha is cut to 0 or 255; shade blending a copy multiplied by its
// alpha, so SDL's multiplying blend leaves transparent pixels alone.
struct FrameTexture {
    SDL_Texture* textures[kVariants] = {nullptr, nullptr, nullptr};
    bool stale[kVariants] = {false, true, true};
    uint64_t generation = 0;
    int width = 0, height = 0;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;

    ~FrameTexture()
    {
        if (generation != liveGeneration) return;
        for (SDL_Texture* t : textures)
            if (t) SDL_DestroyTexture(t);
    }
};

Variant VariantFor(BlendMode blend)
{
    if (blend == BlendMode::Mask) return kMasked;
    if (blend == BlendMode::Shade) return kPremultiplied;
    return kPlain;
}

struct Colour {
    Uint8 r, g, b, a;
};

Uint8 Clamp255(int v)
{
    return static_cast<Uint8>(std::clamp(v, 0, 255));
}

Uint8 AlphaByte(float a)
{
    if (!(a > 0)) return 0;  // also NaN
    if (a >= 1) return 255;
    return static_cast<Uint8>(a * 255.0f + 0.5f);
}

float Snap(float v)
{
    return std::floor(v + 0.5f);
}

class SdlBackend final : public GraphicsBackend {
public:
    ~SdlBackend() override
    {
        // Textures of this renderer die with it; frames holding them must not free them again.
        liveGeneration = 0;
        if (target_) SDL_DestroyTexture(target_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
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
        renderer_ = CreateRenderer(driver);
        if (!renderer_) {
            // No window surface to present on (some dummy drivers): draw into memory.
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
            canPresent_ = false;
        }
        if (!renderer_) {
            error = std::string("no renderer can be created: ") + SDL_GetError();
            return false;
        }
        target_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target_ || SDL_SetRenderTarget(renderer_, target_) != 0) {
            error = std::string("the back buffer cannot be created: ") + SDL_GetError();
            return false;
        }
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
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
        SDL_Texture* tex =
            TextureFor(f, (image.Flags() & (FILTEREDIMAGE | MIPMAPPEDIMAGE)) != 0, s.blend);
        if (!tex) return;
        Prepare(s);
        Colour c = ImageColour(s);
        SetTextureState(tex, s.blend, c);
        float x0 = -image.HandleX(), y0 = -image.HandleY();
        QuadOrCopy(s, tex, nullptr, x0, y0, x0 + w, y0 + h, x, y, c, 0, 0, 1, 1);
    }

    void DrawRect(const DrawState& s, float x, float y, float w, float h) override
    {
        Colour c;
        if (!SolidColour(s, c)) return;
        Prepare(s);
        float x0 = -s.handleX, y0 = -s.handleY, x1 = x0 + w, y1 = y0 + h;
        if (s.m01 == 0 && s.m10 == 0) {
            SDL_FRect r = AxisRect(s, x0, y0, x1, y1, x, y, nullptr);
            if (r.w > 0 && r.h > 0) SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        verts_.clear();
        AddQuad(s, x0, y0, x1, y1, x, y, c, 0, 0, 0, 0);
        FillTriangles();
    }

    void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) override
    {
        Colour c;
        if (!SolidColour(s, c)) return;
        Prepare(s);
        float ax, ay, bx, by;
        s.Apply(-s.handleX, -s.handleY, x1, y1, ax, ay);
        s.Apply(x2 - x1 - s.handleX, y2 - y1 - s.handleY, x1, y1, bx, by);
        // SDL draws both end points, so the last pixel is included.
        SDL_RenderDrawLineF(renderer_, Snap(ax), Snap(ay), Snap(bx), Snap(by));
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
        FillTriangles();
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
                    float side = static_cast<float>(impl.pageSide);
                    float u0 = static_cast<float>(g.x) / side, v0 = static_cast<float>(g.y) / side;
                    float u1 = static_cast<float>(g.x + g.width) / side,
                          v1 = static_cast<float>(g.y + g.height) / side;
                    if (axisAligned) {
                        SDL_Rect src{g.x, g.y, g.width, g.height};
                        QuadOrCopy(s, tex, &src, lx, ly, lx + static_cast<float>(g.width),
                                   ly + static_cast<float>(g.height), x, y, c, u0, v0, u1, v1);
                    } else {
                        AddQuad(s, lx, ly, lx + static_cast<float>(g.width),
                                ly + static_cast<float>(g.height), x, y, c, u0, v0, u1, v1);
                    }
                }
            }
            pen += g.advance;
        }
        flush();
    }

    void Flip(int sync) override
    {
        if (!canPresent_) return;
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
            float scale = std::min(static_cast<float>(ow) / static_cast<float>(width_),
                                   static_cast<float>(oh) / static_cast<float>(height_));
            SDL_FRect dst{(static_cast<float>(ow) - static_cast<float>(width_) * scale) * 0.5f,
                          (static_cast<float>(oh) - static_cast<float>(height_) * scale) * 0.5f,
                          static_cast<float>(width_) * scale, static_cast<float>(height_) * scale};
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
        int x0 = std::max(x, 0), y0 = std::max(y, 0);
        int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
        if (x1 <= x0 || y1 <= y0) return out;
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
    SDL_Renderer* CreateRenderer(const std::string& driver)
    {
        const Uint32 accelerated = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        int want = -1;
        if (driver == "ogl") want = RenderDriverIndex("opengl");
        SDL_Renderer* r = SDL_CreateRenderer(window_, want, accelerated);
        if (!r && want >= 0) r = SDL_CreateRenderer(window_, -1, accelerated);
        if (!r) {
            int sw = RenderDriverIndex("software");
            r = SDL_CreateRenderer(window_, sw, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        }
        return r;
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
    // drawing and released while events are pumped.
    void BindTarget()
    {
        if (targetBound_) return;
        SDL_SetRenderTarget(renderer_, target_);
        targetBound_ = true;
        clipValid_ = false;  // the target starts without a clip rectangle
    }

    void Prepare(const DrawState& s)
    {
        BindTarget();
        if (clipValid_ && clip_.x == s.viewportX && clip_.y == s.viewportY &&
            clip_.w == s.viewportWidth && clip_.h == s.viewportHeight)
            return;
        clip_ = SDL_Rect{s.viewportX, s.viewportY, s.viewportWidth, s.viewportHeight};
        clipValid_ = true;
        if (clip_.x <= 0 && clip_.y <= 0 && clip_.x + clip_.w >= width_ &&
            clip_.y + clip_.h >= height_)
            SDL_RenderSetClipRect(renderer_, nullptr);
        else
            SDL_RenderSetClipRect(renderer_, &clip_);
    }

    // The untextured triangles in verts_, one call each: SDL's software
    // renderer takes two triangles that form an upright rectangle for a
    // rectangle and fills it alpha-blended whatever the blend mode.
    void FillTriangles()
    {
        for (size_t i = 0; i + 2 < verts_.size(); i += 3)
            SDL_RenderGeometry(renderer_, nullptr, verts_.data() + i, 3, nullptr, 0);
    }

    static Colour ImageColour(const DrawState& s)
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

    // Colour and blend mode for untextured drawing; false when nothing shows.
    bool SolidColour(const DrawState& s, Colour& c)
    {
        c = Colour{Clamp255(s.r), Clamp255(s.g), Clamp255(s.b), AlphaByte(s.alpha)};
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        switch (s.blend) {
            case BlendMode::Mask:
                if (s.alpha < 0.5f) return false;
                c.a = 255;
                mode = SDL_BLENDMODE_NONE;
                break;
            case BlendMode::Solid:
                c.a = 255;
                mode = SDL_BLENDMODE_NONE;
                break;
            case BlendMode::Alpha:
                mode = SDL_BLENDMODE_BLEND;
                break;
            case BlendMode::Light:
                mode = SDL_BLENDMODE_ADD;
                break;
            case BlendMode::Shade: {
                // Multiplies by the colour; a lower alpha moves the factor towards white.
                float a = std::clamp(s.alpha, 0.0f, 1.0f);
                auto towardsWhite = [a](Uint8 v) {
                    return static_cast<Uint8>(v * a + 255.0f * (1 - a) + 0.5f);
                };
                c = Colour{towardsWhite(c.r), towardsWhite(c.g), towardsWhite(c.b), 255};
                mode = SDL_BLENDMODE_MOD;
                break;
            }
        }
        SDL_SetRenderDrawBlendMode(renderer_, mode);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        return true;
    }

    static void SetTextureState(SDL_Texture* tex, BlendMode blend, Colour c)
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

    // The screen rectangle of an axis-aligned local rectangle, with whole-pixel
    // edges (so neighbouring tiles meet without gaps) and the mirroring a
    // negative scale asks for.
    static SDL_FRect AxisRect(const DrawState& s, float x0, float y0, float x1, float y1, float x,
                              float y, SDL_RendererFlip* flip)
    {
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
        float l = Snap(ax), t = Snap(ay);
        return SDL_FRect{l, t, Snap(bx) - l, Snap(by) - t};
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

    // An axis-aligned textured rectangle is a copy (SDL's fastest path, with
    // whole-pixel edges); a rotated one two triangles.
    void QuadOrCopy(const DrawState& s, SDL_Texture* tex, const SDL_Rect* src, float x0, float y0,
                    float x1, float y1, float x, float y, Colour c, float u0, float v0, float u1,
                    float v1)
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
        verts_.clear();
        AddQuad(s, x0, y0, x1, y1, x, y, c, u0, v0, u1, v1);
        SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(verts_.size()), nullptr,
                           0);
    }

    // The frame's texture for a blend mode, made on first use and refreshed
    // after Unlock.
    SDL_Texture* TextureFor(Image::Frame& frame, bool filtered, BlendMode blend)
    {
        if (!frame.pixmap) return nullptr;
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
            frame.dirty = false;
        }
        Variant v = VariantFor(blend);
        SDL_Texture*& tex = ft->textures[v];
        SDL_ScaleMode mode = filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (!tex) {
            tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    pm.Width(), pm.Height());
            if (!tex) {
                LogWarning(std::string("An image cannot be prepared for drawing: ") +
                           SDL_GetError());
                return nullptr;
            }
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
                for (size_t i = 0; i < n; ++i) {
                    uint32_t a = p[i] >> 24;
                    if (v == kMasked) {
                        // Mask blending draws a pixel fully or not at all.
                        scratch_[i] = a >= 128 ? (p[i] | 0xFF000000u) : 0u;
                    } else {
                        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                        scratch_[i] = (a << 24) | (mul((p[i] >> 16) & 255) << 16) |
                                      (mul((p[i] >> 8) & 255) << 8) | mul(p[i] & 255);
                    }
                }
                SDL_UpdateTexture(tex, nullptr, scratch_.data(), pm.Width() * 4);
            }
            ft->stale[v] = false;
        }
        return tex;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool sdlStarted_ = false;
    bool canPresent_ = true;
    int width_ = 0, height_ = 0;
    int vsync_ = -1;
    uint64_t generation_ = 0;
    std::string rendererName_;
    SDL_Rect clip_{};
    bool clipValid_ = false;
    bool targetBound_ = true;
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
