// Build mode and destroy mode: placing a building of one picture plugin and
// clearing a square of tiles.

#include <algorithm>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TTree.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TLayerModeSupport.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/terrain/TGroundLayer.h"
#include "platform/Truncate.h"

using layer_modes::HookAllows;
using layer_modes::SeeThrough;

// ---------------------------------------------------------------------------
// Build mode

int TLayer::_UpdateBuildMode(int x, int y, int hit)
{
    float fx = 0;
    float fy = 0;
    iso->FromIso(static_cast<float>(x), static_cast<float>(y), fx, fy);
    SeeThrough(*BuildingLayer, fx, fy);
    if (!bm_p) return 0;
    GroundLayer->setInfluenceMask(bm_p->influenceMask);

    if (bm_mode == 0) {
        // An even width centres the footprint on the nearest tile corner; the
        // first rotation's width decides for both axes.
        if (bm_p->SizeX[0] % 2 == 0) {
            fx = static_cast<float>(TruncateToInt(fx + 0.5f));
            fy = static_cast<float>(TruncateToInt(fy + 0.5f));
        }
        bm_x = TruncateToInt(fx - static_cast<float>(TruncateToInt(bm_p->mxpos[0])));
        bm_y = TruncateToInt(fy - static_cast<float>(TruncateToInt(bm_p->mypos[0])));
        bm_cost = bm_p->price;
        int ok = _CanBuild(bm_p, static_cast<float>(bm_x), static_cast<float>(bm_y));
        if (ok) ok = enoughMoneyToBuy(static_cast<float>(bm_cost)) == 1 ? 1 : 0;
        if (ok) ok = _allowedToBuild(bm_p.get()) != 0 ? 1 : 0;
        BuildingLayer->_addbmthing(bm_x, bm_y, bm_p, 1 - ok, 0, 0, 0);
        if (hit != 0 && ok) bm_mode = 1;
    } else if (bm_mode == 1) {
        if (HookAllows(bm_func) != 0 && expendMoney(static_cast<float>(bm_cost)) == 1) {
            BuildingLayer->_SetTile(bm_x, bm_y, bm_p);
            bm_mode = 0;
            const platform::ObjectPtr building = BuildingLayer->_GetTile(bm_x, bm_y, 1);
            _callShowMoneyFunc(building.get(), -static_cast<float>(bm_cost));
        }
    }
    return 0;
}

int TLayer::_Build(const std::shared_ptr<TPicturePlugin>& plugin, int x, int y)
{
    if (!plugin) return 0;
    const float w = static_cast<float>(plugin->SizeX[0]);
    const float h = static_cast<float>(plugin->SizeY[0]);
    const int px = TruncateToInt(static_cast<float>(x) - 0.25f * (w + h));
    const int py = TruncateToInt(static_cast<float>(y) - 0.25f * (w - h));
    // The test covers the footprint where the building goes, so it never
    // lands on something that stands there.
    if (_CanBuild(plugin, static_cast<float>(px), static_cast<float>(py)))
        BuildingLayer->_SetTile(px, py, plugin);
    return 0;
}

// ---------------------------------------------------------------------------
// Destroy mode

int TLayer::_UpdateDestroyMode(int x, int y, int hit)
{
    float fx = 0;
    float fy = 0;
    iso->FromIso(static_cast<float>(x), static_cast<float>(y), fx, fy);
    SeeThrough(*BuildingLayer, fx, fy);

    if (dm_mode == 0) {
        if (dm_size % 2 == 0) {
            fx = static_cast<float>(TruncateToInt(fx + 0.5f));
            fy = static_cast<float>(TruncateToInt(fy + 0.5f));
        }
        const float half = static_cast<float>(TruncateToInt(0.5f * static_cast<float>(dm_size)));
        fx -= half;
        fy -= half;
        const size_t n = static_cast<size_t>(std::max(dm_size, 0));
        dm_obj.assign(n, std::vector<platform::ObjectPtr>(n));
        dm_x.assign(n, 0);
        dm_y.assign(n, 0);
        dm_cost = 0;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) {
                const int tx = TruncateToInt(fx + static_cast<float>(i));
                const int ty = TruncateToInt(fy + static_cast<float>(j));
                dm_x[i] = tx;
                dm_y[j] = ty;
                GroundLayer->markTileForDelete(tx, ty);
                const platform::ObjectPtr thing = BuildingLayer->_GetTile(tx, ty, 1);
                if (auto building = std::dynamic_pointer_cast<TBuilding>(thing)) {
                    BuildingLayer->_addbmthing(building->x, building->y, building->p, 1, 0, 0, 0);
                    dm_obj[i][j] = building;
                } else if (auto tree = std::dynamic_pointer_cast<TTree>(thing)) {
                    BuildingLayer->_addbmthing(tx, ty, nullptr, tree->Frame, 1, 0, 0);
                    dm_obj[i][j] = tree;
                } else if (auto road = RoadLayer->_GetTile(tx, ty)) {
                    RoadLayer->_MarkTile(tx, ty, -2);
                    dm_obj[i][j] = road;
                }
            }
        }
        if (hit != 0 && enoughMoneyToBuy(static_cast<float>(dm_cost)) == 1) dm_mode = 1;
    } else if (dm_mode == 1) {
        if (HookAllows(dm_func) != 0 && expendMoney(static_cast<float>(dm_cost)) == 1) {
            // A building covering several cells of the square and the tiles of
            // one bridge are removed once: whatever a removal took with it is
            // not handed over again.
            std::vector<const TBuilding*> removed;
            for (const auto& column : dm_obj) {
                for (const platform::ObjectPtr& thing : column) {
                    if (!thing) continue;
                    if (auto building = std::dynamic_pointer_cast<TBuilding>(thing)) {
                        if (std::find(removed.begin(), removed.end(), building.get()) !=
                            removed.end())
                            continue;
                        removed.push_back(building.get());
                        BuildingLayer->_delBuild(building);
                    } else if (auto tree = std::dynamic_pointer_cast<TTree>(thing)) {
                        BuildingLayer->_delTree(*tree);
                    } else if (auto road = std::dynamic_pointer_cast<TRoad>(thing)) {
                        if (road->IsValid() != 0) RoadLayer->_delTile(road);
                    }
                }
            }
            // The square's marks would otherwise keep what was removed alive
            // until the next marking frame, which never comes when the tool closes.
            dm_obj.clear();
            // Roads a callback removes in turn wait for the next time.
            RoadList roads;
            roads.swap(RoadLayer->destroyedRoad);
            _callOnRoadDestroyed(roads);
            dm_mode = 0;
        }
    }
    return 0;
}
