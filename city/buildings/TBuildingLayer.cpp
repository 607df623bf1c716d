/*
 * Keeps one object per map tile in arr, plus a flat Cell array of kinds that the hot paths read
 * instead of casting. _SetTile_ is what writes both and asks the minimap to redraw. Prepare loads
 * the images shared by all buildings and sorts picture plugins by kind. Each frame runs BeginDraw,
 * then Draw walks the screen in rows back to front, putting down ground, objects, roads and
 * placement previews, and EndDraw ends it. Previews queued with _addbmthing and the view flags
 * last for one Draw only, because EndDraw clears them.
 */
#include "city/buildings/TBuildingLayer.h"
#include "city/map/DrawFrame.h"

#include <algorithm>
#include <cmath>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TTree.h"
#include "city/config/TConfig.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TMiniMap.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TInfluenceLayer.h"
#include "datautil/TDataFile.h"
#include "datautil/TFastRandom.h"
#include "platform/Graphics.h"

using platform::ImagePtr;
using platform::ObjectPtr;

namespace {

ImagePtr loadCentred(const std::string& path)
{
    // A failed load gives a null image, which is passed on as it is.
    ImagePtr image = platform::Image::LoadOwn(path);
    if (image) image->MidHandle();
    return image;
}

}  // namespace

void TBuildingLayer::Prepare()
{
    // Only picture plugins that have a rotation-0 picture are sorted. Kinds without a case are
    // ignored.
    for (const auto& plugin : TPlugin::Registry().plugins) {
        auto p = std::dynamic_pointer_cast<TPicturePlugin>(plugin);
        if (!p || !p->picture[0]) continue;
        switch (p->kind) {
            case StructureKind::Award:
                _addAward(p);
                break;
            case StructureKind::Commercial:
                _addComercialBuilding(p);
                break;
            case StructureKind::Industrial:
                _addIndustrialBuilding(p);
                break;
            case StructureKind::PublicBuilding:
                _addPublicBuilding(p);
                break;
            case StructureKind::PublicPark:
                _addPublicPark(p);
                break;
            case StructureKind::Residential:
                _addResidentalBuilding(p);
                break;
            default:
                break;
        }
    }
    const ConfigValues& cfg = Config();
    const float th = static_cast<float>(cfg.tileHeight);
    // The trees form a strip of 16 frames, each one tile wide and two tile heights tall. The
    // handle puts the base of a tree half a tile height above the image's bottom.
    State().treeImage = platform::Image::LoadOwnAnim("data/gfx/natur/trees.png", cfg.tileWidth,
                                                     2 * cfg.tileHeight, 0, 16);
    if (State().treeImage) State().treeImage->SetHandle(0, State().treeImage->Height() - 0.5f * th);
    State().zoneImages.clear();
    // The order matches getFrame's kinds 0..3. A failed load still pushes a null image, so later
    // entries keep their positions.
    for (const char* name : {"Res", "Com", "Ind", "Def"}) {
        ImagePtr image = platform::Image::LoadOwn(std::string("data/gfx/felder/") + name + ".png");
        if (image) image->SetHandle(0, 0.5f * image->Height());
        State().zoneImages.push_back(image);
    }
    State().noRoadImage = loadCentred("data/gfx/felder/no_road.png");
    State().unhappyImage = loadCentred("data/gfx/felder/unhappy.png");
    State().noJobImage = loadCentred("data/gfx/felder/nojob.png");
    State().buildStageImages.clear();
    for (const char* name : {"build_res", "build_com", "build_ind", "build_def"}) {
        ImagePtr image =
            platform::Image::LoadOwn(std::string("data/gfx/felder/building/") + name + ".png");
        if (image) image->SetHandle(0, image->Height() - 0.5f * th);
        State().buildStageImages.push_back(image);
    }
    // These must be set before _addBuildingProcessImg, which sizes its frames with them.
    State().progressImageExtraHeight = 8;
    State().progressImageFrames = 6;
    State().progressImages.clear();
    // Images that fail to load are skipped rather than stored as null, so this list can come out
    // shorter than five.
    for (const char* name :
         {"progress", "progress_blue", "progress_yellow", "progress_red", "progress_grey"})
        _addBuildingProcessImg(std::string("data/gfx/felder/building/") + name + ".png");
    State().craneImages.clear();
    for (const char* name : {"crane", "crane_blue", "crane_yellow", "crane_green", "crane_gray"})
        _addBuildingTowerCraneImg(std::string("data/gfx/felder/building/") + name + ".png");
    State().defaultWorkerImage = loadCentred("data/gfx/felder/defaultworkerpic.png");
}

