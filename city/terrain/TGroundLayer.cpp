#include "city/terrain/TGroundLayer.h"
#include "city/map/DrawFrame.h"

#include <cmath>

#include "city/config/TConfig.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/terrain/BColor.h"
#include "city/time/TWaiter.h"
#include "datautil/TDataFile.h"
#include "datautil/TFastRandom.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "platform/Random.h"

using platform::ImagePtr;

namespace {

// Bank frame by water on the north, east, south and west neighbours
// (index N * 8 + E * 4 + S * 2 + W); -1 for no water around.
constexpr int kBankFrame[16] = {
    -1,  // none
    3,   // W
    0,   // S
    7,   // S W
    1,   // E
    14,  // E W
    5,   // E S
    11,  // E S W
    2,   // N
    6,   // N W
    13,  // N S
    9,   // N S W
    8,   // N E
    12,  // N E W
    10,  // N E S
    4,   // all four
};

ImagePtr loadWithHandle(const std::string& path, float hx, float hy)
{
    ImagePtr image = platform::Image::LoadOwn(path);
    if (image) image->SetHandle(hx, hy);
    return image;
}

}  // namespace

// ----------------------------------------------------------- TGroundLayer

void TGroundLayer::Prepare()
{
    const ConfigValues& cfg = Config();
    const float halfTile = 0.5f * static_cast<float>(cfg.tileHeight);
    platform::SetMaskColor(255, 0, 255);
    State().riverBankImage = platform::Image::LoadOwnAnim("data/gfx/natur/flussufer.png",
                                                          cfg.tileWidth, cfg.tileHeight, 0, 30);
    if (State().riverBankImage) State().riverBankImage->SetHandle(0, halfTile);
    State().riverBankEarthImage = platform::Image::LoadOwnAnim(
        "data/gfx/natur/flussufer_earth.png", cfg.tileWidth / 2, 3 * cfg.tileHeight, 0, 60);
    if (State().riverBankEarthImage) State().riverBankEarthImage->SetHandle(0, halfTile);
    for (const auto& plugin : TPlugin::Registry().plugins) {
        auto picture = std::dynamic_pointer_cast<TPicturePlugin>(plugin);
        if (!picture) continue;
        if (picture->kind == StructureKind::Water) _AddWater(picture);
        if (picture->kind == StructureKind::Ground) _AddGround(picture);
    }
    platform::SetMaskColor(0, 0, 0);
    // Tiled over the water: a tiny texture is repeated so it takes few draws.
    State().causticsImage1 = platform::Image::RepeatedToAtLeast(
        platform::Image::LoadOwn("data/gfx/natur/tex_caustics_001.png", platform::MASKEDIMAGE),
        platform::kTiledTextureMinSize);
    State().causticsImage2 = platform::Image::RepeatedToAtLeast(
        platform::Image::LoadOwn("data/gfx/natur/tex_caustics_002.png", platform::MASKEDIMAGE),
        platform::kTiledTextureMinSize);
    platform::SetMaskColor(255, 0, 255);
    State().blackTileImage = loadWithHandle("data/gfx/felder/black.png", 0, halfTile);
    State().deleteMarkImage = platform::Image::LoadOwn("data/gfx/felder/delete.png");
    if (State().deleteMarkImage)
        State().deleteMarkImage->SetHandle(0, 0.5f * State().deleteMarkImage->Height());
}

std::shared_ptr<TGroundLayer> TGroundLayer::_create(TLayer* map)
{
    auto g = std::make_shared<TGroundLayer>();
    g->layer = map;
    TOPPanel::Prepare();
    g->preRendered = 0;
    const size_t w = static_cast<size_t>(std::max(map->Width, 0));
    const size_t h = static_cast<size_t>(std::max(map->Height, 0));
    g->arr.assign(w, std::vector<TGroundPtr>(h));
    g->arrRendered.assign(w, std::vector<uint8_t>(h, 0));
    g->arrBlackTileRendered.assign(2 * w, std::vector<uint8_t>(2 * h, 0));
    return g;
}

void TGroundLayer::_AddWater(const std::shared_ptr<TPicturePlugin>& p)
{
    State().waterPlugins.push_back(p);
}

void TGroundLayer::_AddGround(const std::shared_ptr<TPicturePlugin>& p)
{
    State().groundPlugins.push_back(p);
}

void TGroundLayer::Destroy()
{
    TOPPanel::DePrepare();
}

void TGroundLayer::setInfluenceMask(const std::shared_ptr<TInfluenceMask>& mask)
{
    infMask = mask;
}

