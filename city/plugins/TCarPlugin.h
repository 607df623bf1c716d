#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "city/plugins/TPlugin.h"
#include "platform/Image.h"

class TCarVehicle;

// One kind of car from a scope with "plugintyp" "car": its pictures and the
// tech levels and structure types it drives for. Loading it makes and files
// its vehicle.
class TCarPlugin : public TPlugin {
public:
    std::string Name;
    // Strips of 4 frames, tileWidth wide and as high as the image.
    std::vector<platform::ImagePtr> image;
    std::array<uint8_t, 6> techLevel{};  // flag n - 1 set for level n
    uint8_t bSTGround = 0;
    uint8_t bSTPublicPark = 0;
    uint8_t bSTRoad = 0;
    uint8_t bSTResidentalBuilding = 0;
    uint8_t bSTCommercialBuilding = 0;
    uint8_t bSTIndustrialBuilding = 0;
    uint8_t bSTPublicBuilding = 0;
    uint8_t bSTAward = 0;
    uint8_t bSTWater = 0;
    std::shared_ptr<TCarVehicle> carVehicle;

    // Reads and registers the scope; none when it fails, with the reason in
    // TPlugin::Registry().pluginLastError.
    static std::shared_ptr<TCarPlugin> _Load(const TPluginReader& reader, int scope);
};

using TCarPluginPtr = std::shared_ptr<TCarPlugin>;
