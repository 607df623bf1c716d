#pragma once

#include <memory>

#include "platform/Object.h"

class TPicturePlugin;
class TWaiter;
class TGroundLayer;

// One ground or water tile of the map.
class TGround : public platform::Object {
public:
    std::shared_ptr<TPicturePlugin> p;  // the plugin whose pictures the tile shows
    int water = 0;                      // the plugin is a "water" plugin
    int wateranim = 0;                  // an animated water tile
    int waterframe = -1;                // river-bank frame 0..29, -1 without a bank
    int x = 0;
    int y = 0;
    int _col = 0;                       // cached minimap colour, 0 until first asked
    std::shared_ptr<TWaiter> w_waiter;  // interval of an animated water tile
    TGroundLayer* groundLayer = nullptr;

    // A tile of the plugin; one water tile in five (global random source) is animated.
    static std::shared_ptr<TGround> Create(const std::shared_ptr<TPicturePlugin>& p, int x, int y,
                                           TGroundLayer* groundLayer);
    // Draws the tile at screen (sx, sy) and, unless noQueue, queues its static
    // images for the pre-render panel at unscaled map position (mx, my). The
    // edge flags add the plugin's edge pictures and the bank's earth rim on
    // the map's two front edges. 1 when everything that was to be queued was
    // taken by the panel.
    int Draw(float sx, float sy, int leftFrontEdge, int rightFrontEdge, int noQueue, float mx,
             float my);
    int _IsNearWater() const { return waterframe >= 0 ? 1 : 0; }
    // Restarts the interval of an animated tile with a new random length.
    void _PrepareWater();
    // Swaps the plugin once the interval has run out (option "show water image change").
    void _UpdateWater();
    void _ChangeWaterTile();
    // Minimap colour: water, bank or land.
    int GetCol();

    // The minimap colours (ARGB) of water, river bank and land.
    static constexpr int waterColour = static_cast<int>(0xFF405779u);
    static constexpr int bankColour = static_cast<int>(0xFFC2A890u);
    static constexpr int landColour = static_cast<int>(0xFF807D5Au);
};

using TGroundPtr = std::shared_ptr<TGround>;
