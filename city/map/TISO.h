#pragma once

#include <cstdint>
#include <memory>

#include "platform/Object.h"

// The isometric projection between tile coordinates and screen pixels. Tile x
// grows towards the lower right of the screen, tile y towards the upper right.
// The offset (moveX, moveY) is the camera, the scale the zoom. All arithmetic
// is single precision.
class TISO : public platform::Object {
public:
    float width = 0;   // tile width in pixels
    float Height = 0;  // tile height in pixels
    float ScaleX = 0;
    float ScaleY = 0;
    float moveX = 0;  // screen position of tile (0, 0)
    float moveY = 0;

    // Tiles of w × h pixels, scale 1, offset 0.
    static std::shared_ptr<TISO> Create(float w, float h);

    // Tile position to screen position; with noMove set the offset is left
    // out, which gives a screen distance. 0.
    int ToIso(float x, float y, float& sx, float& sy, uint8_t noMove = 0) const;
    // Tile position to pixel distance with neither scale nor offset. 0.
    int ToIsoMin(float x, float y, float& sx, float& sy) const;
    // Screen position to fractional tile position, the inverse of ToIso. 0.
    int FromIso(float sx, float sy, float& x, float& y) const;
    // A new projection with the same tile size, scale and offset.
    std::shared_ptr<TISO> Copy() const;
};

using TISOPtr = std::shared_ptr<TISO>;
