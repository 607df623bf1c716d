#include "city/roads/TRoad.h"
#include "city/map/DrawFrame.h"
#include "city/map/GridDirection.h"

#include <algorithm>
#include <cmath>

#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TStreetTables.h"
#include "city/terrain/TGroundLayer.h"
#include "city/time/TTicker.h"
#include "datautil/TFastRandom.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"

namespace {

// Start and end of a car's path across a tile per lane and direction, in
// tile widths (x) and tile heights (y).
struct LanePath {
    float sx, sy, ex, ey;
};
constexpr LanePath lanePaths[4][4] = {
    {{0.375f, -0.375f, 0.125f, -0.125f},
     {-0.125f, -0.125f, 0.125f, 0.125f},
     {-0.375f, 0.375f, -0.125f, 0.125f},
     {0.625f, 0.625f, 0.375f, 0.375f}},
    {{0.625f, -0.625f, 0.375f, -0.375f},
     {0.125f, 0.125f, 0.375f, 0.375f},
     {-0.125f, 0.125f, 0.125f, -0.125f},
     {0.375f, 0.375f, 0.125f, 0.125f}},
    {{0.375f, -0.375f, 0.125f, -0.125f},
     {-0.125f, -0.125f, 0.125f, 0.125f},
     {0.125f, -0.125f, 0.375f, -0.375f},
     {0.125f, 0.125f, -0.125f, -0.125f}},
    {{0.125f, -0.125f, -0.125f, 0.125f},
     {-0.375f, -0.375f, -0.125f, -0.125f},
     {-0.125f, 0.125f, 0.125f, -0.125f},
     {0.375f, 0.375f, 0.125f, 0.125f}},
};

// How far up a ramp a car stands, as a share of the bridge height, at the
// start and end of its path: per ramp frame and lane, for the first and the
// second direction along the ramp.
struct RampLift {
    float from1, to1, from2, to2;
};
constexpr RampLift rampLifts[4][4] = {
    {{1, 0, 0, 0.5f}, {1, 0, 0.5f, 1}, {1, 0.5f, 0, 1}, {0.5f, 0, 0, 1}},
    {{0, 1, 1, 0.5f}, {0, 1, 0.5f, 0}, {0, 0.5f, 1, 0}, {0.5f, 1, 1, 0}},
    {{0.5f, 0, 0, 1}, {1, 0, 0, 0.5f}, {1, 0, 0.5f, 1}, {1, 0.5f, 0, 1}},
    {{0.5f, 1, 1, 0}, {0, 1, 1, 0.5f}, {0, 1, 0.5f, 0}, {0, 0.5f, 1, 0}},
};

// The light phase of a position 0 to 9 in the ten-second cycle: four seconds
// along x, one second all red, four seconds along y, one second all red.
int trafficLightPhase(int counter)
{
    if (counter <= 3) return 0;
    if (counter == 4) return 1;
    if (counter <= 8) return 2;
    return 3;
}

// The bridge piece frames of a direction and piece.
void bridgeFrames(const TStreet& street, int direction, int piece, int& frame, int& sframe)
{
    const auto frames = street.bridgealign->getFrame(direction, piece);
    frame = frames[0];
    sframe = frames[1];
}

}  // namespace

void TRoad::addIgn(const std::vector<int>& flags)
{
    // Bridge tiles keep no flags: their connections follow from their pieces.
    if (ign.size() < 4) return;
    for (size_t i = 0; i < 4; ++i) {
        const int flag = i < flags.size() ? flags[i] : 0;
        ign[i] = std::min(ign[i], flag);
    }
}

std::shared_ptr<TRoad> TRoad::Create(const std::shared_ptr<TStreet>& street, int x, int y,
                                     const std::vector<int>& ign, TRoadLayer* layer)
{
    auto road = std::make_shared<TRoad>();
    road->s = street;
    road->x = x;
    road->y = y;
    road->ign = ign;
    road->roadLayer = layer;
    return road;
}

