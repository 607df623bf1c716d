#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/config/TConfig.h"
#include "city/map/GridDirection.h"
#include "city/map/TJump.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TWay.h"
#include "platform/Image.h"

namespace {

bool inTable(int dx1, int dy1, int dx2, int dy2)
{
    const auto ok = [](int v) { return v >= -1 && v <= 1; };
    return ok(dx1) && ok(dy1) && ok(dx2) && ok(dy2);
}

// Whether a bridge runs along x; its tiles lie on one line with its first tile.
bool bridgeAlongX(const TRoad& tile)
{
    const std::shared_ptr<TRoad> parent = tile.b_parent.lock();
    const TRoad& first = parent ? *parent : tile;
    for (const auto& child : first.b_childs) {
        if (child->x != first.x) return true;
        if (child->y != first.y) return false;
    }
    return false;
}

// The tiles of a search area by cell: the first area tile listed for each
// cell of a width x height grid.
class AreaIndex {
public:
    void Fill(int width, int height, const TRoadList& area)
    {
        Clear();
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
        if (cells_.size() != cells) cells_.assign(cells, nullptr);
        for (const auto& tile : area) {
            if (!tile || !Inside(tile->x, tile->y)) continue;
            const std::shared_ptr<TRoad>*& cell = cells_[Index(tile->x, tile->y)];
            if (cell) continue;
            cell = &tile;
            filled_.push_back(Index(tile->x, tile->y));
        }
    }

    // The area tile at the cell; none outside the grid or where the area has none.
    const std::shared_ptr<TRoad>* At(int x, int y) const
    {
        return Inside(x, y) ? cells_[Index(x, y)] : nullptr;
    }

    // Drops the references into the last area, which the caller owns.
    void Clear()
    {
        for (const size_t i : filled_) cells_[i] = nullptr;
        filled_.clear();
    }

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(x) * static_cast<size_t>(height_) + static_cast<size_t>(y);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<const std::shared_ptr<TRoad>*> cells_;
    std::vector<size_t> filled_;
};

}  // namespace

void setWayPathFrame(int dx1, int dy1, int dx2, int dy2, int frame)
{
    if (!inTable(dx1, dy1, dx2, dy2)) return;
    TRoadLayer::State().wayPathFrames[dx1 + 1][dy1 + 1][dx2 + 1][dy2 + 1] = frame;
    TRoadLayer::State().wayPathFrames[dx2 + 1][dy2 + 1][dx1 + 1][dy1 + 1] = frame;
}

int getWayPathFrame(int dx1, int dy1, int dx2, int dy2)
{
    // Steps between tiles that are not neighbours have no overlay shape.
    if (!inTable(dx1, dy1, dx2, dy2)) return 0;
    return TRoadLayer::State().wayPathFrames[dx1 + 1][dy1 + 1][dx2 + 1][dy2 + 1];
}

void TRoadLayer::Prepare()
{
    const int tw = Config().tileWidth;
    const int th = Config().tileHeight;
    State().wayPathImage =
        platform::Image::LoadOwnAnim("data/gfx/felder/way_path.png", tw, th, 0, 12);
    if (State().wayPathImage) State().wayPathImage->SetHandle(0, 0.5f * static_cast<float>(th));

    // The overlay frames follow the road frames: straight, single, dead ends,
    // curves.
    setWayPathFrame(0, -1, 0, 1, 0);
    setWayPathFrame(-1, 0, 1, 0, 1);
    setWayPathFrame(0, 0, 0, 0, 2);
    setWayPathFrame(0, -1, 0, 0, 4);
    setWayPathFrame(0, 1, 0, 0, 5);
    setWayPathFrame(1, 0, 0, 0, 6);
    setWayPathFrame(-1, 0, 0, 0, 7);
    setWayPathFrame(-1, 0, 0, -1, 8);
    setWayPathFrame(0, -1, 1, 0, 9);
    setWayPathFrame(0, 1, 1, 0, 10);
    setWayPathFrame(-1, 0, 0, 1, 11);
}

void TRoadLayer::_getTileDxDy(const TRoad& a, const TRoad& b, int& dx, int& dy)
{
    dx = b.x - a.x;
    dy = b.y - a.y;
}

int TRoadLayer::_getWayPathTileFrame(int dx1, int dy1, int dx2, int dy2) const
{
    return getWayPathFrame(dx1, dy1, dx2, dy2);
}

void TRoadLayer::_setWayPathTileFrame(TRoad* tile, int dx1, int dy1, int dx2, int dy2, int colour)
{
    const int frame = _getWayPathTileFrame(dx1, dy1, dx2, dy2);
    if (frame < 0 || !tile) return;
    tile->way_path_frame.push_back(frame);
    tile->way_path_col.push_back(colour);
}

void TRoadLayer::_setTileWayFrame(const TRoad* previous, TRoad* tile, const TRoad* next, int colour)
{
    if (!tile) return;
    int dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
    if (previous) _getTileDxDy(*tile, *previous, dx1, dy1);
    if (next) _getTileDxDy(*tile, *next, dx2, dy2);
    // Looked up by (dx, dy), the order the table is filled in, so that the
    // overlay shows the same shape as the road frame under it.
    _setWayPathTileFrame(tile, dx1, dy1, dx2, dy2, colour);
}

void TRoadLayer::_useWay(const TRoadList& tiles, int colour)
{
    TRoadList route;
    for (const auto& tile : tiles) {
        if (tile) route.push_back(tile);
    }
    for (size_t i = 0; i < route.size(); ++i) {
        const TRoad* previous = i > 0 ? route[i - 1].get() : nullptr;
        const TRoad* next = i + 1 < route.size() ? route[i + 1].get() : nullptr;
        _setTileWayFrame(previous, route[i].get(), next, colour);
    }
}

