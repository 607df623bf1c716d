#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "city/roads/TRoad.h"
#include "platform/Image.h"
#include "platform/Object.h"

class TLayer;
class TStreet;
class TDataFile;
class TBuilding;
class TWay;

using TRoadList = std::vector<std::shared_ptr<TRoad>>;

// The road tiles of the city map, in a grid and in a list: builds roads and
// bridges along a line, prices and removes them, keeps every tile's frame in
// step with its neighbours, runs traffic lights and traffic levels, draws the
// tiles with their overlays and finds commuting routes over the nearby roads.
class TRoadLayer : public platform::Object {
public:
    TLayer* layer = nullptr;
    std::vector<std::vector<std::shared_ptr<TRoad>>> arr;  // [x][y], map width x height
    TRoadList arrRoad;                                     // every tile, in creation order
    int mask = 0;                                          // draw the direction masks this frame
    float mx = 0;
    float my = 0;
    // Tiles marked this frame (road preview, destroy square) and the kind of
    // each mark: 0 not possible, 1 possible, 2 end tile, -2 to be destroyed.
    int _rm_u = 0;
    std::vector<int> _rm_x;
    std::vector<int> _rm_y;
    std::vector<int> _rm_a;
    int showtrafficcolors = 0;
    float way_radius = 35.0f;  // route search area, in tiles
    TRoadList destroyedRoad;   // tiles removed so far, for the road-destroyed callbacks

    // Class-level: the route overlay strip and the overlay frame of each pair
    // of steps (to the previous and to the next route tile), indexed +1.
    struct ClassState {
        platform::ImagePtr wayPathImage;
        int wayPathFrames[3][3][3][3] = {};

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    static void Prepare();
    void Destroy();
    // Queues the route overlay on every tile of a route, in the colour 0xRRGGBB.
    void _useWay(const TRoadList& tiles, int colour);
    // Advances the light of every crossing that has one (the map's
    // simulation step, once a frame).
    void UpdateTrafficLights();
    void _setTileWayFrame(const TRoad* previous, TRoad* tile, const TRoad* next, int colour);
    static void _getTileDxDy(const TRoad& a, const TRoad& b, int& dx, int& dy);
    void _setWayPathTileFrame(TRoad* tile, int dx1, int dy1, int dx2, int dy2, int colour);
    int _getWayPathTileFrame(int dx1, int dy1, int dx2, int dy2) const;
    // Adds a section "road" with the tile count and one empty section per tile.
    void _onSave(TDataFile& file) const;
    void _UpdateRoadTraffic(TRoad& tile);
    // Each tile's traffic level, once a second: only the tiles due are touched.
    void UpdateRoadTraffic();
    // The road surface of tile (x, y) at screen (sx, sy); bridge tiles are
    // drawn by the building pass instead. 0 when the surface was to be queued
    // for the pre-render panel and the panel could not take it (the tile must
    // then be drawn singly every frame), else 1.
    int Draw(int x, int y, float sx, float sy, int unused, int noQueue, float mapX, float mapY);
    // Route overlay, direction mask and mark of tile (x, y).
    void DrawMask(int x, int y, float sx, float sy, int alphaFlag);
    void _AddRoad_(const std::shared_ptr<TRoad>& tile);
    void _DelRoad_(const std::shared_ptr<TRoad>& tile);
    int _GetCol(int x, int y) const;
    // Clears this frame's marks and switches.
    void EndDraw();
    // A route for a commuter from building a to building b; none when there is none.
    std::shared_ptr<TWay> findWay(const std::shared_ptr<TBuilding>& a,
                                  const std::shared_ptr<TBuilding>& b) const;
    // Searches the way's route again; 1 when one was found.
    int recalculateWay(TWay& way, int flag) const;
    // The route search between the two buildings' footprints (first rotation).
    TRoadList _findWay(const TBuilding& a, const TBuilding& b) const;
    // The route search between two building footprints (corner x, y, width,
    // depth): start and target tiles border the footprints, and only roads
    // within way_radius of the start's corner are passable. Listed from the
    // target side; empty when there is no route.
    TRoadList _findWayBetween(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) const;
    // Road tiles within r of (x, y).
    TRoadList _getArea(float x, float y, float r) const;
    int _RoadPossible(int x, int y, int bridgeAble, int nearWater) const;
    int _Cost(const std::shared_ptr<TStreet>& street, int x, int y) const;
    // Road tiles on the ring around a footprint; the ring's corners only with corners set.
    TRoadList _RoadEnclosed(int x, int y, int w, int h, int corners) const;
    void _Clear(int x, int y, int neighbours);
    void _delIgnTo(int x, int y);
    // Builds along the points (x0, y0, x1, y1, ...): plain tiles on land,
    // bridges over water. One slot per point, empty where nothing was built.
    TRoadList BuildRoad(const std::shared_ptr<TStreet>& street, const std::vector<int>& points,
                        int line, int bridgeKind);
    int _MarkTile(int x, int y, int kind);
    std::shared_ptr<TRoad> _SetTile(const std::shared_ptr<TStreet>& street, int x, int y,
                                    const std::vector<int>& ign);
    void _garbageCollector();
    // Removes the tile; a bridge tile removes its whole bridge.
    void _delTile(const std::shared_ptr<TRoad>& tile);
    void _UpdateTile(int x, int y);
    void _UpdateFrame(int x, int y, const std::vector<int>& ign);
    // The tile at (x, y); none outside the map.
    const std::shared_ptr<TRoad>& _GetTile(int x, int y) const;
    // The same without a reference of its own, for walks over many tiles.
    TRoad* TileAt(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < gridWidth_ && y < gridHeight_
                   ? grid_[static_cast<size_t>(x) * static_cast<size_t>(gridHeight_) +
                           static_cast<size_t>(y)]
                   : nullptr;
    }
    // The crossings with a traffic light, in the order the tiles entered the
    // layer, and the tiles in the order their traffic is due.
    const std::vector<TRoad*>& LightTiles() const { return lights_; }
    const std::deque<std::weak_ptr<TRoad>>& TrafficSchedule() const { return trafficDue_; }
    static std::shared_ptr<TRoadLayer> _create(TLayer* map);
    static TRoadList _findRoad(int width, int height, const TRoadList& starts,
                               const TRoadList& targets, const TRoadList& area);

private:
    // Puts the tile on the lights list or takes it off, as its frame says
    // (off when it leaves the layer).
    void _noteLights(TRoad& tile, bool inLayer = true);
    void _setGridCell(int x, int y, TRoad* tile);

    std::vector<TRoad*> grid_;  // the tiles of arr, not owning
    int gridWidth_ = 0;
    int gridHeight_ = 0;
    std::vector<TRoad*> lights_;
    // Every tile, oldest traffic check first; tiles that left the layer are
    // dropped when they come up.
    std::deque<std::weak_ptr<TRoad>> trafficDue_;
    int64_t nextSerial_ = 1;

    // Whether a plain road joins the bridge tile standing in the direction
    // from it: only the ramp of a bridge leading away in that direction does.
    static bool _joinsBridge(const TRoad& bridgeTile, int direction);
    int _inMap(int x, int y) const;
    int _isMarked(int x, int y, int* kind) const;
    void _clearRendered(int x, int y) const;
    float _waterShare(int x, int y) const;
};

inline TRoadLayer::ClassState& TRoadLayer::State()
{
    static ClassState state;
    return state;
}

// The route overlay table, stored under both orders of the two steps.
void setWayPathFrame(int dx1, int dy1, int dx2, int dy2, int frame);
int getWayPathFrame(int dx1, int dy1, int dx2, int dy2);