std::shared_ptr<TRoad> TRoad::CreateBridge(const std::shared_ptr<TStreet>& street,
                                           const std::vector<int>& tiles, int kind,
                                           TRoadLayer* layer)
{
    const int n = static_cast<int>(tiles.size() / 2);
    const int kinds = street ? static_cast<int>(street->bridgeImages.size()) : 0;
    // Without a bridge image there is nothing to draw, and a bridge needs a
    // ramp at each end: build nothing rather than a piece without a kind.
    if (kinds == 0 || n < 2) return nullptr;
    kind = std::clamp(kind, 0, kinds - 1);

    const auto px = [&](int t) { return tiles[static_cast<size_t>(2 * t)]; };
    const auto py = [&](int t) { return tiles[static_cast<size_t>(2 * t + 1)]; };
    const auto piece = [](int t) { return t < 2 ? t : (t - 2) % 2 + 2; };
    const auto makeTile = [&](int t, int direction, int pieceIndex) {
        auto tile = Create(street, px(t), py(t), {}, layer);
        tile->bridgeKind = kind;
        tile->bridge = 1;
        tile->Frame = street->sf->GetFromAlign(direction, street->typ, 1, 0);
        bridgeFrames(*street, direction, pieceIndex, tile->b_frame, tile->b_sframe);
        return tile;
    };

    const int h = TAlign::GetAlign(px(1) - px(0), py(1) - py(0));
    auto first = makeTile(0, h, 0);
    for (int t = 1; t <= (n - 1) / 2; ++t) {
        const int w = TAlign::GetAlign(px(t) - px(t - 1), py(t) - py(t - 1));
        first->_AddBridgeChild(makeTile(t, w, piece(t)));
    }
    for (int t = n - 1; t >= (n + 1) / 2; --t) {
        const int a = OppositeDirection(TAlign::GetAlign(px(t) - px(t - 1), py(t) - py(t - 1)));
        first->_AddBridgeChild(makeTile(t, a, piece(n - 1 - t)));
    }

    // Both end tiles are closed on their outer side in the direction mask.
    const int crossingMask = street->maskframe[CrossingFrame];
    first->maskframe = crossingMask;
    std::shared_ptr<TRoad> last = first;
    for (const auto& child : first->b_childs) {
        child->maskframe = crossingMask;
        if (child->x == px(n - 1) && child->y == py(n - 1)) last = child;
    }
    last->maskframe = street->maskframe[street->sf->GetFromAlign(h, street->typ, 0, 1)];
    first->maskframe =
        street->maskframe[street->sf->GetFromAlign(OppositeDirection(h), street->typ, 0, 1)];
    return first;
}

void TRoad::_AddBridgeChild(const std::shared_ptr<TRoad>& tile)
{
    tile->b_parent = std::static_pointer_cast<TRoad>(shared_from_this());
    b_childs.push_back(tile);
}

int TRoad::AllowToDrive(int dx, int dy) const
{
    if (Frame != CrossingFrame || !s || !s->trafficlights) return 1;
    switch (_tfframe) {
        case 0:
            return std::abs(dx);
        case 2:
            return std::abs(dy);
        default:
            return 0;
    }
}

void TRoad::InitTrafficLights()
{
    if (_tfticker) return;
    _tfticker = TTicker::Create(1);
    _tfframe = 0;
    const TLayer* map = roadLayer ? roadLayer->layer : nullptr;
    _tfcounter = map && map->random ? map->random->GetIntIn(0, 9) : 0;
}

int TRoad::AlignAvailable(const TCar* movingCar, int direction) const
{
    if (!s || !s->sf) return 0;
    int count = 0;
    for (const auto& slot : carpos) {
        const auto other = slot.lock();
        if (other && other.get() != movingCar && other->_a == direction) ++count;
    }
    return count < s->sf->GetAligns(Frame) ? 1 : 0;
}

void TRoad::DeInitTrafficLights()
{
    _tfticker = nullptr;
}

void TRoad::UpdateTrafficLights()
{
    InitTrafficLights();
    _tfcounter = (_tfcounter + _tfticker->Get()) % 10;
    _tfframe = trafficLightPhase(_tfcounter);
}

float TRoad::Speed() const
{
    return s ? s->speed : 0.0f;
}

int TRoad::Draw(float sx, float sy, int trafficView, int noQueue, float mx, float my)
{
    if (!s) return 1;
    int taken = 1;
    if (trafficView) useTraffiLightColor();
    if (bridge) {
        if (bridgeKind >= 0 && bridgeKind < static_cast<int>(s->bridgeImages.size()))
            DrawFrameIfLoaded(s->bridgeImages[static_cast<size_t>(bridgeKind)], sx, sy, b_frame);
    } else if (s->image) {
        taken =
            drawImageAndQueue(s->image, sx, sy, Frame, (noQueue || trafficView) ? 1 : 0, mx, my, 1);
    }
    if (trafficView) platform::SetColor(255, 255, 255);
    return taken;
}

void TRoad::drawPath(float sx, float sy)
{
    if (way_path_frame.empty()) return;
    for (size_t i = 0; i < way_path_frame.size(); ++i) {
        const int c = way_path_col[i];
        platform::SetColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
        DrawFrameIfLoaded(TRoadLayer::State().wayPathImage, sx, sy, way_path_frame[i]);
    }
    way_path_frame.clear();
    way_path_col.clear();
    platform::SetColor(255, 255, 255);
}

