// Camera, zoom, picking and the per-frame display switches of TLayer.

#include <algorithm>
#include <cmath>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TTree.h"
#include "city/config/TConfig.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TMiniMap.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/time/TTicker.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "touchkit/TObject2D.h"

namespace {

float clampScale(float s)
{
    const ConfigValues& cfg = Config();
    return std::min(std::max(s, cfg.minMapScale), cfg.maxMapScale);
}

}  // namespace

// Cosine easing from 0 to 1 that starts and ends slowly: t = 0 gives 0, t = 0.5 gives 0.5 and t =
// 1 gives 1.
float TLayer::smooth(float t)
{
    return 0.5f - 0.5f * static_cast<float>(std::cos(3.14159265358979323846 * t));
}

// Width of the map's diamond on screen. It is half a tile width for each row and column together.
// Mode 1 applies the current ScaleX, mode 0 leaves it unscaled, and any other mode gives 0. With
// tileWidth 64 and a 100 x 100 map, mode 0 gives 6400.
float TLayer::getWidth(int mode) const
{
    const float k = mode == 1 ? iso->ScaleX : mode == 0 ? 1.0f : 0.0f;
    return 0.5f * static_cast<float>(Config().tileWidth) * static_cast<float>(Width + Height) * k;
}

float TLayer::getHeight(int mode) const
{
    const float k = mode == 1 ? iso->ScaleY : mode == 0 ? 1.0f : 0.0f;
    return 0.5f * static_cast<float>(Config().tileHeight) * static_cast<float>(Width + Height) * k;
}

// Exact inverse of the x transform in SetPosition, so SetPosition(GetX(), GetY()) leaves moveX and
// moveY as they were.
float TLayer::GetX() const
{
    return iso->moveX + 0.5f * getWidth(1) - 0.5f * static_cast<float>(State().viewWidth);
}

float TLayer::GetY() const
{
    return iso->moveY - 0.5f * static_cast<float>(State().viewHeight);
}

// Takes a position in GetX/GetY coordinates. With check set, a move whose view centre would fall
// off the field is refused and nothing changes. With glide set, only the start, target and start
// time are recorded, and _updateMovement then carries out the move.
int TLayer::SetPosition(float x, float y, int check, int glide)
{
    _init();
    const float nx = x - 0.5f * getWidth(1) + 0.5f * static_cast<float>(State().viewWidth);
    const float ny = y + 0.5f * static_cast<float>(State().viewHeight);
    if (check && !_MoveInView(nx, ny)) return 0;
    if (glide) {
        startMovementX = iso->moveX;
        startMovementY = iso->moveY;
        targetMovementX = nx;
        targetMovementY = ny;
        // Any value other than -1 switches on the glide in _updateMovement.
        movementStartMS = platform::Millisecs();
    } else {
        iso->moveX = nx;
        iso->moveY = ny;
    }
    return 0;
}

// Relative move that is all or nothing: if the new centre would leave the field, the camera stays
// where it is.
int TLayer::Move(float dx, float dy)
{
    _init();
    if (_MoveInView(iso->moveX + dx, iso->moveY + dy)) {
        iso->moveX += dx;
        iso->moveY += dy;
    }
    return 0;
}

// Works on a copy of iso so the live camera is untouched. It finds the map tile under the centre
// of the view and asks _InField about it.
int TLayer::_MoveInView(float nx, float ny) const
{
    std::shared_ptr<TISO> probe = iso->Copy();
    probe->moveX = nx;
    probe->moveY = ny;
    float tx = 0, ty = 0;
    probe->FromIso(0.5f * static_cast<float>(State().viewWidth),
                   0.5f * static_cast<float>(State().viewHeight), tx, ty);
    return _InField(static_cast<int>(tx), static_cast<int>(ty));
}

// A glide lasts 200 ms. For example, 100 ms in gives t = 0.5 and eases to e = 0.5, so the camera
// is halfway.
int TLayer::_updateMovement()
{
    if (movementStartMS == -1) return 0;
    float t = static_cast<float>(platform::MillisecsDiff(platform::Millisecs(), movementStartMS)) /
              200.0f;
    // The frame that reaches t >= 1 still runs with t clamped to 1, so the camera lands exactly on
    // the target before the glide is switched off.
    if (t >= 1) movementStartMS = -1;
    const float e = smooth(std::min(t, 1.0f));
    iso->moveX = startMovementX + e * (targetMovementX - startMovementX);
    iso->moveY = startMovementY + e * (targetMovementY - startMovementY);
    return 0;
}

