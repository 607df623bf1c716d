#pragma once

#include <cstdint>
#include <memory>

#include "city/roads/TStreet.h"
#include "platform/Image.h"

namespace road_test {

// A street of the level on the shared tables, without plugin files; with
// bridges it has that many bridge kinds (of heights 8, 16, ..., all named
// "bridge") and may be built near water.
inline std::shared_ptr<TStreet> TestStreet(int level, int bridges = 0, bool lights = false)
{
    auto street = std::make_shared<TStreet>();
    TStreetState& tables = TStreet::State();
    street->level = static_cast<uint8_t>(level);
    street->SizeX = 1;
    street->SizeY = 1;
    street->sa = tables.sharedStreetAlign;
    street->sf = tables.sharedStreetFrames;
    street->maskframe = tables.streetMaskFrames;
    street->maskimg = tables.streetMaskImage;
    street->bridgealign = tables.sharedBridgeAlign;
    street->image = platform::Image::Create(32, 16, 40);
    street->price = 12.7f;
    street->bridgePrice = 40.9f;
    for (int i = 0; i < bridges; ++i) {
        street->bridgeImages.push_back(platform::Image::Create(32, 48, 19));
        street->bridgeNames.push_back("bridge");
        street->bridgeHeights.push_back(static_cast<uint8_t>(8 * (i + 1)));
    }
    street->bridgeAble = bridges > 0 ? 1 : 0;
    street->nearwater = bridges > 0 ? 1 : 0;
    street->bridgeMaxLength = 10;
    street->speed = 1.5f;
    if (lights) street->trafficlights = platform::Image::Create(32, 32, 4);
    return street;
}

}  // namespace road_test