void TRoad::DrawBridge(float sx, float sy, int trafficView)
{
    if (!bridge || b_sframe < 0 || !s) return;
    if (bridgeKind < 0 || bridgeKind >= static_cast<int>(s->bridgeImages.size())) return;
    if (trafficView) useTraffiLightColor();
    DrawFrameIfLoaded(s->bridgeImages[static_cast<size_t>(bridgeKind)], sx, sy, b_sframe);
    if (trafficView) platform::SetColor(255, 255, 255);
}

void TRoad::useTraffiLightColor() const
{
    // Traffic counts up to four lanes; the tint saturates at full red.
    const auto channel = [](float v) { return std::clamp(static_cast<int>(v), 0, 255); };
    platform::SetColor(channel(traffic * 255), channel(255 - traffic * 255), 10);
}

void TRoad::DrawTrafficLights(float sx, float sy)
{
    if (Frame == CrossingFrame && s && s->trafficlights) {
        DrawFrameIfLoaded(s->trafficlights, sx, sy, _tfframe);
    } else {
        DeInitTrafficLights();
    }
}

void TRoad::DrawMask(float sx, float sy)
{
    if (s) DrawFrameIfLoaded(s->maskimg, sx, sy, maskframe);
}

const std::vector<int>& TRoad::GetAlign(int lane) const
{
    static const std::vector<int> none;
    if (!s || !s->sa) return none;
    return s->sa->GetAlign(Frame, lane);
}

int TRoad::CountCars() const
{
    int count = 0;
    for (const auto& slot : carpos) {
        if (!slot.expired()) ++count;
    }
    return count;
}

void TRoad::DrawCars(float sx, float sy, float scaleX, float scaleY)
{
    const auto drawLane = [&](int lane) {
        if (const auto c = carpos[static_cast<size_t>(lane)].lock())
            c->Draw(sx, sy, scaleX, scaleY);
    };
    // The car in lane 1 stands behind lane 3 while it drives along x and in
    // front of it while it drives along y.
    const auto lane1 = carpos[1].lock();
    const bool lane1AlongX = lane1 && (lane1->__a == 1 || lane1->__a == 3);
    drawLane(2);
    if (lane1AlongX) drawLane(1);
    drawLane(3);
    if (lane1 && !lane1AlongX) drawLane(1);
    drawLane(0);
}

int TRoad::GetMaskFrame() const
{
    if (!s || Frame < 0 || Frame >= static_cast<int>(s->maskframe.size())) return 0;
    return s->maskframe[static_cast<size_t>(Frame)];
}

int TRoad::CarFree() const
{
    return CountCars() == 0 ? 1 : 0;
}

int TRoad::getCol()
{
    if (_col == 0) {
        // A street level without a colour of its own gives the bare 0xFF.
        _col = 0xFF;
        if (s && s->level == 0) _col = static_cast<int>(0xFFA09E8Cu);
        if (s && s->level == 1) _col = static_cast<int>(0xFFBEBFBEu);
    }
    return _col;
}

void TRoad::GetPosition(int lane, int direction, float progress, float& px, float& py) const
{
    px = 0;
    py = 0;
    if (lane < 0 || lane > 3 || direction < 0 || direction > 3) return;
    const LanePath& p = lanePaths[lane][direction];
    const float tw = static_cast<float>(Config().tileWidth);
    const float th = static_cast<float>(Config().tileHeight);
    px = (p.sx + (p.ex - p.sx) * progress) * tw;
    py = (p.sy + (p.ey - p.sy) * progress) * th;
    if (!bridge || !s) return;

    float height = 0;
    if (bridgeKind >= 0 && bridgeKind < static_cast<int>(s->bridgeHeights.size()))
        height = s->bridgeHeights[static_cast<size_t>(bridgeKind)];
    float share = 1;
    if (b_sframe < 0 && b_frame >= 0 && b_frame <= 3) {
        // A ramp: frames 0 and 1 run along y (directions 0 and 2), 2 and 3 along x.
        const bool alongY = b_frame <= 1;
        const int firstDirection = alongY ? 0 : 1;
        const RampLift& r = rampLifts[b_frame][lane];
        if (direction == firstDirection) {
            share = r.from1 + (r.to1 - r.from1) * progress;
        } else if (direction == firstDirection + 2) {
            share = r.from2 + (r.to2 - r.from2) * progress;
        }
    }
    py -= height * share;
}

int TRoad::getFrame(int n0, int n1, int n2, int n3, int variant) const
{
    return s->sf->Get(n0, n1, n2, n3, variant);
}
