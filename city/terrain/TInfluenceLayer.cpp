/*
 * Rebuilds a per-tile byte grid of influence strengths and uses it for building needs, ground
 * tints and the minimap. reCalc runs at most once per waitTime. It empties the grid and lets every
 * building and road stamp discs of values through addValue, where each tile keeps its maximum.
 * GetGroundColor and renderMiniMap turn a tile's bytes into a mask state and colour. The flag byte
 * separates touched tiles from untouched ones, so all untouched tiles can share one cached colour.
 */
#include "city/terrain/TInfluenceLayer.h"

#include <algorithm>
#include <cmath>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/map/TLayer.h"
#include "city/map/TMiniMap.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/BColor.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Clock.h"
#include "platform/Truncate.h"

namespace {

// A tile stores one byte per influence: heavy pollution (traffic up to 4 times
// a street value up to 255) must read as heavy, not wrap round to light.
int ClampToByte(int value)
{
    return std::clamp(value, 0, 255);
}

}  // namespace

int TInfluenceLayer::Destroy()
{
    arr.clear();
    layer = nullptr;
    defaultGroundColor.reset();
    lastRenderedMask.reset();
    return 0;
}

int TInfluenceLayer::reCalc()
{
    // The wrap-aware difference keeps the throttle working when the millisecond clock wraps round;
    // EndDraw calls this every pass, so most calls return here.
    const int now = platform::Millisecs();
    if (platform::MillisecsDiff(now, lastCheck) < waitTime) return 0;
    // The grid is rebuilt from nothing: because tiles keep maxima, a demolished building's values
    // could only vanish through a full clear.
    Clear();
    if (layer && layer->BuildingLayer) {
        for (const auto& building : layer->BuildingLayer->arrBuilding) {
            if (building) useBuilding(*building);
        }
    }
    if (layer && layer->RoadLayer) {
        for (const auto& road : layer->RoadLayer->arrRoad) {
            if (road) useRoad(*road);
        }
    }
    // Clearing bRendered makes the next renderMiniMap repaint even for the same mask.
    lastCheck = now;
    bRendered = 0;
    return 0;
}

int TInfluenceLayer::renderMiniMap(TMiniMap& minimap, const std::shared_ptr<TInfluenceMask>& mask,
                                   int index)
{
    if (!mask) return 0;
    // The mask is compared by pointer, so an equal but separate mask object still repaints.
    if (bRendered != 0 && mask == lastRenderedMask) return 0;
    // Every tile without influences has the same colour: computed once.
    std::shared_ptr<BColor> emptyColour;
    const int width = static_cast<int>(arr.size());
    // A map with no columns gives height 0 and the loops write nothing.
    const int height = width > 0 ? static_cast<int>(arr[0].size()) : 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t colour = 0;
            // A tile without the flag has all fifteen bytes 0, so the first such tile's colour
            // stands for every other one.
            if (arr[x][y][flagByte] != 0) {
                colour = GetGroundColor(x, y, mask)->toARGB();
            } else {
                if (!emptyColour)
                    emptyColour = mask->GetColorOfState(GetInfluenceMaskState(x, y, *mask));
                colour = emptyColour->toARGB();
            }
            minimap.Write(static_cast<float>(x), static_cast<float>(y), static_cast<int>(colour),
                          index);
        }
    }
    bRendered = 1;
    lastRenderedMask = mask;
    return 0;
}

int TInfluenceLayer::useBuilding(const TBuilding& building)
{
    // Only a finished building that has the road it needs spreads anything.
    if (building.work == 0 || !building.p || !building.p->influences) return 0;
    const TPicturePlugin& plugin = *building.p;
    const TInfluenceContainer& container = *plugin.influences;
    // For a 3-wide plugin at x 10 the centre is 11; a 2-wide one gives 10.5, between its two
    // tiles.
    const float cx =
        static_cast<float>(building.x) + 0.5f * static_cast<float>(plugin.SizeX[0] - 1);
    const float cy =
        static_cast<float>(building.y) + 0.5f * static_cast<float>(plugin.SizeY[0] - 1);
    // All fifteen are spread, including those with value 0, which change nothing because tiles
    // keep the larger value.
    for (int i = 0; i < countInfluences; ++i) {
        addValue(cx, cy, i, container.influenceValue[static_cast<size_t>(i)],
                 static_cast<float>(container.influenceRadius[static_cast<size_t>(i)]));
    }
    return 0;
}

int TInfluenceLayer::useRoad(const TRoad& road)
{
    if (!road.s) return 0;
    const TStreet& s = *road.s;
    // The product is truncated and clamped only later: traffic 2.5 on a street value of 200 gives
    // 500, stored as 255.
    const float t = road.traffic;
    addValue(static_cast<float>(road.x), static_cast<float>(road.y), infAirPollution,
             TruncateToInt(t * static_cast<float>(s.airPollutionValue)),
             static_cast<float>(s.airPollutionRadius));
    addValue(static_cast<float>(road.x), static_cast<float>(road.y), infNoise,
             TruncateToInt(t * static_cast<float>(s.noiseValue)),
             static_cast<float>(s.noiseRadius));
    return 0;
}