// Projects the middle tile to the screen and turns it into the position form that SetPosition
// takes. Integer halves are used, so a 101-wide map uses tile 50.
int TLayer::_GetMidTilePos(float& x, float& y) const
{
    float ox = 0, oy = 0;
    iso->ToIso(static_cast<float>(Width / 2), static_cast<float>(Height / 2), ox, oy, 1);
    x = ox - 0.5f * getWidth(1);
    y = -oy;
    return 0;
}

int TLayer::midPosition(int glide)
{
    _init();
    float x = 0, y = 0;
    _GetMidTilePos(x, y);
    SetPosition(x, y, 1, glide);
    return 0;
}

// Returns 1 and the map position, or returns 0 and leaves x and y untouched. A building gives the
// centre of its footprint: one at (10, 4) with a 3 x 2 footprint gives (11.5, 5).
int TLayer::getPosOfThis(const platform::ObjectPtr& thing, float& x, float& y) const
{
    // A car's own position fields are never kept up to date; the road tile
    // it is driving on is where it is.
    if (auto* car = dynamic_cast<const TCar*>(thing.get())) {
        if (!car->_r) return 0;
        x = static_cast<float>(car->_r->x);
        y = static_cast<float>(car->_r->y);
        return 1;
    }
    if (auto* tree = dynamic_cast<const TTree*>(thing.get())) {
        x = static_cast<float>(tree->x);
        y = static_cast<float>(tree->y);
        return 1;
    }
    if (auto* building = dynamic_cast<const TBuilding*>(thing.get())) {
        x = static_cast<float>(building->x) + 0.5f * static_cast<float>(building->p->SizeX[0]);
        y = static_cast<float>(building->y) + 0.5f * static_cast<float>(building->p->SizeY[0]);
        return 1;
    }
    if (auto* road = dynamic_cast<const TRoad*>(thing.get())) {
        x = static_cast<float>(road->x);
        y = static_cast<float>(road->y);
        return 1;
    }
    return 0;
}

// Does nothing when the thing has no known position. Otherwise it projects the position to the
// screen and moves the camera there with the bounds check on.
int TLayer::focusOnThis(const platform::ObjectPtr& thing, int glide)
{
    _init();
    float tx = 0, ty = 0;
    if (!getPosOfThis(thing, tx, ty)) return 0;
    float ox = 0, oy = 0;
    iso->ToIso(tx, ty, ox, oy, 1);
    SetPosition(0.5f * getWidth(1) - ox, -oy, 1, glide);
    return 0;
}

// ------------------------------------------------------ zoom

int TLayer::zoomIn(float n)
{
    // With zoomFactor 1.25 and n = 1, zoomIn scales by 1.25 and zoomOut by 0.8.
    const float f = n * Config().zoomFactor;
    return Scale(f, f);
}

int TLayer::zoomOut(float n)
{
    const float f = n * (1.0f / Config().zoomFactor);
    return Scale(f, f);
}

// While a zoom is still running, the factor multiplies the pending target and not the current
// scale. Two quick 1.25 steps therefore aim at 1.5625. The animation always starts from the actual
// current scale. The value handed to the ticker grows with the ratio between start and target, so
// 1 to 2 uses ratio 2.
int TLayer::Scale(float fx, float fy)
{
    const ConfigValues& cfg = Config();
    const float baseX = scaleTicker ? tsx : iso->ScaleX;
    const float baseY = scaleTicker ? tsy : iso->ScaleY;
    const float targetX = clampScale(fx * baseX);
    const float targetY = clampScale(fy * baseY);
    asx = iso->ScaleX;
    asy = iso->ScaleY;
    tsx = targetX;
    tsy = targetY;
    const float ratio = std::max(asx / tsx, tsx / asx);
    scaleTicker =
        TTicker::Create((1000.0f / static_cast<float>(cfg.zoomStepTime)) * ratio / cfg.zoomFactor);
    return 0;
}

