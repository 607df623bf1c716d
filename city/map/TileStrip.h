#pragma once

#include <string>

#include "platform/Image.h"

// Image strips of the street and car plugins. Every such strip gets the
// handle (0, frame height - tileHeight / 2), which stands its lowest tile
// diamond on the tile it is drawn at.

// The road strip: 40 frames of tileWidth × tileHeight; none when the file
// does not hold them.
platform::ImagePtr LoadRoadStrip(const std::string& path);

// A strip of frames tileWidth wide and as high as the image; none when the
// path is empty or the file does not hold that many frames.
platform::ImagePtr LoadTileStrip(const std::string& path, int frames);

// Why the two gave no strip of the file ("is missing", "is a named pipe, not
// a regular file", "holds fewer than 40 frames of 32 x 16 pixels", ...).
std::string WhyNoRoadStrip(const std::string& path);
std::string WhyNoTileStrip(const std::string& path, int frames);
