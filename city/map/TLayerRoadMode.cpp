// Road mode: a straight road of one street type between two clicked tiles.

#include <cstdlib>
#include <vector>

#include "city/buildings/TBuildingLayer.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TLayerModeSupport.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TGroundLayer.h"
#include "platform/Truncate.h"

using layer_modes::HookAllows;
using layer_modes::SeeThrough;

namespace {

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Queues one tile of the road preview for this frame.
void PreviewRoadTile(TRoadLayer& roads, int x, int y, int kind)
{
    roads._rm_x.push_back(x);
    roads._rm_y.push_back(y);
    roads._rm_a.push_back(kind);
    roads._rm_u = 1;
}

void ClearRoadPreview(TRoadLayer& roads)
{
    roads._rm_x.clear();
    roads._rm_y.clear();
    roads._rm_a.clear();
    roads._rm_u = 0;
}

// Whether the straight line of n + 1 tiles from the road mode's start in
// direction (sx, sy) can be built: paid for, every tile possible, and any
// bridges ending on firm ground within the street's span. possible and water
// hold each tile's road check (bridges allowed) and whether it is water.
bool RoadLineBuildable(TLayer& map, const TStreet& street, int sx, int sy, int n,
                       const std::vector<int>& possible, const std::vector<int>& water)
{
    TRoadLayer& roads = *map.RoadLayer;
    TGroundLayer& ground = *map.GroundLayer;
    const int x0 = map.rm_sx, y0 = map.rm_sy;
    if (n + 1 < 2 || map.enoughMoneyToBuy(static_cast<float>(map.rm_cost)) != 1) return false;
    for (int p : possible) {
        if (p == 0) return false;
    }
    if (street.bridgeAble != 0) {
        const auto withoutBridge = [&](int i) {
            return roads._RoadPossible(x0 + sx * i, y0 + sy * i, 0, street.nearwater);
        };
        if (withoutBridge(n) == 0 || withoutBridge(0) == 0) return false;
        // Every bridge span must end on a tile a plain road can take and
        // be no longer than the street allows.
        int span = 0;
        for (int i = 0; i <= n; ++i) {
            if (withoutBridge(i) == 0) {
                ++span;
            } else {
                if (span > 0 && span - 1 > street.bridgeMaxLength) return false;
                span = 0;
            }
        }
        if (span > 0) return false;
    }
    // A bridge must not start or end right at the line's first or last tile
    // while water lies beyond it.
    if (water[1] != 0 && ground._IsFieldWater(x0 - sx, y0 - sy, -1) != 0) return false;
    if (water[static_cast<size_t>(n - 1)] != 0 &&
        ground._IsFieldWater(x0 + (n + 1) * sx, y0 + (n + 1) * sy, -1) != 0)
        return false;
    return true;
}

}  // namespace

int TLayer::_UpdateRoadMode(int x, int y, int hit)
{
    float fx = 0;
    float fy = 0;
    iso->FromIso(static_cast<float>(x), static_cast<float>(y), fx, fy);
    SeeThrough(*BuildingLayer, fx, fy);
    RoadLayer->mask = 1;
    if (!rm_s) return 0;
    const TStreet& street = *rm_s;
    const int tx = TruncateToInt(fx);
    const int ty = TruncateToInt(fy);

    if (rm_mode == 0) {
        const int possible = RoadLayer->_RoadPossible(tx, ty, 0, street.nearwater);
        PreviewRoadTile(*RoadLayer, tx, ty, possible);
        rm_cost = 0;
        if (hit != 0 && possible != 0) {
            rm_mode = 1;
            rm_sx = tx;
            rm_sy = ty;
        }
    } else if (rm_mode == 1) {
        // The line runs along the axis of the larger distance, along x on a tie.
        int dx = tx - rm_sx;
        int dy = ty - rm_sy;
        if (std::abs(dy) > std::abs(dx)) {
            rm_x = rm_sx;
            rm_y = ty;
            dx = 0;
        } else {
            rm_x = tx;
            rm_y = rm_sy;
            dy = 0;
        }
        const int n = std::abs(dx) + std::abs(dy);
        const int sx = Sign(dx);
        const int sy = Sign(dy);

        rm_xy.clear();
        ClearRoadPreview(*RoadLayer);
        std::vector<int> water;
        std::vector<int> possible;
        rm_cost = 0;
        for (int i = 0; i <= n; ++i) {
            const int t = rm_sx + sx * i;
            const int u = rm_sy + sy * i;
            possible.push_back(RoadLayer->_RoadPossible(t, u, street.bridgeAble, street.nearwater));
            rm_cost += RoadLayer->_Cost(rm_s, t, u);
            rm_xy.push_back(t);
            rm_xy.push_back(u);
            water.push_back(GroundLayer->_IsFieldWater(t, u, -1));
        }
        const int ok = RoadLineBuildable(*this, street, sx, sy, n, possible, water) ? 1 : 0;

        for (int i = 0; i <= n; ++i) {
            int kind = ok ? possible[static_cast<size_t>(i)] : 0;
            if (i == 0 || i == n) kind = 2;
            PreviewRoadTile(*RoadLayer, rm_xy[static_cast<size_t>(2 * i)],
                            rm_xy[static_cast<size_t>(2 * i + 1)], kind);
        }
        if (hit != 0) rm_mode = ok ? 2 : 0;
    } else if (rm_mode == 2) {
        if (HookAllows(rm_func) != 0 && expendMoney(static_cast<float>(rm_cost)) == 1) {
            const RoadList roads = RoadLayer->BuildRoad(rm_s, rm_xy, 1, 0);
            _callChooseBridgeFunc(roads);
            rm_mode = 0;
            const std::shared_ptr<TRoad> end = RoadLayer->_GetTile(rm_x, rm_y);
            _callShowMoneyFunc(end.get(), -static_cast<float>(rm_cost));
        }
    }
    return 0;
}
