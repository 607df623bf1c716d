// Placement tests of the map: free tiles, where a building may stand, and
// clearing tiles.

#include <algorithm>
#include <cstdint>

#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TTree.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "platform/Truncate.h"

int TLayer::IsFree(int x, int y) const
{
    if (BuildingLayer) {
        // Asked with the footprint resolved: any tile of a building counts.
        const platform::ObjectPtr thing = BuildingLayer->_GetTile(x, y, 1);
        if (thing && !dynamic_cast<const TTree*>(thing.get())) return 0;
    }
    if (RoadLayer && RoadLayer->_GetTile(x, y)) return 0;
    return 1;
}

int TLayer::_CanBuild(const std::shared_ptr<TPicturePlugin>& plugin, float x, float y) const
{
    if (!plugin) return 0;
    const int x0 = TruncateToInt(x);
    const int y0 = TruncateToInt(y);
    if (!_InField(x0, y0)) return 0;
    const int w = plugin->SizeX[0];
    const int h = plugin->SizeY[0];
    // A footprint below 1 x 1 would make the water share 0/0 and let the
    // building overwrite whatever stands on the tile; one reaching past the
    // map's edge would be paid for and then not placed.
    if (w < 1 || h < 1) return 0;
    if (w > Width - x0 || h > Height - y0) return 0;
    const float water = _WaterPercentage(x0, y0, w, h);
    if (water > plugin->maxwater || water < plugin->minwater) return 0;
    if (plugin->noroadneeded == 0 && RoadLayer->_RoadEnclosed(x0, y0, w, h, 0).empty()) return 0;
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            if (!IsFree(x0 + i, y0 + j)) return 0;
        }
    }
    return 1;
}

int TLayer::ClearField(int x, int y, int w, int h)
{
    // Tiles off the map hold nothing, so only the part on the map is walked.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, Width));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, Height));
    for (int i = x0; i < x1; ++i) {
        for (int j = y0; j < y1; ++j) ClearTile(i, j);
    }
    return 0;
}

int TLayer::ClearTile(int x, int y)
{
    RoadLayer->_Clear(x, y, 1);
    BuildingLayer->_Clear(x, y);
    return 0;
}