int TBuildingLayer::_addBuildingProcessImg(const std::string& path)
{
    const ConfigValues& cfg = Config();
    ImagePtr image = platform::Image::LoadOwnAnim(path, cfg.tileWidth,
                                                  cfg.tileHeight + State().progressImageExtraHeight,
                                                  0, State().progressImageFrames);
    if (!image) return 0;
    image->SetHandle(0, image->Height() - 0.5f * static_cast<float>(cfg.tileHeight));
    State().progressImages.push_back(image);
    return 1;
}

int TBuildingLayer::_addBuildingTowerCraneImg(const std::string& path)
{
    const ConfigValues& cfg = Config();
    // The whole image is loaded once just to learn its height. The strip is then loaded again as
    // four frames, each two tiles wide.
    ImagePtr whole = platform::Image::LoadOwn(path);
    if (!whole) return 0;
    const int height = whole->Height();
    ImagePtr image = platform::Image::LoadOwnAnim(path, 2 * cfg.tileWidth, height, 0, 4);
    if (!image) return 0;
    // The handle sits one tile height above the bottom of the frame.
    image->SetHandle(0, static_cast<float>(height - cfg.tileHeight));
    State().craneImages.push_back(image);
    return 1;
}

std::shared_ptr<TBuildingLayer> TBuildingLayer::_create(TLayer* map)
{
    auto b = std::make_shared<TBuildingLayer>();
    b->layer = map;
    // Negative map sizes are treated as 0, which gives empty grids.
    const size_t w = static_cast<size_t>(std::max(map->Width, 0));
    const size_t h = static_cast<size_t>(std::max(map->Height, 0));
    // arr is indexed [x][y], while _cells is one flat array at x * _cellHeight + y.
    b->arr.assign(w, std::vector<ObjectPtr>(h));
    b->arrPollution.assign(w, std::vector<float>(h, 0.0f));
    b->_cells.assign(w * h, Cell{});
    b->_cellWidth = static_cast<int>(w);
    b->_cellHeight = static_cast<int>(h);
    return b;
}

void TBuildingLayer::_onSave(TDataFile& file)
{
    // Only the header is written; no building data goes with it.
    file.addHeader("buildung");
}

int TBuildingLayer::_OnMap(int x, int y, int w, int h) const
{
    // The whole w by h rectangle must lie inside the map: at x 98 with w 3 on a map 100 wide, 101
    // > 100 gives 0.
    return x >= 0 && y >= 0 && x + w <= layer->Width && y + h <= layer->Height ? 1 : 0;
}

ObjectPtr TBuildingLayer::_GetTile(int x, int y, int resolvePlace) const
{
    if (!_OnMap(x, y, 1, 1)) return nullptr;
    const ObjectPtr& thing = arr[static_cast<size_t>(x)][static_cast<size_t>(y)];
    // A place tile gives its owning building when resolvePlace is set, and null otherwise. lock()
    // also gives null once that building is gone.
    if (_cellAt(x, y).kind == CellKind::Place)
        return resolvePlace ? static_cast<const TBuildingPlace*>(thing.get())->b.lock() : nullptr;
    return thing;
}

void TBuildingLayer::_SetTile_(int x, int y, const ObjectPtr& object)
{
    if (!_OnMap(x, y, 1, 1)) return;
    arr[static_cast<size_t>(x)][static_cast<size_t>(y)] = object;
    Cell cell{CellKind::None, object.get()};
    // The kind follows the object's dynamic type, with buildings tested first. A null object
    // leaves the kind None.
    if (dynamic_cast<TBuilding*>(object.get()))
        cell.kind = CellKind::Building;
    else if (dynamic_cast<TBuildingPlace*>(object.get()))
        cell.kind = CellKind::Place;
    else if (dynamic_cast<TTree*>(object.get()))
        cell.kind = CellKind::Tree;
    else if (object)
        cell.kind = CellKind::Other;
    _cells[static_cast<size_t>(x) * static_cast<size_t>(_cellHeight) + static_cast<size_t>(y)] =
        cell;
    layer->_RedrawMM(x, y);
}

void TBuildingLayer::_PlantTree(int x, int y, int frame)
{
    // Trees need the map's random generator; without it nothing is planted.
    if (!_OnMap(x, y, 1, 1) || !layer->random) return;
    _SetTile_(x, y, TTree::Create(x, y, frame, *layer->random));
}

int TBuildingLayer::_GetCol(int x, int y) const
{
    const ObjectPtr thing = _GetTile(x, y, 1);
    // Place tiles are resolved, so every footprint tile shows its building's colour. Empty tiles
    // give 0.
    if (auto* building = dynamic_cast<TBuilding*>(thing.get())) return building->GetCol();
    auto* tree = dynamic_cast<TTree*>(thing.get());
    return tree ? tree->GetCol() : 0;
}

