#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Image.h"
#include "platform/Object.h"

class TLayer;
class TPicturePlugin;
class TInfluenceMask;
class BColor;
class TWaiter;
class TDataFile;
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
};

using TGroundPtr = std::shared_ptr<TGround>;

// The ground and water tiles of the map: random looks from the "ground" and
// "water" plugins, river banks from the water neighbours, animated water, the
// black surround, the caustics background, delete marks, the influence tint
// pass-through and the minimap colours. Static images go once into the
// pre-render panel (TOPPanel) and are drawn from there.
class TGroundLayer : public platform::Object {
public:
    TLayer* layer = nullptr;
    int delMark = 0;  // delete marks are set for this frame
    std::vector<int> delX;
    std::vector<int> delY;
    std::vector<std::vector<TGroundPtr>> arr;  // [x][y]
    // [x][y]: the tile's current look is in the pre-render panel.
    std::vector<std::vector<uint8_t>> arrRendered;
    // [x + Width / 2][y + Height / 2] for the black surround tile (x, y).
    std::vector<std::vector<uint8_t>> arrBlackTileRendered;
    std::shared_ptr<TInfluenceMask> infMask;  // influence mask shown this frame
    int preRendered = 0;                      // the whole map has been queued once

    // Class-level images, plugin lists and caustics offsets (Prepare).
    static platform::ImagePtr riverBankImage;
    static platform::ImagePtr riverBankEarthImage;
    static platform::ImagePtr causticsImage1;
    static platform::ImagePtr causticsImage2;
    static platform::ImagePtr blackTileImage;
    static platform::ImagePtr deleteMarkImage;
    static float causticsOffset1;
    static float causticsOffset2;
    static std::vector<std::shared_ptr<TPicturePlugin>> waterPlugins;
    static std::vector<std::shared_ptr<TPicturePlugin>> groundPlugins;
    static TLayer* groundDrawMap;  // the map of the last tile drawn
    // Drops the images and lists and zeroes the offsets (tests).
    static void ResetClassState();

    // Loads the images and sorts the "water" and "ground" plugins.
    static void Prepare();
    // Queues the whole map and its black surround once.
    void preRender();
    // Empties the pre-render panel.
    void Destroy();
    void setInfluenceMask(const std::shared_ptr<TInfluenceMask>& mask);
    // Marks a tile for this frame; 0 when it was marked already.
    int markTileForDelete(int x, int y);
    // The caustics background under the view (and the first-frame pre-render).
    void DrawBackground();
    // Draws tile (x, y) when it is not in the panel yet, or tinted with the
    // colour; its delete mark; the road surface and the road overlays.
    void Draw(int x, int y, const std::shared_ptr<BColor>& color, int blockedByGui);
    // One tile of the black surround outside the map.
    void drawBlackTile(int x, int y, int force);
    // Clears the delete marks and the influence mask.
    void EndDraw();
    static std::shared_ptr<TGroundLayer> _create(TLayer* map);
    static void _AddWater(const std::shared_ptr<TPicturePlugin>& p);
    static void _AddGround(const std::shared_ptr<TPicturePlugin>& p);
    void _onSave(TDataFile& file);
    void _Clear(int water);
    // Water share of a rectangle: water 1, bank 0.5, else 0, over w x h.
    float _WaterPercentage(int x, int y, int w, int h) const;
    float _PicturePluginWaterPercentage(const TPicturePlugin& p, int x, int y) const;
    // Recomputes the bank frame of a land tile from its four neighbours.
    void _UpdateTile(int x, int y);
    int _GetCol(int x, int y) const;
    int _IsFieldWater(int x, int y, int defaultValue) const;
    // Sets a tile from the plugin, or from a random water or ground plugin
    // when none is given, and updates the banks around it.
    void _SetTile(int x, int y, int water, const std::shared_ptr<TPicturePlugin>& p);
    TGroundPtr _GetTile(int x, int y) const;
    // Covers the viewport with copies of the image at the current scale.
    static void TileImage(const platform::ImagePtr& image, float x, float y, int frame);

    // The unscaled map-pixel position of tile (x, y) for the pre-render panel;
    // independent of the zoom and the camera.
    void _PanelPos(int x, int y, float& mx, float& my) const;
    int _InMap(int x, int y) const;
};

using TGroundLayerPtr = std::shared_ptr<TGroundLayer>;

// Draws an image frame at screen (sx, sy) and, unless noQueue is set, queues
// it for the pre-render panel layer at unscaled map position (mx, my). 1 when
// nothing had to be queued or the panel took the image; 0 when it lies
// outside the panel grid (it must then be drawn singly every frame).
int drawImageAndQueue(const platform::ImagePtr& image, float sx, float sy, int frame, int noQueue,
                      float mx, float my, int layer);
// Draws a pre-render panel layer at the map's view position.
void drawPreRenderedPanel(const TLayer& map, int layer);
