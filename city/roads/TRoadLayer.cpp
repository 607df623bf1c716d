/*
 * Keeps the city's road tiles in three forms: an owning [x][y] array, a flat grid of raw pointers
 * for fast lookups, and a list in creation order. Two further lists follow the tiles: lit
 * crossings sorted by serial, and a queue of tiles due a traffic check. Tiles enter through
 * _SetTile or BuildRoad, which clear the cell, add the tile with _AddRoad_ and only then call
 * _UpdateTile, so the recomputed frames of the cell and its neighbours see the new tile. _Clear
 * and _delTile run the reverse path, and every frame change passes through _UpdateFrame, which
 * also keeps the lights list in step.
 */
#include "city/roads/TRoadLayer.h"
#include "city/map/GridDirection.h"

#include <algorithm>
#include <cmath>

#include "city/buildings/TBuildingLayer.h"
#include "city/map/TLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TGroundLayer.h"
#include "datautil/TDataFile.h"
#include "platform/Conv.h"

namespace {

}  // namespace

std::shared_ptr<TRoadLayer> TRoadLayer::_create(TLayer* map)
{
    // The array and the grid are sized from the same map width and height; without a map, or with
    // negative sizes, both are empty and every position counts as off the map.
    auto roads = std::make_shared<TRoadLayer>();
    roads->layer = map;
    const int width = map ? std::max(map->Width, 0) : 0;
    const int height = map ? std::max(map->Height, 0) : 0;
    roads->arr.assign(static_cast<size_t>(width),
                      std::vector<std::shared_ptr<TRoad>>(static_cast<size_t>(height)));
    roads->grid_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);
    roads->gridWidth_ = width;
    roads->gridHeight_ = height;
    return roads;
}

// Drops every owned tile and the non-owning lists; with layer null, later ground and building
// calls are skipped.
void TRoadLayer::Destroy()
{
    arr.clear();
    arrRoad.clear();
    grid_.clear();
    gridWidth_ = gridHeight_ = 0;
    lights_.clear();
    trafficDue_.clear();
    layer = nullptr;
}

// Checks against arr rather than the grid size; the two agree because _create sizes both.
int TRoadLayer::_inMap(int x, int y) const
{
    return x >= 0 && y >= 0 && x < static_cast<int>(arr.size()) &&
                   y < static_cast<int>(arr[static_cast<size_t>(x)].size())
               ? 1
               : 0;
}

