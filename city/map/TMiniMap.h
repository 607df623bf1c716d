#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/Pixmap.h"

class TISO;

// The minimap: a small picture of the whole map, two pixels per tile, in
// layers drawn over each other. Tiles are written into a layer's pixel buffer,
// which stays locked between writes and is unlocked (uploaded) only when the
// layer is drawn. The map keeps layer 0 up to date with each tile's map colour
// and fills layer 1 with the influence view while it is shown.
//
// A layer index outside 0 .. layers - 1 is a caller error and throws
// platform::RuntimeError.
class TMiniMap : public platform::Object {
public:
    static constexpr int Layer_Map = 0;
    static constexpr int Layer_Influence = 1;

    std::vector<platform::ImagePtr> image;  // one per layer
    int Width = 0;                          // map size in tiles
    int Height = 0;
    std::shared_ptr<TISO> iso;                 // tile to minimap pixel: 2 x 1 tiles, no offset
    std::vector<platform::PixmapPtr> _pixmap;  // the locked buffer per layer; none when unlocked
    std::vector<uint8_t> blendmode;            // per layer, platform::BlendMode values
    std::vector<uint8_t> visible;              // per layer, 1 when drawn
    std::vector<uint8_t> Alpha;                // per layer, 0 to 255

    // A minimap of a width x height map with the given number of layers, all
    // transparent, alpha-blended, visible and opaque. The images are
    // (width + height) pixels wide and half that high, rounded up, so that
    // every tile of the map has its pixels in them.
    static std::shared_ptr<TMiniMap> Create(int width, int height, int layers);

    // Drops the images, buffers, per-layer settings and the projection. 0.
    int Destroy();

    int setVisible(int value, int layer);
    int isVisible(int layer) const;
    int GetBlendMode(int layer) const;
    int SetBlendMode(int mode, int layer);
    float GetAlpha(int layer) const;
    // Stores alpha as a byte (truncated alpha x 255), alpha clamped to 0..1.
    int SetAlpha(float alpha, int layer);

    // Locks frame 0 of the layer image and keeps its pixel buffer; does nothing
    // when it is locked already. 0.
    int BeginWrite(int layer);
    // Unlocks the layer so that what was written shows from the next draw on. 0.
    int EndWrite(int layer);
    // Paints the two pixels of tile (x, y) with an ARGB colour, locking the
    // layer first when needed. Pixels outside the image are not written
    // (tiles off the map). 0.
    int Write(float x, float y, int colour, int layer);

    // Draws one layer (layer >= 0) or every layer in order (layer < 0) at
    // (x, y) with the drawing layer's current scale, then sets alpha blending;
    // returns the diamond's corners for that position and scale (_GetOutline).
    // The drawing alpha is left multiplied by each drawn layer's alpha.
    std::vector<float> Draw(float x, float y, float sx, float sy, int layer);
    // Draws one visible layer: unlocks it, sets its blend mode, multiplies the
    // current alpha by the layer's alpha and draws frame 0 at (x, y). 0.
    int _Draw(float x, float y, int layer);

    // Size of layer 0's image in pixels (0 without layers).
    float getWidth() const;
    float getHeight() const;
    // The map diamond's left, top, right and bottom corners as four (x, y)
    // pairs: each image pixel position times (sx, sy) plus (x, y).
    std::vector<float> _GetOutline(float x, float y, float sx, float sy) const;

private:
    size_t checkedLayer(int layer) const;
};

using TMiniMapPtr = std::shared_ptr<TMiniMap>;
