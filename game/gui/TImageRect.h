#pragma once

#include <memory>
#include <string>

#include "platform/Image.h"
#include "platform/Object.h"

// A nine-slice image: a picture cut into a 3 x 3 grid whose corners are drawn
// as they are and whose edges and centre stretch to fill a box (the tooltip box).
class TImageRect : public platform::Object {
public:
    // Nine frames, the grid row by row.
    platform::ImagePtr image;
    int tilewidth = 0;
    int TileHeight = 0;

    // None for the empty path, a file that does not load, or a picture
    // smaller than 3 pixels in either direction.
    static std::shared_ptr<TImageRect> Load(const std::string& path);
    // Fills the box with the drawing layer's colour and alpha as they are set.
    int Draw(float x, float y, float width, float height) const;
};

using TImageRectPtr = std::shared_ptr<TImageRect>;