int TGroundLayer::markTileForDelete(int x, int y)
{
    delMark = 1;
    for (size_t i = 0; i < delX.size(); ++i)
        if (delX[i] == x && delY[i] == y) return 0;
    delX.push_back(x);
    delY.push_back(y);
    return 1;
}

void TGroundLayer::EndDraw()
{
    delMark = 0;
    delX.clear();
    delY.clear();
    infMask = nullptr;
}

void TGroundLayer::_onSave(TDataFile& file)
{
    file.addHeader("ground");
}

void TGroundLayer::_Clear(int water)
{
    for (int y = 0; y < layer->Height; ++y)
        for (int x = 0; x < layer->Width; ++x) _SetTile(x, y, water, nullptr);
}

int TGroundLayer::_InMap(int x, int y) const
{
    return x >= 0 && y >= 0 && x < static_cast<int>(arr.size()) &&
                   y < static_cast<int>(arr[static_cast<size_t>(x)].size())
               ? 1
               : 0;
}

TGroundPtr TGroundLayer::_GetTile(int x, int y) const
{
    if (!_InMap(x, y)) return nullptr;
    return arr[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

int TGroundLayer::_GetCol(int x, int y) const
{
    TGroundPtr g = _GetTile(x, y);
    return g ? g->GetCol() : 0;
}

int TGroundLayer::_IsFieldWater(int x, int y, int defaultValue) const
{
    TGroundPtr g = _GetTile(x, y);
    return g ? g->water : defaultValue;
}

float TGroundLayer::_WaterPercentage(int x, int y, int w, int h) const
{
    if (w <= 0 || h <= 0) return 0;
    float sum = 0;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            TGroundPtr g = _GetTile(x + i, y + j);
            if (!g) continue;
            if (g->water)
                sum += 1;
            else if (g->waterframe >= 0)
                sum += 0.5f;
        }
    return sum / static_cast<float>(w * h);
}

float TGroundLayer::_PicturePluginWaterPercentage(const TPicturePlugin& p, int x, int y) const
{
    return _WaterPercentage(x, y, p.SizeX[0], p.SizeY[0]);
}

void TGroundLayer::_SetTile(int x, int y, int water, const std::shared_ptr<TPicturePlugin>& p)
{
    if (!_InMap(x, y)) return;
    std::shared_ptr<TPicturePlugin> plugin = p;
    if (!plugin && layer && layer->random) {
        if (water && !State().waterPlugins.empty())
            plugin = State().waterPlugins[static_cast<size_t>(
                layer->random->GetIntIn(0, static_cast<int>(State().waterPlugins.size()) - 1))];
        else if (!State().groundPlugins.empty())
            plugin = State().groundPlugins[static_cast<size_t>(
                layer->random->GetIntIn(0, static_cast<int>(State().groundPlugins.size()) - 1))];
    }
    if (!plugin) return;
    arr[static_cast<size_t>(x)][static_cast<size_t>(y)] = TGround::Create(plugin, x, y, this);
    _UpdateTile(x, y - 1);
    _UpdateTile(x - 1, y);
    _UpdateTile(x, y);
    _UpdateTile(x + 1, y);
    _UpdateTile(x, y + 1);
}

void TGroundLayer::_UpdateTile(int x, int y)
{
    if (!_InMap(x, y)) return;
    arrRendered[static_cast<size_t>(x)][static_cast<size_t>(y)] = 0;
    TGroundPtr g = _GetTile(x, y);
    if (!g) return;
    if (!g->water) {
        const int n = _IsFieldWater(x, y - 1, 0) ? 1 : 0;
        const int e = _IsFieldWater(x + 1, y, 0) ? 1 : 0;
        const int s = _IsFieldWater(x, y + 1, 0) ? 1 : 0;
        const int w = _IsFieldWater(x - 1, y, 0) ? 1 : 0;
        const int base = kBankFrame[n * 8 + e * 4 + s * 2 + w];
        const int before = g->waterframe;
        if (base < 0)
            g->waterframe = -1;
        else
            g->waterframe =
                base + 15 * (layer && layer->random ? layer->random->GetIntIn(0, 1) : 0);
        // The minimap colour depends on whether the tile is a bank: a cached
        // land colour must not outlive the tile becoming a bank (or back).
        if ((before >= 0) != (g->waterframe >= 0)) g->_col = 0;
    }
    if (layer) layer->_RedrawMM(x, y);
}

void TGroundLayer::_PanelPos(int x, int y, float& mx, float& my) const
{
    // The projected position at scale 1 relative to the map's left corner
    // column centre: it depends on neither the zoom nor the camera, so an
    // image queued at any zoom lands where the panel is drawn.
    layer->iso->ToIsoMin(static_cast<float>(x), static_cast<float>(y), mx, my);
    mx -= 0.5f * layer->_width;
}

void TGroundLayer::Draw(int x, int y, const std::shared_ptr<BColor>& color, int blockedByGui)
{
    State().groundDrawMap = layer;
    float sx = 0, sy = 0;
    layer->iso->ToIso(static_cast<float>(x), static_cast<float>(y), sx, sy, 0);
    const int visible = layer->_InView(sx, sy, 0);
    const int inMap = _InMap(x, y);
    const int tinted = color ? 1 : 0;
    if (inMap &&
        (arrRendered[static_cast<size_t>(x)][static_cast<size_t>(y)] == 0 || (tinted && visible))) {
        float mx = 0, my = 0;
        _PanelPos(x, y, mx, my);
        platform::SetAlpha(1.0f);
        TGroundPtr g = _GetTile(x, y);
        const int refusedBefore = TOPPanel::State().panelRefused;
        if (g) {
            if (tinted) color->Use();
            g->Draw(sx, sy, y == 0 ? 1 : 0, x == layer->Width - 1 ? 1 : 0, tinted, mx, my);
            if (tinted) BColor::useDefault();
        }
        // The road surface goes into the panel with the ground under it (also
        // where no ground tile is set).
        if (layer->RoadLayer) layer->RoadLayer->Draw(x, y, sx, sy, blockedByGui, tinted, mx, my);
        // A tile whose images reach outside the panel grid stays unrendered
        // and is drawn singly every frame.
        if (g && !tinted && !g->wateranim && TOPPanel::State().panelRefused == refusedBefore)
            arrRendered[static_cast<size_t>(x)][static_cast<size_t>(y)] = 1;
    }
    if (!visible) return;
    // The overlays show at full strength, not at the alpha of the object the
    // scan drew just before (see-through around the pointer).
    platform::SetAlpha(1.0f);
    // The mark shows on every visible marked tile, also where the ground
    // comes from the panel.
    if (inMap && delMark) {
        for (size_t i = 0; i < delX.size(); ++i) {
            if (delX[i] != x || delY[i] != y) continue;
            if (blockedByGui) platform::SetAlpha(0.2f);
            DrawFrameIfLoaded(State().deleteMarkImage, sx, sy, 0);
            platform::SetAlpha(1.0f);
            break;
        }
    }
    // Route overlays, direction masks and road marks are never pasted.
    if (layer->RoadLayer) layer->RoadLayer->DrawMask(x, y, sx, sy, blockedByGui);
}

void TGroundLayer::drawBlackTile(int x, int y, int force)
{
    if (layer->_InField(x, y)) return;
    float sx = 0, sy = 0;
    layer->iso->ToIso(static_cast<float>(x), static_cast<float>(y), sx, sy, 0);
    if (!force && !layer->_InView(sx, sy, 0)) return;
    platform::SetAlpha(1.0f);
    if (!HasFrame(State().blackTileImage, 0)) return;
    // Within the panel grid the surround is drawn with the panel; only tiles
    // reaching beyond it are drawn singly.
    float mx = 0, my = 0;
    _PanelPos(x, y, mx, my);
    if (TOPPanel::holds(mx - State().blackTileImage->HandleX(),
                        my - State().blackTileImage->HandleY(), State().blackTileImage->Width(),
                        State().blackTileImage->Height()))
        return;
    DrawFrameIfLoaded(State().blackTileImage, sx, sy, 0);
}

void TGroundLayer::_paintSurround(platform::Pixmap& cell, int column, int row, bool withMap) const
{
    const platform::PixmapPtr tile =
        State().blackTileImage ? State().blackTileImage->FramePixmap(0) : nullptr;
    if (!tile) return;
    const float left = TOPPanel::cellLeft(column);
    const float top = TOPPanel::cellTop(row);
    const float hx = State().blackTileImage->HandleX();
    const float hy = State().blackTileImage->HandleY();
    const float bw = static_cast<float>(tile->Width());
    const float bh = static_cast<float>(tile->Height());
    const float size = static_cast<float>(TOPPanel::panelPixmapSize);
    // Tile (x, y) lies at 0.5 (x + y) tile widths and 0.5 (x - y) tile
    // heights from the panel's origin (_PanelPos): the sums and differences
    // whose black tile reaches into the cell.
    const float halfW = 0.5f * layer->iso->width;
    const float halfH = 0.5f * layer->iso->Height;
    if (!(halfW > 0) || !(halfH > 0)) return;
    const float shift = 0.5f * layer->_width;
    const int u0 = static_cast<int>(std::floor((left - bw + hx + shift) / halfW));
    const int u1 = static_cast<int>(std::ceil((left + size + hx + shift) / halfW));
    const int v0 = static_cast<int>(std::floor((top - bh + hy) / halfH));
    const int v1 = static_cast<int>(std::ceil((top + size + hy) / halfH));
    for (int u = u0; u <= u1; ++u) {
        for (int v = v0; v <= v1; ++v) {
            if ((u + v) % 2 != 0) continue;
            const int x = (u + v) / 2;
            const int y = (u - v) / 2;
            if (withMap && layer->_InField(x, y)) continue;
            float mx = 0, my = 0;
            _PanelPos(x, y, mx, my);
            const int px = static_cast<int>(std::floor(mx - hx) - left);
            const int py = static_cast<int>(std::floor(my - hy) - top);
            TOPPanel::_drawOnPixmap(*tile, cell, px, py);
        }
    }
}

void TGroundLayer::_paintSurroundCell(platform::Object* self, platform::Pixmap& cell, int column,
                                      int row)
{
    static_cast<TGroundLayer*>(self)->_paintSurround(cell, column, row, true);
}

void TGroundLayer::_paintEmptyCell(platform::Object* self, platform::Pixmap& cell)
{
    static_cast<TGroundLayer*>(self)->_paintSurround(cell, 0, 0, false);
}

void TGroundLayer::_prepareSurround()
{
    if (!HasFrame(State().blackTileImage, 0)) return;
    const int panel = 1;
    TOPPanel::State().cellBase[panel] = {&TGroundLayer::_paintSurroundCell, this};
    // Every cell away from the map shows the same surround: one image of it,
    // painted when such a cell is first shown.
    TOPPanel::State().emptyBase[panel] = {&TGroundLayer::_paintEmptyCell, this};
    // The panel holds the cells the map's tiles reach into, with the
    // surround around the map, so that the map shows through where nothing
    // is pasted (animated water).
    const float hx = State().blackTileImage->HandleX();
    const float hy = State().blackTileImage->HandleY();
    const float bw = static_cast<float>(State().blackTileImage->Width());
    const float bh = static_cast<float>(State().blackTileImage->Height());
    for (int x = 0; x < layer->Width; ++x)
        for (int y = 0; y < layer->Height; ++y) {
            float mx = 0, my = 0;
            _PanelPos(x, y, mx, my);
            for (const float cx : {mx - hx, mx - hx + bw - 1})
                for (const float cy : {my - hy, my - hy + bh - 1})
                    TOPPanel::holdCellAt(cx, cy, panel);
        }
}

void TGroundLayer::preRender()
{
    preRendered = 1;
    _prepareSurround();
    for (int x = 0; x < layer->Width; ++x)
        for (int y = 0; y < layer->Height; ++y) Draw(x, y, nullptr, 0);
    // The caustics drawn next are drawn at full strength, whatever alpha the
    // last tile was drawn with.
    platform::SetAlpha(1.0f);
    // The surround tiles the panel shows.
    if (!HasFrame(State().blackTileImage, 0)) return;
    for (int a = 0; a < 2 * layer->Width; ++a)
        for (int b = 0; b < 2 * layer->Height; ++b) {
            const int x = a - layer->Width / 2;
            const int y = b - layer->Height / 2;
            if (layer->_InField(x, y)) continue;
            float mx = 0, my = 0;
            _PanelPos(x, y, mx, my);
            arrBlackTileRendered[static_cast<size_t>(a)][static_cast<size_t>(b)] =
                TOPPanel::holds(mx - State().blackTileImage->HandleX(),
                                my - State().blackTileImage->HandleY(),
                                State().blackTileImage->Width(), State().blackTileImage->Height())
                    ? 1
                    : 0;
        }
}

void TGroundLayer::DrawBackground()
{
    if (!preRendered) preRender();
    const ConfigValues& cfg = Config();
    float sx = 1, sy = 1;
    platform::GetScale(sx, sy);
    const float vw = static_cast<float>(TLayer::State().viewWidth);
    const float vh = static_cast<float>(TLayer::State().viewHeight);
    // Nothing but the caustics covers the view behind the transparent water,
    // and the screen is never cleared: without both textures (switched off,
    // or not loaded) fill it with the water colour first.
    if (!cfg.showWaterAnimation || !State().causticsImage1 || !State().causticsImage2) {
        int r = 0, g = 0, b = 0;
        platform::GetColor(r, g, b);
        const int water = TGround::waterColour;
        platform::SetColor((water >> 16) & 255, (water >> 8) & 255, water & 255);
        float hx = 0, hy = 0;
        platform::GetHandle(hx, hy);
        platform::SetHandle(0, 0);
        platform::SetScale(1, 1);
        int vx = 0, vy = 0, vwidth = 0, vheight = 0;
        platform::GetViewport(vx, vy, vwidth, vheight);
        platform::DrawRect(static_cast<float>(vx), static_cast<float>(vy),
                           static_cast<float>(vwidth), static_cast<float>(vheight));
        platform::SetScale(sx, sy);
        platform::SetHandle(hx, hy);
        platform::SetColor(r, g, b);
    }
    if (cfg.showWaterAnimation) {
        // The caustics show only where the ground panel drawn over them lets
        // them (water), so they are drawn only there. Each rectangle gets
        // both layers; the rectangles do not overlap.
        std::vector<TOPPanel::ScreenRect> within;
        const bool limited = platform::GetBlend() == platform::BlendMode::Alpha &&
                             TOPPanel::seeThrough(layer->iso->moveX + 0.5f * sx * layer->_width,
                                                  layer->iso->moveY, 1, within);
        platform::SetScale(2 * sx, 2 * sy);
        const float x0 = layer->GetX() + 0.5f * (vw - sx * vw);
        const float y0 = layer->GetY() + 0.5f * (vh - sy * vh);
        if (!limited) {
            TileImage(State().causticsImage2, x0 + State().causticsOffset2 * sx, y0, 0);
            TileImage(State().causticsImage1, x0 + State().causticsOffset1 * sy, y0, 0);
        }
        for (const TOPPanel::ScreenRect& r : within) {
            platform::SetDrawLimit(r.x, r.y, r.w, r.h);
            _TileImage(State().causticsImage2, x0 + State().causticsOffset2 * sx, y0, &r);
            _TileImage(State().causticsImage1, x0 + State().causticsOffset1 * sy, y0, &r);
        }
        platform::ClearDrawLimit();
        platform::SetScale(sx, sy);
    }
    State().causticsOffset1 += cfg.waterTexture01Speed * layer->pr * sx;
    State().causticsOffset2 -= cfg.waterTexture02Speed * layer->pr * sy;
}

void TGroundLayer::TileImage(const ImagePtr& image, float x, float y, int /*frame*/)
{
    _TileImage(image, x, y, nullptr);
}

void TGroundLayer::_TileImage(const ImagePtr& image, float x, float y,
                              const TOPPanel::ScreenRect* within)
{
    if (!HasFrame(image, 0) || image->Width() <= 0 || image->Height() <= 0) return;
    int vx = 0, vy = 0, w = 0, h = 0;
    platform::GetViewport(vx, vy, w, h);
    float scaleX = 1, scaleY = 1;
    platform::GetScale(scaleX, scaleY);
    const float tw = image->Width() * scaleX;
    const float th = image->Height() * scaleY;
    // A scale of 0 (or less) would never cover the view.
    if (!(tw > 0) || !(th > 0)) return;
    float ox = std::fmod(x, tw);
    float oy = std::fmod(y, th);
    if (ox > 0) ox -= tw;
    if (oy > 0) oy -= th;
    // The positions step as for the whole view, so a copy lands on the same
    // pixels whether or not the rectangle leaves others out.
    for (float px = ox; px < w; px += tw) {
        if (within && (px + tw + 1 < within->x || px - 1 > within->x + within->w)) continue;
        for (float py = oy; py < h; py += th) {
            if (within && (py + th + 1 < within->y || py - 1 > within->y + within->h)) continue;
            platform::DrawImage(*image, px, py, 0);
        }
    }
}

int drawImageAndQueue(const ImagePtr& image, float sx, float sy, int frame, int noQueue, float mx,
                      float my, int layer)
{
    if (!HasFrame(image, frame)) return 1;
    platform::DrawImage(*image, sx, sy, frame);
    if (noQueue) return 1;
    return TOPPanel::addImage(image, mx, my, frame, layer);
}

void drawPreRenderedPanel(const TLayer& map, int layer)
{
    float sx = 1, sy = 1;
    platform::GetScale(sx, sy);
    // Panel positions are relative to the map's projected origin at scale 1,
    // shifted by half the map's unscaled width (TGroundLayer::_PanelPos).
    TOPPanel::Draw(map.iso->moveX + 0.5f * sx * map._width, map.iso->moveY, layer);
}
