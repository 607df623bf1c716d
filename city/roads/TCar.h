#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/Object.h"

class TBuilding;
class TCarVehicle;
class TTicker;
class TRoad;
class TFastRandom;

// A car a building sends onto the roads. It stands in one of the four lanes
// (quarters) of a road tile, drives from quarter to quarter and tile to tile
// along the directions the road allows, waits at red lights and in jams,
// fades in on its first quarter and out on its last.
//
// Lanes: 0 north-east, 1 south-east, 2 south-west, 3 north-west quarter.
// Directions: 0 = (0, -1), 1 = (+1, 0), 2 = (0, +1), 3 = (-1, 0).
class TCar : public platform::Object {
public:
    using RoadGrid = std::vector<std::vector<std::shared_ptr<TRoad>>>;

    static constexpr int blend_FadeIn = 0;
    static constexpr int blend_Solid = 1;
    static constexpr int blend_BeforeFadeOut = 2;
    static constexpr int blend_FadeOut = 3;
    static constexpr int blend_InVisible = 4;

    std::weak_ptr<TBuilding> b;  // not owning: a car may outlive its building while it fades
    std::shared_ptr<TCarVehicle> c;
    int carFrame = 0;                 // which of the vehicle's pictures
    std::shared_ptr<TTicker> ticker;  // 60 a second, the frame time
    float x = 0;
    float y = 0;
    std::array<int, 4> _frame{2, 1, 0, 3};  // picture frame per direction
    std::shared_ptr<TRoad> _r;
    int _p = 0;     // lane on _r
    int _a = 0;     // direction it leaves the lane in
    int __a = 0;    // direction it arrived with (and drives along in this lane)
    float _pr = 0;  // progress through the lane, 0..1
    int jam = 0;
    int prfALign = 0;
    int blendMode = blend_FadeIn;
    int mustDeleted = 0;

    // A car on the road, in a random lane; takes its lane only when the tile
    // is completely free. None without a road. carFrame < 0 picks a random
    // picture.
    static std::shared_ptr<TCar> Create(const std::shared_ptr<TCarVehicle>& vehicle,
                                        const std::shared_ptr<TRoad>& road, const RoadGrid& roads,
                                        const std::shared_ptr<TBuilding>& building, int carFrame);
    void SetPosition(const std::shared_ptr<TRoad>& road, const RoadGrid& roads);
    // Draws the car for its road tile drawn at (sx, sy) with the current alpha.
    void Draw(float sx, float sy, float scaleX, float scaleY);
    void fadeOut();
    // One step of driving; roads is the road layer's grid of width x height.
    void Update(const RoadGrid& roads, int width, int height);
    // A direction out of the allowed ones: the one toward the busiest
    // neighbouring road when allowed, else a random one; -1 when none is allowed.
    int GetAlign(const std::vector<int>& allowed);
    // Gives up its lane and direction slots.
    void remove();
    // Holds its lane on a road that still exists.
    int IsActive() const;

    // The picture frame shown: the direction the car drives along in its lane.
    int currentFrame() const;

private:
    TFastRandom* random() const;
    std::shared_ptr<TCar> self();
};

using TCarPtr = std::shared_ptr<TCar>;
