#pragma once

#include <memory>

#include "platform/Object.h"

class TFastRandom;

// A tree on one tile of the building layer's grid.
class TTree : public platform::Object {
public:
    int x = 0;
    int y = 0;
    int Frame = 0;  // frame of the class-level tree image of TBuildingLayer
    int _col = 0;   // cached minimap colour

    // A tree with the given frame, or a random frame 0..14 when frame < 0.
    static std::shared_ptr<TTree> Create(int x, int y, int frame, TFastRandom& random);
    // Draws the tree image at screen (sx, sy) with the current colour, alpha and scale.
    void Draw(float sx, float sy) const;
    // Minimap colour: 0xFF706F4D for frames 0 to 15, 0xFF (the bare "$FF") for others.
    int GetCol();
};

using TTreePtr = std::shared_ptr<TTree>;