int TLayer::_updateScale()
{
    if (!scaleTicker) return 0;
    const float p = scaleTicker->GetF(1);
    const float s = smooth(std::min(std::max(p, 0.0f), 1.0f));
    const float e = s * s;
    SetMapScale(asx + e * (tsx - asx), asy + e * (tsy - asy), 1);
    if (p >= 1) scaleTicker = nullptr;
    return 0;
}

// Multiplies the centred position by the ratio of new to old scale so the same map point stays in
// the middle of the view. For example, GetX 300 with the scale going from 1 to 2 asks for 600. If
// the bounds check refuses that, the scale still changes but the position does not.
int TLayer::SetMapScale(float sx, float sy, int keepCentre)
{
    _init();
    sx = clampScale(sx);
    sy = clampScale(sy);
    const float gx = GetX();
    const float gy = GetY();
    const float oldX = iso->ScaleX;
    const float oldY = iso->ScaleY;
    iso->ScaleX = sx;
    iso->ScaleY = sy;
    if (keepCentre) SetPosition(gx * sx / oldX, gy * sy / oldY, 1, 0);
    return 0;
}

// ------------------------------------------------------ picking and view

platform::ObjectPtr TLayer::getThingAtPos(float sx, float sy)
{
    float fx = 0, fy = 0;
    iso->FromIso(sx, sy, fx, fy);
    const int tx = static_cast<int>(fx);
    const int ty = static_cast<int>(fy);
    if (platform::ObjectPtr thing = BuildingLayer->_GetTile(tx, ty, 1)) return thing;
    return RoadLayer ? RoadLayer->_GetTile(tx, ty) : nullptr;
}

// Screen-culling test with margins: one scaled tile width to the left, half a tile height above,
// and half a tile height plus extra below. With tileWidth 64 at scale 1, sx = -60 counts as in
// view and -70 does not.
int TLayer::_InView(float sx, float sy, float extra) const
{
    const float tw = static_cast<float>(Config().tileWidth);
    const float th = static_cast<float>(Config().tileHeight);
    return sx + tw * iso->ScaleX >= 0 && sy + 0.5f * th * iso->ScaleY >= 0 &&
                   sx <= static_cast<float>(State().viewWidth) &&
                   sy <= static_cast<float>(State().viewHeight) + (0.5f * th + extra) * iso->ScaleY
               ? 1
               : 0;
}

// ------------------------------------------------------ display switches

int TLayer::hideBuildings(int award, int commercial, int industrial, int publicBuilding, int park,
                          int residential, int trees)
{
    // Each nonzero flag appends its kind to the hidden list. A zero does not unhide anything, and
    // repeated calls add duplicates.
    const struct {
        int flag;
        StructureKind kind;
    } kinds[] = {
        {award, StructureKind::Award},           {commercial, StructureKind::Commercial},
        {industrial, StructureKind::Industrial}, {publicBuilding, StructureKind::PublicBuilding},
        {park, StructureKind::PublicPark},       {residential, StructureKind::Residential}};
    for (const auto& kind : kinds)
        if (kind.flag) BuildingLayer->hideStructureTyp.push_back(kind.kind);
    if (trees) BuildingLayer->hidetrees = 1;
    return 0;
}

// This and the switches below only turn their flag on; none of them writes a zero.
int TLayer::HideSmoke()
{
    BuildingLayer->_bm_hidesmoke = 1;
    return 0;
}

int TLayer::HideCars()
{
    BuildingLayer->hidecars = 1;
    return 0;
}

int TLayer::ShowTrafficColors()
{
    RoadLayer->showtrafficcolors = 1;
    return 0;
}

int TLayer::ShowRoadMask()
{
    RoadLayer->mask = 1;
    return 0;
}

// Converts the screen point to map coordinates and makes it the see-through centre of the building
// layer.
int TLayer::HideThings(int sx, int sy)
{
    BuildingLayer->transparency = 1;
    iso->FromIso(static_cast<float>(sx), static_cast<float>(sy), BuildingLayer->tx,
                 BuildingLayer->ty);
    return 0;
}

// Returns an empty outline when there is no minimap.
std::vector<float> TLayer::_GetMiniMapOutline() const
{
    if (!mm) return {};
    return mm->_GetOutline(0, 0, 1, 1);
}