void TBuildingLayer::_delTree(const TTree& tree)
{
    ObjectPtr here = _GetTile(tree.x, tree.y, 0);
    // The tile is cleared only if it still holds this very tree, so a stale tree cannot remove
    // whatever replaced it.
    if (here.get() == &tree) _SetTile_(tree.x, tree.y, nullptr);
}

void TBuildingLayer::_Clear(int x, int y)
{
    const ObjectPtr thing = _GetTile(x, y, 1);
    // Clearing any footprint tile removes the whole building, its places first.
    if (auto building = std::dynamic_pointer_cast<TBuilding>(thing)) {
        _removebuildplaces(*building);
        _delBuild(building);
        return;
    }
    auto tree = std::dynamic_pointer_cast<TTree>(thing);
    if (tree) _delTree(*tree);
}

int TBuildingLayer::_IsFree(int x, int y, int w, int h, int treesBlock) const
{
    if (!_OnMap(x, y, w, h)) return 0;
    for (int i = x; i < x + w; ++i)
        for (int j = y; j < y + h; ++j) {
            const CellKind kind = _cellAt(i, j).kind;
            // Trees block only when treesBlock is set, and an area that leaves the map is never
            // free.
            if (kind == CellKind::None) continue;
            // Everything in the grid that is not a tree belongs to a building.
            if (kind != CellKind::Tree || treesBlock) return 0;
        }
    return 1;
}

int TBuildingLayer::_addbmthing(int x, int y, const std::shared_ptr<TPicturePlugin>& plugin,
                                int frame, int isTree, int ignVirtual, int animFrame)
{
    // Only one preview is kept per tile: a second one at the same tile is refused with 0 and the
    // first stays.
    for (size_t k = 0; k < _bm_x.size(); ++k)
        if (_bm_x[k] == x && _bm_y[k] == y) return 0;
    _bm_x.push_back(x);
    _bm_y.push_back(y);
    _bm_p.push_back(plugin);
    _bm_t.push_back(isTree);
    _bm_frame.push_back(frame);
    _bm_ignVirtual.push_back(ignVirtual);
    _bm_animFrame.push_back(animFrame);
    // Marks that previews exist, so _drawPreviewAt can return early when there are none.
    _bm_a = 1;
    return 1;
}

void TBuildingLayer::_drawColoredImage(const ImagePtr& image, float x, float y, int frame)
{
    // An out-of-range frame draws nothing.
    if (!image || frame < 0 || frame >= image->Frames()) return;
    int r = 255, g = 255, b = 255;
    platform::GetColor(r, g, b);
    const float a = platform::GetAlpha();
    // Three passes: untinted at full alpha, tinted at half alpha, then additive light blend at
    // full alpha. Blend mode, colour and alpha are left changed, and _drawYNPicture restores them.
    platform::SetBlend(platform::BlendMode::Alpha);
    platform::SetColor(255, 255, 255);
    platform::SetAlpha(a);
    platform::DrawImage(*image, x, y, frame);
    platform::SetColor(r, g, b);
    platform::SetAlpha(0.5f * a);
    platform::DrawImage(*image, x, y, frame);
    platform::SetBlend(platform::BlendMode::Light);
    platform::SetAlpha(a);
    platform::DrawImage(*image, x, y, frame);
}

void TBuildingLayer::_drawYNPicture(const TPicturePlugin& plugin, float x, float y, int code,
                                    int faint, int animFrame)
{
    int r = 255, g = 255, b = 255;
    platform::GetColor(r, g, b);
    const float a = platform::GetAlpha();
    // A faint preview is drawn at alpha 0.2.
    platform::SetAlpha(faint == 1 ? 0.2f : 1.0f);
    switch (code) {
        case 0:
            platform::SetColor(0, 255, 0);
            break;
        case 1:
            platform::SetColor(255, 0, 0);
            break;
        case 2:
            platform::SetColor(0, 0, 255);
            break;
        case 3:
            platform::SetColor(255, 255, 255);
            break;
        default:
            // Any other code is a packed colour: 0xFF8000 gives red 255, green 128, blue 0.
            platform::SetColor((code >> 16) & 255, (code >> 8) & 255, code & 255);
            break;
    }
    _drawColoredImage(plugin.picture[0], x, y, animFrame);
    platform::SetBlend(platform::BlendMode::Alpha);
    platform::SetColor(r, g, b);
    platform::SetAlpha(a);
}