const std::shared_ptr<TRoad>& TRoadLayer::_GetTile(int x, int y) const
{
    // A shared empty pointer, so a reference can be returned for positions outside the map.
    static const std::shared_ptr<TRoad> none;
    if (!_inMap(x, y)) return none;
    return arr[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

void TRoadLayer::_setGridCell(int x, int y, TRoad* tile)
{
    if (x < 0 || y < 0 || x >= gridWidth_ || y >= gridHeight_) return;
    // Column-major: with height 10, cell (2, 3) is slot 2*10+3 = 23.
    grid_[static_cast<size_t>(x) * static_cast<size_t>(gridHeight_) + static_cast<size_t>(y)] =
        tile;
}

void TRoadLayer::_noteLights(TRoad& tile, bool inLayer)
{
    // A tile belongs on the list only while it is the grid's tile at its position, not destroyed,
    // on the crossing frame and on a street with traffic lights.
    const bool wanted = inLayer && !tile.destroyed && TileAt(tile.x, tile.y) == &tile &&
                        tile.Frame == TRoad::CrossingFrame && tile.s && tile.s->trafficlights;
    // lights_ stays sorted by serial, so the binary search gives both the membership test and the
    // insert point. With serials 3, 7, 9, a tile of serial 8 goes before 9, and repeated calls
    // never add it twice.
    const auto at = std::lower_bound(
        lights_.begin(), lights_.end(), tile.serial,
        [](const TRoad* listed, int64_t serial) { return listed->serial < serial; });
    const bool listed = at != lights_.end() && *at == &tile;
    if (wanted && !listed) lights_.insert(at, &tile);
    if (!wanted && listed) lights_.erase(at);
}

void TRoadLayer::_onSave(TDataFile& file) const
{
    // Only section headers are written; no tile data is stored here.
    file.addHeader("road");
    file.addFlag("count", platform::IntToText(static_cast<int>(arrRoad.size())));
    for (size_t i = 0; i < arrRoad.size(); ++i)
        file.addHeader("road" + platform::IntToText(static_cast<int>(i)));
}

void TRoadLayer::_AddRoad_(const std::shared_ptr<TRoad>& tile)
{
    // Overwrites the cell without clearing an old tile, so callers must _Clear the cell first.
    if (!tile || !_inMap(tile->x, tile->y)) return;
    arr[static_cast<size_t>(tile->x)][static_cast<size_t>(tile->y)] = tile;
    _setGridCell(tile->x, tile->y, tile.get());
    // Serials only grow, so ordering lights_ by serial keeps entry order.
    tile->serial = nextSerial_++;
    arrRoad.push_back(tile);
    // Never checked yet: its traffic is due before every other tile's.
    trafficDue_.push_front(tile);
    _noteLights(*tile);
}

void TRoadLayer::_DelRoad_(const std::shared_ptr<TRoad>& tile)
{
    // Only the list entry and the light are removed here; the array and grid cells are emptied by
    // _Clear.
    const auto it = std::find(arrRoad.begin(), arrRoad.end(), tile);
    if (it != arrRoad.end()) arrRoad.erase(it);
    if (tile) _noteLights(*tile, false);
    if (layer && layer->BuildingLayer) layer->BuildingLayer->_callRoadDeleted(tile);
}

int TRoadLayer::_GetCol(int x, int y) const
{
    const auto tile = _GetTile(x, y);
    return tile ? tile->getCol() : 0;
}

void TRoadLayer::_clearRendered(int x, int y) const
{
    // Resets the ground layer's rendered flag so the cell is drawn again; bounds are checked
    // against the ground layer's own array.
    if (!layer || !layer->GroundLayer) return;
    auto& rendered = layer->GroundLayer->arrRendered;
    if (x >= 0 && y >= 0 && static_cast<size_t>(x) < rendered.size() &&
        static_cast<size_t>(y) < rendered[static_cast<size_t>(x)].size())
        rendered[static_cast<size_t>(x)][static_cast<size_t>(y)] = 0;
}

float TRoadLayer::_waterShare(int x, int y) const
{
    // Without a ground layer every cell reads as dry land.
    if (!layer || !layer->GroundLayer) return 0;
    return layer->GroundLayer->_WaterPercentage(x, y, 1, 1);
}

int TRoadLayer::_RoadPossible(int x, int y, int bridgeAble, int nearWater) const
{
    // A cell with a plain road can take a new road (an upgrade); a bridge cell cannot.
    if (const auto tile = _GetTile(x, y)) return tile->bridge ? 0 : 1;
    if (!_inMap(x, y)) return 0;
    if (layer && !layer->IsFree(x, y)) return 0;
    // nearWater 0 allows only fully dry cells; nearWater 1 allows up to half water. A share of 0.5
    // thus passes with nearWater 1 and otherwise needs bridgeAble.
    if (_waterShare(x, y) <= 0.5f * static_cast<float>(nearWater)) return 1;
    return bridgeAble ? 1 : 0;
}

int TRoadLayer::_Cost(const std::shared_ptr<TStreet>& street, int x, int y) const
{
    // 0 means not buildable.
    if (!street || !_RoadPossible(x, y, street->bridgeAble, street->nearwater)) return 0;
    const auto tile = _GetTile(x, y);
    // An equal or higher street already on the cell costs 0, since nothing would change.
    if (tile && tile->s && tile->s->level >= street->level) return 0;
    const bool water = layer && layer->GroundLayer && layer->GroundLayer->_IsFieldWater(x, y, 0);
    // Prices are truncated: 12.7 becomes 12.
    if (water && street->bridgeAble) return static_cast<int>(std::trunc(street->bridgePrice));
    return static_cast<int>(std::trunc(street->price));
}

std::shared_ptr<TRoad> TRoadLayer::_SetTile(const std::shared_ptr<TStreet>& street, int x, int y,
                                            const std::vector<int>& ign)
{
    if (!street || !_inMap(x, y)) return nullptr;
    _clearRendered(x, y);
    // Empty flags open every direction.
    const std::vector<int> flags = ign.empty() ? std::vector<int>{0, 0, 0, 0} : ign;
    if (layer && layer->BuildingLayer) layer->BuildingLayer->_Clear(x, y);

    std::vector<int> remembered;
    if (const auto old = _GetTile(x, y)) {
        if (old->s && old->s->level > street->level) {
            // The better road stays; it only learns the new connections.
            old->addIgn(flags);
            _UpdateTile(x, y);
            return old;
        }
        // A road of equal or lower level is replaced, but its ignore flags carry over to the new
        // tile.
        remembered = old->ign;
        // neighbours 0 leaves the neighbours' flags alone, so they rejoin the replacement.
        _Clear(x, y, 0);
    }
    // An empty cell, or an old tile with short flags (bridge tiles), starts fully closed. addIgn
    // then opens whatever the new flags open, so {0,0,0,0} joins all neighbours.
    if (remembered.size() < 4) remembered = {1, 1, 1, 1};
    auto tile = TRoad::Create(street, x, y, remembered, this);
    tile->addIgn(flags);
    _AddRoad_(tile);
    _UpdateTile(x, y);
    return tile;
}

void TRoadLayer::_Clear(int x, int y, int neighbours)
{
    const auto tile = _GetTile(x, y);
    if (!tile) return;
    _clearRendered(x, y);
    // The tile stays owned by destroyedRoad, so the callbacks can still use it.
    tile->Destroy();
    _DelRoad_(tile);
    destroyedRoad.push_back(tile);
    arr[static_cast<size_t>(x)][static_cast<size_t>(y)] = nullptr;
    _setGridCell(x, y, nullptr);
    // With neighbours set, the adjacent tiles stop connecting toward this cell.
    if (neighbours) _delIgnTo(x, y);
    _UpdateTile(x, y);
}

void TRoadLayer::_delIgnTo(int x, int y)
{
    // The flag that points back here is set: the east neighbour (direction 1) gets direction 3
    // set.
    for (int i = 0; i < 4; ++i) {
        const auto n = _GetTile(x + GridStepX[i], y + GridStepY[i]);
        if (n && n->ign.size() >= 4) n->ign[static_cast<size_t>(OppositeDirection(i))] = 1;
    }
    _clearRendered(x, y);
}

void TRoadLayer::_garbageCollector()
{
    // Closes every open direction whose neighbour cell is empty; bridge tiles, with short flags,
    // are skipped.
    for (const auto& tile : arrRoad) {
        if (tile->ign.size() < 4) continue;
        for (int i = 0; i < 4; ++i) {
            if (tile->ign[static_cast<size_t>(i)] == 0 &&
                !_GetTile(tile->x + GridStepX[i], tile->y + GridStepY[i]))
                tile->ign[static_cast<size_t>(i)] = 1;
        }
    }
}

void TRoadLayer::_delTile(const std::shared_ptr<TRoad>& tile)
{
    if (!tile) return;
    // Only the given tile goes: a tile that already left the grid leaves
    // whatever stands on its position now alone.
    const auto clearOne = [this](const std::shared_ptr<TRoad>& t) {
        if (_GetTile(t->x, t->y) == t) _Clear(t->x, t->y, 1);
    };
    if (!tile->bridge) {
        clearOne(tile);
        return;
    }
    // The first tile of a bridge has no parent and stands for itself. It is cleared before its
    // children, and the children are walked from a copy of its list.
    std::shared_ptr<TRoad> first = tile->b_parent.lock();
    if (!first) first = tile;
    clearOne(first);
    const auto childs = first->b_childs;
    for (const auto& child : childs) clearOne(child);
}

void TRoadLayer::_UpdateTile(int x, int y)
{
    // Redoes the cell, its eight neighbours and the cells two steps away; the final {0, 0}
    // recomputes the cell once more after all the others.
    static constexpr int around[14][2] = {{0, 0},   {0, -1}, {1, 0},  {0, 1},  {-1, 0},
                                          {-1, -1}, {1, -1}, {1, 1},  {-1, 1}, {0, -2},
                                          {2, 0},   {0, 2},  {-2, 0}, {0, 0}};
    for (const auto& d : around) _UpdateFrame(x + d[0], y + d[1], {});
}

bool TRoadLayer::_joinsBridge(const TRoad& bridgeTile, int direction)
{
    if (!bridgeTile.s || !bridgeTile.s->bridgealign) return false;
    const auto frames = bridgeTile.s->bridgealign->getFrame(direction, 0);
    // Only a bridge tile on the street's first frame for that direction, with no over-car piece
    // (b_sframe < 0), counts as a join.
    return bridgeTile.b_frame == frames[0] && bridgeTile.b_sframe < 0;
}

void TRoadLayer::_UpdateFrame(int x, int y, const std::vector<int>& ign)
{
    // The tiles around a change may lie beyond the map edge: nothing there to
    // redraw, neither on the map nor on the minimap.
    if (!_inMap(x, y)) return;
    // The minimap is refreshed even when the cell holds no road.
    if (layer) layer->_RedrawMM(x, y);
    const auto tile = _GetTile(x, y);
    if (!tile) return;
    _clearRendered(x, y);
    // Bridge tiles keep the frames set when they were made.
    if (tile->bridge) return;

    // Passed flags take the place of the tile's own.
    const std::vector<int>& flags = ign.empty() ? tile->ign : ign;
    int present[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const auto n = _GetTile(x + GridStepX[i], y + GridStepY[i]);
        if (!n) continue;
        if (n->bridge) {
            present[i] = _joinsBridge(*n, i) ? 1 : 0;
        } else {
            const bool ignored =
                static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)];
            present[i] = ignored ? 0 : 1;
        }
    }
    // The lights list is updated after Frame and maskframe, because its test reads the new Frame.
    tile->Frame = tile->getFrame(present[0], present[1], present[2], present[3], 0);
    tile->maskframe = tile->GetMaskFrame();
    _noteLights(*tile);
}

