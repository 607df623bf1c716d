#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Object.h"

class TStreet;
class TRoadLayer;
class TTicker;
class TCar;

// One road tile of the city map: its street type, the frame its neighbours
// give it, its place in a bridge, the four lanes the cars stand in, the
// traffic light of a crossing and a smoothed traffic level. Directions:
// 0 = (0, -1), 1 = (+1, 0), 2 = (0, +1), 3 = (-1, 0).
class TRoad : public platform::Object {
public:
    // The road strip frame of a crossing; only crossings carry traffic lights.
    static constexpr int CrossingFrame = 12;

    std::vector<int> way_path_frame;  // route overlay frames queued for this frame
    std::vector<int> way_path_col;    // their colours, 0xRRGGBB
    TRoadLayer* roadLayer = nullptr;
    std::shared_ptr<TStreet> s;
    int x = 0;
    int y = 0;
    int bridge = 0;
    int bridgeKind = 0;  // index into the street's bridge images
    // The first tile of the bridge; none for the first tile itself and for plain roads.
    std::weak_ptr<TRoad> b_parent;
    std::vector<std::shared_ptr<TRoad>> b_childs;  // the other tiles, held by the first
    int b_frame = 0;                               // bridge strip frame drawn with the road
    int b_sframe = 0;  // bridge strip frame drawn over the cars, -1 = none
    int Frame = 0;
    int maskframe = 0;
    // Lane slots, not owning: the car leaving in each direction and the car
    // shown in each lane. The cars fill and clear them as they move.
    std::array<std::weak_ptr<TCar>, 4> car;
    std::array<std::weak_ptr<TCar>, 4> carpos;
    int _col = 0;                        // minimap colour, 0 = not yet computed
    std::shared_ptr<TTicker> _tfticker;  // none while the light is off
    int _tfcounter = 0;                  // 0 to 9 in the light's cycle
    int _tfframe = 0;                    // light phase 0 to 3
    float traffic = 0;                   // smoothed number of occupied lanes
    int lastTrafficCheck = 0;
    std::array<int, 4> checkFor{};
    // Per direction: 1 = do not connect to the neighbour there. Empty on bridge tiles.
    std::vector<int> ign;
    int destroyed = 0;
    int useLevel = 0;  // raised each time a commuter's route through the tile is taken up
    // Order of entering the road layer: the layer's lists of tiles keep it.
    int64_t serial = 0;

    std::vector<int> getIgn() const { return ign; }
    void setIgn(const std::vector<int>& flags) { ign = flags; }
    // A direction stays ignored only when both this tile and the flags say so.
    void addIgn(const std::vector<int>& flags);

    static std::shared_ptr<TRoad> Create(const std::shared_ptr<TStreet>& street, int x, int y,
                                         const std::vector<int>& ign, TRoadLayer* layer);
    // The tiles of one bridge along a straight line of x, y pairs; returns the
    // first tile, which holds the others. None for a street without bridge
    // images or a line of fewer than two tiles.
    static std::shared_ptr<TRoad> CreateBridge(const std::shared_ptr<TStreet>& street,
                                               const std::vector<int>& tiles, int kind,
                                               TRoadLayer* layer);
    void _AddBridgeChild(const std::shared_ptr<TRoad>& tile);

    // Non-zero when a car may enter with the step (dx, dy): a crossing with a
    // traffic light lets through x movement in phase 0 and y movement in phase 2.
    int AllowToDrive(int dx, int dy) const;
    void InitTrafficLights();
    // 1 when fewer cars than the frame allows leave the tile in the direction,
    // not counting the given car.
    int AlignAvailable(const TCar* movingCar, int direction) const;
    void DeInitTrafficLights();
    // Advances the light by the whole seconds passed since the last call.
    void UpdateTrafficLights();
    float Speed() const;

    // The road surface (or, on a bridge tile, the bridge piece) at screen
    // (x, y); (mx, my) is the unscaled map-pixel position for the pre-render
    // panel. 0 when the surface was to be queued and the panel refused it.
    int Draw(float sx, float sy, int trafficView, int noQueue, float mx, float my);
    // The route overlay frames queued this frame, then empties the lists.
    void drawPath(float sx, float sy);
    // The bridge piece drawn over the cars, for span tiles.
    void DrawBridge(float sx, float sy, int trafficView);
    void useTraffiLightColor() const;
    void DrawTrafficLights(float sx, float sy);
    void DrawMask(float sx, float sy);
    // The directions a car in the lane may take next.
    const std::vector<int>& GetAlign(int lane) const;
    int CountCars() const;
    // The cars standing on the tile drawn at (sx, sy), back to front: lane 2,
    // lane 1 when its car drives along x, lane 3, lane 1 along y, lane 0.
    void DrawCars(float sx, float sy, float scaleX, float scaleY);
    int GetMaskFrame() const;
    int CarFree() const;
    // Minimap colour as 0xAARRGGBB.
    int getCol();
    // Offset of a car in the lane moving in the direction at progress 0..1,
    // relative to where the tile is drawn, at scale 1; lifted on bridges.
    void GetPosition(int lane, int direction, float progress, float& px, float& py) const;
    // 1 on curves, crossings, junctions and single tiles.
    int JamPos() const { return Frame > 7 ? 1 : 0; }
    int getFrame(int n0, int n1, int n2, int n3, int variant) const;
    int IsValid() const { return destroyed ? 0 : 1; }
    void Destroy() { destroyed = 1; }
};

using TRoadPtr = std::shared_ptr<TRoad>;