int TInfluenceLayer::getValue(int x, int y, int influence) const
{
    if (!_inMap(x, y) || !_infExist(influence)) return -1;
    return arr[x][y][influence];
}

std::shared_ptr<BColor> TInfluenceLayer::GetGroundColor(int x, int y,
                                                        const std::shared_ptr<TInfluenceMask>& mask)
{
    if (!mask || !_inMap(x, y)) return nullptr;
    // Flagged tiles get a fresh colour each call, which is why only the unflagged colour is
    // cached.
    if (arr[x][y][flagByte] != 0) return mask->GetColorOfState(GetInfluenceMaskState(x, y, *mask));
    // Every tile without influences has the same values, so one colour serves
    // them all for the rest of the pass.
    if (!defaultGroundColor)
        defaultGroundColor = mask->GetColorOfState(GetInfluenceMaskState(x, y, *mask));
    // The cache stays until startNewGroundDrawing resets it; it is not tied to the mask passed in.
    return defaultGroundColor;
}

int TInfluenceLayer::startNewGroundDrawing()
{
    defaultGroundColor.reset();
    return 0;
}

float TInfluenceLayer::GetInfluenceMaskState(int x, int y, const TInfluenceMask& mask) const
{
    if (!_inMap(x, y)) return 0.0f;
    InfluenceBytes values{};
    // Only the fifteen value bytes are copied; the flag byte is left out.
    std::copy_n(arr[x][y].begin(), countInfluences, values.begin());
    return mask.GetState(values);
}

int TInfluenceLayer::EndDraw()
{
    // Tied to the pass end, this still recomputes at most once per waitTime.
    return reCalc();
}

int TInfluenceLayer::addValue(float x, float y, int influence, int value, float radius)
{
    // NaN coordinates or radius would make the truncations meaningless, so those calls are
    // skipped.
    if (arr.empty() || std::isnan(x) || std::isnan(y) || std::isnan(radius)) return 0;
    // Only the part of the disc's bounding box that lies on the map can change
    // anything; limiting the loops to it keeps a huge radius cheap.
    const int width = static_cast<int>(arr.size());
    const int height = static_cast<int>(arr[0].size());
    // The box gets one spare tile each way and is clipped: x 5.5 with radius 2 covers columns 2 to
    // 8.
    const int y0 = std::max(TruncateToInt(y - radius - 1.0f), 0);
    const int y1 = std::min(TruncateToInt(y + radius + 1.0f), height - 1);
    const int x0 = std::max(TruncateToInt(x - radius - 1.0f), 0);
    const int x1 = std::min(TruncateToInt(x + radius + 1.0f), width - 1);
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            const float dy = static_cast<float>(ty) - y;
            const float dx = static_cast<float>(tx) - x;
            // Distance is measured from tile corners' integer coordinates to the exact centre, so
            // a half-tile centre reaches tiles evenly on both sides.
            if (std::sqrt(dy * dy + dx * dx) <= radius) _addToField(tx, ty, influence, value);
        }
    }
    return 0;
}

int TInfluenceLayer::Clear()
{
    // The new grid is sized from the layer's current Width and Height, so a resized map is picked
    // up here.
    arr = _generateEmptyArray();
    return 0;
}

std::shared_ptr<TInfluenceLayer> TInfluenceLayer::_create(TLayer* map)
{
    auto influenceLayer = std::make_shared<TInfluenceLayer>();
    influenceLayer->layer = map;
    influenceLayer->Clear();
    return influenceLayer;
}

int TInfluenceLayer::_addToField(int x, int y, int influence, int value)
{
    if (!_inMap(x, y) || !_infExist(influence)) return 0;
    const int clamped = ClampToByte(value);
    // Keeping the maximum makes the result independent of the order in which buildings and roads
    // are visited.
    if (clamped > arr[x][y][influence]) _setValue(x, y, influence, clamped);
    return 0;
}

int TInfluenceLayer::_setValue(int x, int y, int influence, int value)
{
    if (!_inMap(x, y) || !_infExist(influence)) return 0;
    arr[x][y][influence] = static_cast<uint8_t>(ClampToByte(value));
    // Only this setter marks a tile, and it is reached with a value of at least 1, so flagged
    // tiles always hold some non-zero value.
    arr[x][y][flagByte] = 1;
    return 0;
}

int TInfluenceLayer::_infExist(int influence)
{
    return influence >= 0 && influence < countInfluences ? 1 : 0;
}

std::vector<std::vector<TInfluenceLayer::TileValues>> TInfluenceLayer::_generateEmptyArray() const
{
    // Negative dimensions count as 0; without a layer the grid is empty and addValue does nothing.
    const int width = layer ? std::max(layer->Width, 0) : 0;
    const int height = layer ? std::max(layer->Height, 0) : 0;
    return std::vector<std::vector<TileValues>>(
        static_cast<size_t>(width),
        std::vector<TileValues>(static_cast<size_t>(height), TileValues{}));
}

int TInfluenceLayer::_inMap(int x, int y) const
{
    // Bounds come from the grid itself, so they stay right even if the layer's size changes before
    // the next Clear.
    return x >= 0 && y >= 0 && static_cast<size_t>(x) < arr.size() &&
                   static_cast<size_t>(y) < arr[static_cast<size_t>(x)].size()
               ? 1
               : 0;
}
