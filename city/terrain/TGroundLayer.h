#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "city/map/TOPPanel.h"
#include "city/terrain/TGround.h"
#include "platform/Image.h"
#include "platform/Object.h"

class TLayer;
class TPicturePlugin;
class TInfluenceMask;
class BColor;
class TDataFile;
class TGroundLayer;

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
    // [x + Width / 2][y + Height / 2] for the black surround tile (x, y): 1
    // where the panel shows it.
    std::vector<std::vector<uint8_t>> arrBlackTileRendered;
    std::shared_ptr<TInfluenceMask> infMask;  // influence mask shown this frame
    int preRendered = 0;                      // the whole map has been queued once

    // Class-level images, plugin lists and caustics offsets (Prepare).
    struct ClassState {
        platform::ImagePtr riverBankImage;
        platform::ImagePtr riverBankEarthImage;
        platform::ImagePtr causticsImage1;
        platform::ImagePtr causticsImage2;
        platform::ImagePtr blackTileImage;
        platform::ImagePtr deleteMarkImage;
        float causticsOffset1 = 0;
        float causticsOffset2 = 0;
        std::vector<std::shared_ptr<TPicturePlugin>> waterPlugins;
        std::vector<std::shared_ptr<TPicturePlugin>> groundPlugins;
        TLayer* groundDrawMap = nullptr;  // the map of the last tile drawn

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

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
    // One tile of the black surround outside the map, where the panel does
    // not show it (beyond the panel grid).
    void drawBlackTile(int x, int y, int force);
    // The black surround is part of the panel's ground layer: cells the map
    // reaches into get it painted around the map when they are made, and the
    // rest of the grid shows one shared cell of surround.
    void _prepareSurround();
    // Pastes the surround tiles reaching into a cell; withMap leaves the
    // map's own tiles out (without, the cell is surround throughout).
    void _paintSurround(platform::Pixmap& cell, int column, int row, bool withMap) const;
    static void _paintSurroundCell(platform::Object* self, platform::Pixmap& cell, int column,
                                   int row);
    static void _paintEmptyCell(platform::Object* self, platform::Pixmap& cell);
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
    // The same, drawing only the copies that reach into the rectangle (all
    // without one).
    static void _TileImage(const platform::ImagePtr& image, float x, float y,
                           const TOPPanel::ScreenRect* within);

    // The unscaled map-pixel position of tile (x, y) for the pre-render panel;
    // independent of the zoom and the camera.
    void _PanelPos(int x, int y, float& mx, float& my) const;
    int _InMap(int x, int y) const;
};

inline TGroundLayer::ClassState& TGroundLayer::State()
{
    static ClassState state;
    return state;
}

using TGroundLayerPtr = std::shared_ptr<TGroundLayer>;

// Draws an image frame at screen (sx, sy) and, unless noQueue is set, queues
// it for the pre-render panel layer at unscaled map position (mx, my). 1 when
// nothing had to be queued or the panel took the image; 0 when it lies
// outside the panel grid (it must then be drawn singly every frame).
int drawImageAndQueue(const platform::ImagePtr& image, float sx, float sy, int frame, int noQueue,
                      float mx, float my, int layer);
// Draws a pre-render panel layer at the map's view position.
void drawPreRenderedPanel(const TLayer& map, int layer);
