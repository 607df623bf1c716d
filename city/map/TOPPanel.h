#pragma once

// The pre-render panel (TOPPanel) and the images queued for it (TOPData).

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "platform/Callback.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/Pixmap.h"

// One image queued for the pre-render panel: its position in unscaled map
// pixels, the frame and the panel layer.
class TOPData : public platform::Object {
public:
    platform::ImagePtr img;
    float x = 0;
    float y = 0;
    int Frame = 0;
    int layer = 0;

    static std::shared_ptr<TOPData> Create(const platform::ImagePtr& img, float x, float y,
                                           int frame, int layer);
};

// The pre-render panel: layers of 48 x 48 cells of 512 x 512 pixels, centred
// on unscaled map pixel (0, 0). Static tile images are pasted into the cells
// once and the cells are drawn instead of the single tiles. A layer may have
// a base: a painter that gives every new cell of the layer its first pixels,
// and one shared image drawn wherever the layer has no cell (the ground
// layer's black surround: cells are made only around the map, the rest of
// the grid shows the one black cell). A cell the panel holds is made when it
// is first drawn or asked for: until then the images pasted into it wait in
// order, so the cells of a large map off the screen cost no memory and no
// time. Class-level state only.
class TOPPanel : public platform::Object {
public:
    static constexpr int panelPixmapSize = 512;
    static constexpr int panelGridSize = 48;
    static constexpr int panelLayers = 2;
    using Grid = std::array<std::array<platform::ImagePtr, panelGridSize>, panelGridSize>;

    // Cells are told apart in blocks of this many pixels.
    static constexpr int coverBlock = 32;
    static constexpr int coverBlocks = panelPixmapSize / coverBlock;
    // Per block row, one bit per block column: opaque throughout.
    using Cover = std::array<uint32_t, coverBlocks>;
    struct KnownCover {
        bool known = false;
        Cover blocks{};
        bool operator==(const KnownCover&) const = default;
    };

    // A paste waiting for its cell to be made: the image frame and where its
    // top left corner lies in the cell.
    struct Waiting {
        platform::ImagePtr image;
        int frame = 0;
        int x = 0;
        int y = 0;
        bool operator==(const Waiting&) const = default;
    };
    template <typename T>
    using PerCell =
        std::array<std::array<std::array<T, panelGridSize>, panelGridSize>, panelLayers>;

    // The panel's class-level state; Prepare puts all of it back to this.
    struct ClassState {
        std::deque<std::shared_ptr<TOPData>> panelQueue;
        int panelQueueCount = 0;
        // [layer][column][row]; a cell's image is made when first drawn or
        // asked for.
        std::array<Grid, panelLayers> panelPixmaps;
        // The cells the panel holds, made or not, and the pastes waiting
        // for those not made yet, in the order they came.
        PerCell<bool> held{};
        PerCell<std::vector<Waiting>> waiting;
        // Images that addImage refused because they reach outside the grid.
        int panelRefused = 0;
        // Per layer: the painter of a new cell's first pixels (cell, column,
        // row), and the image drawn where no cell is; both may be unset. Where
        // emptyCell is unset, emptyBase paints it when it is first shown (a
        // view over the map alone never needs it).
        std::array<platform::Callback<void(platform::Pixmap&, int, int)>, panelLayers> cellBase;
        std::array<platform::ImagePtr, panelLayers> emptyCell;
        std::array<platform::Callback<void(platform::Pixmap&)>, panelLayers> emptyBase;
        // The covers of the cells as they were last drawn; a paste forgets one.
        PerCell<KnownCover> covers;
        std::array<std::pair<const platform::Image*, Cover>, panelLayers> emptyCovers;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    // Pastes what is queued, then draws every cell of the layer that is on
    // screen, with the cell grid's origin at screen (x, y) and the current scale.
    static void Draw(float x, float y, int layer);
    static void performRendering();
    // Queues an image; 0 (and nothing queued) when any part of it would lie
    // outside the grid or the layer does not exist.
    static int addImage(const platform::ImagePtr& image, float x, float y, int frame, int layer);
    static void Prepare();
    static void DePrepare();
    static void reallyDrawImage(const TOPData& d);
    // Copies the source pixels whose alpha is above 127 to the target at
    // (px, py), overwriting; clipped to the target.
    static void _drawOnPixmap(const platform::Pixmap& source, platform::Pixmap& target, int px,
                              int py);
    // The cell image holding unscaled map pixel (x, y), made on first use;
    // none outside the grid.
    static platform::ImagePtr getPixmapForPos(float x, float y, int layer);
    // The panel holds the cell at unscaled map pixel (x, y) from now on, with
    // the layer's base: it is drawn instead of the layer's empty cell, and
    // made when it is first drawn. Nothing outside the grid.
    static void holdCellAt(float x, float y, int layer);
    // The cell image at (column, row), made now if the panel holds it; none
    // when it holds no cell there.
    static platform::ImagePtr cellImage(int layer, int column, int row);
    // Number of cells the panel holds, made or not (tests, measurements).
    static int cellCount();
    // Number of cell images made so far.
    static int madeCellCount();
    // Whether the image rectangle at unscaled map pixel (left, top) lies
    // wholly within the grid.
    static bool holds(float left, float top, int width, int height);
    // The unscaled map pixel of a cell's top left corner.
    static float cellLeft(int column);
    static float cellTop(int row) { return cellLeft(row); }
    // The cell holding unscaled map coordinate v (either axis); -1 beyond the grid.
    static int cellOf(float v);

    // A rectangle of screen pixels.
    struct ScreenRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // Where a layer drawn as Draw(x, y, layer) draws it, at the current
    // scale, may let what was drawn before it show: the blocks of its cells
    // that are not opaque throughout, and any seam between cells, each
    // rectangle reaching a pixel beyond its block. False when the layer does
    // not cover the whole view (it reaches beyond the grid, or the drawing is
    // turned or shifted): then anything may show.
    static bool seeThrough(float x, float y, int layer, std::vector<ScreenRect>& rects);
    static Cover coverOf(const platform::Image& cell);

private:
    // The cell's image, made now (its base painted, the waiting pastes
    // pasted) when the panel holds it; none when it holds no cell there.
    static const platform::ImagePtr& madeCell(int layer, int column, int row);
    // The layer's empty cell, painted now if it is to be and is not yet.
    static const platform::ImagePtr& emptyCellOf(int layer);
};

inline TOPPanel::ClassState& TOPPanel::State()
{
    static ClassState state;
    return state;
}