void TBuildingLayer::BeginDraw()
{
    // The minimap's influence layer is refreshed before the ground drawing restarts.
    RenderInfluenceMiniMap();
    if (layer->InfluenceLayer) layer->InfluenceLayer->startNewGroundDrawing();
}

void TBuildingLayer::RenderInfluenceMiniMap()
{
    TLayer& map = *layer;
    if (!map.mm) return;
    const std::shared_ptr<TInfluenceMask> mask =
        map.GroundLayer ? map.GroundLayer->infMask : nullptr;
    // The influence layer of the minimap is shown only when both the ground's mask and the
    // influence layer exist. Otherwise it is hidden.
    if (mask && map.InfluenceLayer) {
        map.InfluenceLayer->renderMiniMap(*map.mm, mask, TMiniMap::Layer_Influence);
        map.mm->SetBlendMode(static_cast<int>(platform::BlendMode::Light),
                             TMiniMap::Layer_Influence);
        map.mm->setVisible(1, TMiniMap::Layer_Influence);
    } else {
        map.mm->setVisible(0, TMiniMap::Layer_Influence);
    }
}

namespace {

// Walks the rows of tiles a drawing pass covers, back to front, calling
// visit(i, j) for each tile. Each row lies half a tile height below the
// previous one, alternately shifted right and left; toggle says which shift
// comes next and is left as the last row leaves it, for the next pass.
template <class Visit>
void WalkRows(int fx, int fy, int rows, float rowLen, int& toggle, Visit visit)
{
    // Starts 17 tiles to the left of and one tile below the tile under the screen's top-left
    // corner.
    float a = static_cast<float>(fx - 17);
    float b = static_cast<float>(fy + 1);
    for (int row = 0; row < rows; ++row) {
        int i = static_cast<int>(a);
        int j = static_cast<int>(b);
        // i and j step together, along one screen row. With a = 3 and rowLen 10 this visits i = 4
        // to 21, which is 18 tiles.
        while (static_cast<float>(i) < a + rowLen + 8) {
            ++i;
            ++j;
            visit(i, j);
        }
        if (toggle == 1)
            a += 1;
        else
            b -= 1;
        toggle = 1 - toggle;
    }
}

}  // namespace

void TBuildingLayer::Draw(int blockedByGui)
{
    TLayer& map = *layer;
    TISO& iso = *map.iso;
    const ConfigValues& cfg = Config();
    float fxf = 0, fyf = 0;
    // Finds the tile under the screen's top-left corner.
    iso.FromIso(0, 0, fxf, fyf);
    const int fx = static_cast<int>(fxf);
    const int fy = static_cast<int>(fyf);
    // Rows are half a tile height apart, so a 600-pixel view with 32-pixel tiles at scale 1 needs
    // 37 rows.
    const int nRows = static_cast<int>(2.0f * static_cast<float>(TLayer::State().viewHeight) /
                                       (static_cast<float>(cfg.tileHeight) * iso.ScaleY));
    // The view width measured in tiles, at the current zoom.
    const float rowLen = static_cast<float>(TLayer::State().viewWidth) /
                         (static_cast<float>(cfg.tileWidth) * iso.ScaleX);
    TGroundLayer& ground = *map.GroundLayer;
    BeginDraw();
    TInfluenceLayer* influences = map.InfluenceLayer.get();

    drawPreRenderedPanel(map, 0);

    // Black pass: the surround beyond the map edge.
    int toggle = 1;
    WalkRows(fx, fy, nRows + 53, rowLen, toggle,
             [&](int i, int j) { ground.drawBlackTile(i, j, 0); });

    drawPreRenderedPanel(map, 1);

    // Main pass over the same rows (the shift keeps the turn the black pass
    // left it at); the ground runs five tile heights ahead of the objects so
    // nothing drawn later can be covered by ground.
    WalkRows(fx, fy, nRows + 53, rowLen, toggle, [&](int i, int j) {
        // The influence colour is passed only when an influence layer exists.
        ground.Draw(i + 5, j - 5,
                    influences ? influences->GetGroundColor(i + 5, j - 5, ground.infMask) : nullptr,
                    blockedByGui);
        _drawTileObjects(i, j);
        // The preview for tile (i, j + 5) is drawn in this step.
        _drawPreviewAt(i, j + 5, blockedByGui);
    });

    // Must follow every Draw: it clears the previews and one-frame view flags, and ends the other
    // layers' drawing.
    EndDraw();
}