TRoadList TRoadLayer::_RoadEnclosed(int x, int y, int w, int h, int corners) const
{
    TRoadList found;
    if (arr.empty()) return found;
    const int width = static_cast<int>(arr.size());
    const int height = static_cast<int>(arr[0].size());
    // Only the part of the ring that lies on the map is visited.
    const int i0 = std::max(x - 1, 0);
    const int i1 = std::min(x + w, width - 1);
    const int j0 = std::max(y - 1, 0);
    const int j1 = std::min(y + h, height - 1);
    for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) {
            const bool side = i == x - 1 || i == x + w;
            const bool end = j == y - 1 || j == y + h;
            if (!side && !end) continue;
            if (side && end && !corners) continue;
            if (auto tile = arr[static_cast<size_t>(i)][static_cast<size_t>(j)])
                found.push_back(std::move(tile));
        }
    }
    return found;
}

TRoadList TRoadLayer::_getArea(float x, float y, float r) const
{
    TRoadList found;
    if (arr.empty() || !(r >= 0)) return found;
    const float width = static_cast<float>(arr.size());
    const float height = static_cast<float>(arr[0].size());
    // Clipped to the map before the truncation, so no radius reaches beyond it.
    const int j0 = static_cast<int>(std::trunc(std::clamp(y - r, 0.0f, height - 1)));
    const int j1 = static_cast<int>(std::trunc(std::clamp(y + r, -1.0f, height - 1)));
    const int i0 = static_cast<int>(std::trunc(std::clamp(x - r, 0.0f, width - 1)));
    const int i1 = static_cast<int>(std::trunc(std::clamp(x + r, -1.0f, width - 1)));
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const auto& tile = arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (!tile) continue;
            const float dx = static_cast<float>(i) - x;
            const float dy = static_cast<float>(j) - y;
            if (std::sqrt(dx * dx + dy * dy) <= r) found.push_back(tile);
        }
    }
    return found;
}

std::shared_ptr<TWay> TRoadLayer::findWay(const std::shared_ptr<TBuilding>& a,
                                          const std::shared_ptr<TBuilding>& b) const
{
    auto way = TWay::Create({}, a, b);
    return recalculateWay(*way, 0) ? way : nullptr;
}

int TRoadLayer::recalculateWay(TWay& way, int /*flag*/) const
{
    const auto start = way.Start.lock();
    const auto target = way.target.lock();
    way.usePath(start && target ? _findWay(*start, *target) : TRoadList{});
    return way.road.empty() ? 0 : 1;
}

TRoadList TRoadLayer::_findWay(const TBuilding& a, const TBuilding& b) const
{
    const auto size = [](const TBuilding& building, bool depth) {
        if (!building.p) return 1;
        return depth ? building.p->SizeY[0] : building.p->SizeX[0];
    };
    return _findWayBetween(a.x, a.y, size(a, false), size(a, true), b.x, b.y, size(b, false),
                           size(b, true));
}

TRoadList TRoadLayer::_findWayBetween(int ax, int ay, int aw, int ah, int bx, int by, int bw,
                                      int bh) const
{
    const TRoadList starts = _RoadEnclosed(ax, ay, aw, ah, 0);
    const TRoadList targets = _RoadEnclosed(bx, by, bw, bh, 0);
    const TRoadList area = _getArea(static_cast<float>(ax), static_cast<float>(ay), way_radius);
    const int width = static_cast<int>(arr.size());
    const int height = arr.empty() ? 0 : static_cast<int>(arr[0].size());
    return _findRoad(width, height, starts, targets, area);
}

TRoadList TRoadLayer::_findRoad(int width, int height, const TRoadList& starts,
                                const TRoadList& targets, const TRoadList& area)
{
    // The area tiles by cell, in a grid kept between searches: only the cells
    // this search fills are cleared again, so a search costs what its area
    // holds, not what the map holds.
    static AreaIndex index;
    index.Fill(width, height, area);

    TJump::Init(width, height);
    for (const auto& tile : area) {
        if (!tile) continue;
        uint8_t blocked[4] = {0, 0, 0, 0};
        if (tile->ign.size() >= 4) {
            for (size_t i = 0; i < 4; ++i) blocked[i] = tile->ign[i] ? 1 : 0;
        }
        if (tile->bridge) {
            // A bridge is left and entered only along its axis: sideways
            // there is water or a road the bridge does not join.
            const bool alongX = bridgeAlongX(*tile);
            for (int i = 0; i < 4; ++i) {
                if ((i % 2 == 1) != alongX) blocked[i] = 1;
            }
        } else {
            // A bridge neighbour is joined exactly as the road's frame shows
            // it: its ramp leading away is, whatever the road's own flag says.
            for (int i = 0; i < 4; ++i) {
                const auto* neighbour = index.At(tile->x + GridStepX[i], tile->y + GridStepY[i]);
                if (neighbour && (*neighbour)->bridge)
                    blocked[i] = _joinsBridge(**neighbour, i) ? 0 : 1;
            }
        }
        TJump::defineWay(tile->x, tile->y, blocked[0], blocked[1], blocked[2], blocked[3]);
    }
    for (const auto& tile : targets) {
        if (tile) TJump::defineTarget(tile->x, tile->y);
    }
    for (const auto& tile : starts) {
        if (tile) TJump::defineStart(tile->x, tile->y);
    }

    TRoadList route;
    for (auto node = TJump::Get(-1); node; node = node->lastObj) {
        if (const auto* tile = index.At(node->x, node->y)) route.push_back(*tile);
    }
    index.Clear();
    return route;
}