TRoadList TRoadLayer::BuildRoad(const std::shared_ptr<TStreet>& street,
                                const std::vector<int>& points, int line, int bridgeKind)
{
    // An odd trailing number is ignored.
    const int n = static_cast<int>(points.size() / 2);
    TRoadList result(static_cast<size_t>(n));
    if (!street) return result;
    const auto px = [&](int k) { return points[static_cast<size_t>(2 * k)]; };
    const auto py = [&](int k) { return points[static_cast<size_t>(2 * k + 1)]; };
    const auto isWater = [&](int k) { return _waterShare(px(k), py(k)) == 1.0f; };

    int h = -1;
    if (n >= 2) {
        const int dx = px(1) - px(0);
        const int dy = py(1) - py(0);
        // h is set only when the first two points are adjacent; otherwise line tiles stay closed.
        if (std::abs(dx) + std::abs(dy) == 1) h = TAlign::GetAlign(dx, dy);
    }

    int k = 0;
    while (k < n) {
        const float w = _waterShare(px(k), py(k));
        // Dry land, or half water for streets allowed near water, gets a plain tile.
        if (w == 0.0f || (street->nearwater && w == 0.5f)) {
            std::vector<int> ign;
            if (line) {
                ign = {1, 1, 1, 1};
                // Along a line, each tile opens toward the next point except the last tile, and
                // toward the previous point except the first tile.
                if (h >= 0) {
                    if (k != n - 1) ign[static_cast<size_t>(h)] = 0;
                    if (k != 0) ign[static_cast<size_t>(OppositeDirection(h))] = 0;
                }
            }
            result[static_cast<size_t>(k)] = _SetTile(street, px(k), py(k), ign);
            ++k;
            continue;
        }
        // Partly watered cells, and water where the street has no bridge images, are skipped and
        // keep an empty slot.
        if (w != 1.0f || street->bridgeImages.empty()) {
            ++k;
            continue;
        }

        // A bridge from the point before the water (the first point itself when
        // the line starts in water) to the first land point followed by land.
        const int first = k > 0 ? k - 1 : k;
        // Shares land, water, water, land, land at k = 0..4: first = 0, last grows to 3 because
        // cell 2 or cell 3 is water, and it stops at 3 since cells 3 and 4 are land. The bridge
        // covers 0..3 and the loop resumes at k = 4.
        int last = first;
        while (last + 1 < n && (isWater(last) || isWater(last + 1))) ++last;
        k = last + 1;

        std::vector<int> list;
        bool onMap = true;
        for (int t = first; t <= last; ++t) {
            list.push_back(px(t));
            list.push_back(py(t));
            if (!_inMap(px(t), py(t))) onMap = false;
        }
        // Spans that leave the map, or have a single tile, build nothing, and their slots stay
        // empty.
        if (!onMap || last - first + 1 < 2) continue;

        for (int t = first; t <= last; ++t) {
            if (layer && layer->BuildingLayer) layer->BuildingLayer->_Clear(px(t), py(t));
        }
        // Buildings and existing roads on the span are removed before the bridge is made.
        for (int t = first; t <= last; ++t) _Clear(px(t), py(t), 0);

        const auto bridgeStart = TRoad::CreateBridge(street, list, bridgeKind, this);
        if (!bridgeStart) continue;
        _AddRoad_(bridgeStart);
        _UpdateTile(bridgeStart->x, bridgeStart->y);
        result[static_cast<size_t>(first)] = bridgeStart;
        // The children fill the slots after first, in the order of b_childs.
        size_t slot = static_cast<size_t>(first) + 1;
        for (const auto& child : bridgeStart->b_childs) {
            _AddRoad_(child);
            _UpdateTile(child->x, child->y);
            result[slot++] = child;
        }
    }
    return result;
}