// Draws the minimap and its view frame. It returns 1 when the pointer (px, py) lies inside the
// map's diamond, and writes in ox and oy the camera position that the pointer points at. With no
// minimap or an empty image, it returns 0 and leaves ox and oy at 0.
int TLayer::_UpdateMiniMap(float x, float y, float w, float h, int px, int py, float& ox, float& oy)
{
    _init();
    ox = 0;
    oy = 0;
    if (!mm || mm->getWidth() <= 0 || mm->getHeight() <= 0) return 0;
    const ConfigValues& cfg = Config();
    // A configured alpha above 1 would otherwise brighten the layers' product.
    platform::SetAlpha(platform::GetAlpha() * std::clamp(cfg.miniMapAlpha, 0.0f, 1.0f));
    const float imageW = mm->getWidth(), imageH = mm->getHeight();
    // A negative height keeps the image's aspect: a 200 x 100 image drawn 300 wide becomes 150
    // high.
    if (h < 0) h = w * (imageH / imageW);
    const float sx = w / imageW, sy = h / imageH;
    // The scale applies only to drawing the image; the lines below are drawn at scale 1.
    platform::SetScale(sx, sy);
    std::vector<float> a = mm->Draw(x, y, sx, sy, -1);
    platform::SetScale(1, 1);

    // The view frame. Two minimap pixels span one tile width, one pixel one
    // tile height, so the width divides by half the tile width.
    const float tw = static_cast<float>(cfg.tileWidth), th = static_cast<float>(cfg.tileHeight);
    // The camera offset in tiles. For example, moveX -640 with tileWidth 64 at scale 1 gives u =
    // 10, which is 20 minimap pixels before scaling by sx.
    const float u = -iso->moveX / (tw * iso->ScaleX);
    const float v = -iso->moveY / (th * iso->ScaleY);
    const float fx = x + 2 * u * sx;
    const float fy = y + (v + 0.5f * static_cast<float>(Height)) * sy;
    const float fw = 2.0f * static_cast<float>(State().viewWidth) / (tw * iso->ScaleX) * sx;
    const float fh = static_cast<float>(State().viewHeight) / (th * iso->ScaleY) * sy;
    // The frame uses whatever colour is current. The border colour set next stays in effect after
    // this method returns.
    platform::DrawLine(fx, fy, fx + fw, fy);
    platform::DrawLine(fx + fw, fy, fx + fw, fy + fh);
    platform::DrawLine(fx + fw, fy + fh, fx, fy + fh);
    platform::DrawLine(fx, fy + fh, fx, fy);

    // The diamond's border, two pixels thick.
    platform::SetColor(cfg.miniMapScreenBorderColorR, cfg.miniMapScreenBorderColorG,
                       cfg.miniMapScreenBorderColorB);
    // The first two edges are doubled one pixel up and the other two one pixel down.
    for (float d : {0.0f, -1.0f}) {
        platform::DrawLine(a[0], a[1] + d, a[2], a[3] + d);
        platform::DrawLine(a[2], a[3] + d, a[4], a[5] + d);
    }
    for (float d : {0.0f, 1.0f}) {
        platform::DrawLine(a[4], a[5] + d, a[6], a[7] + d);
        platform::DrawLine(a[6], a[7] + d, a[0], a[1] + d);
    }

    const float fpx = static_cast<float>(px), fpy = static_cast<float>(py);
    // Inverse of the frame mapping. With x = 0, sx = 1, an image 200 wide, px = 120 and tileWidth
    // 64 at scale 1, the pointer is 10 tiles right of the centre, which gives ox = -640.
    ox = -((fpx - x - 0.5f * imageW * sx) / (2 * sx)) * tw * iso->ScaleX;
    oy = -((fpy - 0.5f * static_cast<float>(Height) * sy - y) / sy) * th * iso->ScaleY;
    // The diamond is tested as the two triangles a0-a2-a4 and a4-a6-a0.
    bool inside = TObject2D::_InTriangle(fpx, fpy, a[0], a[1], a[2], a[3], a[4], a[5]) ||
                  TObject2D::_InTriangle(fpx, fpy, a[4], a[5], a[6], a[7], a[0], a[1]);
    return inside ? 1 : 0;
}