void TBuildingLayer::_drawTileObjects(int i, int j)
{
    TLayer& map = *layer;
    TISO& iso = *map.iso;
    TRoadLayer* roads = map.RoadLayer.get();
    TRoad* road = roads ? roads->TileAt(i, j) : nullptr;
    // A footprint place is drawn with its building's corner tile.
    const Cell cell = _cellAt(i, j);
    // Place tiles are drawn as part of their building's corner tile, so they count as empty here.
    const bool thing = cell.kind != CellKind::None && cell.kind != CellKind::Place;
    if (!thing && !road) return;
    auto* tree = cell.kind == CellKind::Tree ? static_cast<TTree*>(cell.thing) : nullptr;
    auto* building =
        cell.kind == CellKind::Building ? static_cast<TBuilding*>(cell.thing) : nullptr;
    float alpha = 1.0f;
    // In transparency mode, objects near (tx, ty) fade. The distance is measured from a building's
    // middle, or from a tree's or road's tile.
    if (transparency) {
        float ex = 0, ey = 0;
        if (building) {
            ex = building->mx;
            ey = building->my;
        } else if (tree) {
            ex = static_cast<float>(tree->x);
            ey = static_cast<float>(tree->y);
        } else if (road) {
            ex = static_cast<float>(road->x);
            ey = static_cast<float>(road->y);
        }
        const float d = std::sqrt((ex - tx) * (ex - tx) + (ey - ty) * (ey - ty));
        // A distance of 0 or 1 gives alpha 0.25, 3 gives 0.5, and 7 gives 0.75; farther objects
        // approach 1.
        alpha = 1.0f - std::min(2.0f / (d + 1.0f), 0.75f);
    }
    platform::SetAlpha(alpha);
    float px = 0, py = 0;
    iso.ToIso(static_cast<float>(i), static_cast<float>(j), px, py, 0);
    if (building) {
        const auto& hidden = hideStructureTyp;
        const bool faded =
            std::find(hidden.begin(), hidden.end(), building->p->kind) != hidden.end();
        // Hidden kinds are drawn at alpha 0.1, with their zone ground shown.
        if (faded) platform::SetAlpha(0.1f);
        building->Draw(px, py, faded ? 1 : static_cast<uint8_t>(transparency), iso.ScaleX,
                       iso.ScaleY, !_bm_hidesmoke, _bm_windx);
    } else if (tree && !hidetrees && map._InView(px, py, 32)) {
        tree->Draw(px, py);
    }
    if (road) {
        // A bridge is drawn here, over the ground and the objects behind it.
        if (road->bridge) road->Draw(px, py, roads->showtrafficcolors, 1, 0, 0);
        road->DrawTrafficLights(px, py);
        // Cars stay hidden if either the layer flag or the configuration asks for it.
        if (!hidecars && !Config().hideAllCars) road->DrawCars(px, py, iso.ScaleX, iso.ScaleY);
        road->DrawBridge(px, py, roads->showtrafficcolors);
    }
}

void TBuildingLayer::_drawPreviewAt(int x, int y, int blockedByGui)
{
    // Returns at once when no preview was queued this frame.
    if (!_bm_a) return;
    for (size_t k = 0; k < _bm_x.size(); ++k) {
        if (_bm_x[k] != x || _bm_y[k] != y) continue;
        float px = 0, py = 0;
        layer->iso->ToIso(static_cast<float>(x), static_cast<float>(y), px, py, 0);
        if (_bm_t[k]) {
            if (layer->_InView(px, py, 32))
                DrawFrameIfLoaded(State().treeImage, px, py, _bm_frame[k]);
        } else if (_bm_p[k]) {
            // A preview is faint when the GUI blocks it, unless its entry ignores that.
            _drawYNPicture(*_bm_p[k], px, py, _bm_frame[k],
                           blockedByGui && !_bm_ignVirtual[k] ? 1 : 0, _bm_animFrame[k]);
        }
        // _addbmthing keeps one entry per tile, so the first match is the only one.
        return;
    }
}

void TBuildingLayer::EndDraw()
{
    platform::SetAlpha(1.0f);
    _bm_a = 0;
    _bm_x.clear();
    _bm_y.clear();
    _bm_p.clear();
    _bm_t.clear();
    _bm_frame.clear();
    _bm_ignVirtual.clear();
    _bm_animFrame.clear();
    // These view options last one frame and must be set again before every Draw.
    transparency = 0;
    hidecars = 0;
    _bm_hidesmoke = 0;
    hideStructureTyp.clear();
    hidetrees = 0;
    // The ground layer is always ended; the road and influence layers only when they exist.
    layer->GroundLayer->EndDraw();
    if (layer->RoadLayer) layer->RoadLayer->EndDraw();
    if (layer->InfluenceLayer) layer->InfluenceLayer->EndDraw();
}
