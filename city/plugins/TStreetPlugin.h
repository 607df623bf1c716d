#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "city/plugins/TPlugin.h"
#include "platform/Image.h"

class TStreet;

// One kind of road from a scope with "plugintyp" "street": level, price,
// road and traffic light strips, bridge kinds, car speed and the pollution
// its tiles spread. Loading it makes and registers its street type.
class TStreetPlugin : public TPlugin {
public:
    std::string Name = "unnamed street";
    uint8_t level = 0;
    float price = 0;
    platform::ImagePtr image;                      // 40 frames of tileWidth × tileHeight
    platform::ImagePtr trafficLightsImg;           // 4 frames, or none
    std::vector<platform::ImagePtr> bridgeImages;  // 19 frames each
    std::vector<std::string> bridgeNames;          // one per bridge image
    std::vector<uint8_t> bridgeHeights;            // one per bridge image
    int maxBridgeLength = 0;
    float bridgePrice = 0;
    float carSpeed = 0;
    uint8_t nearWater = 0;
    uint8_t airPollutionValue = 0;  // at most 100, as the three below
    uint8_t airPollutionRadius = 0;
    uint8_t noiseValue = 0;
    uint8_t noiseRadius = 0;
    std::shared_ptr<TStreet> street;

    // Reads and registers the scope; none when it fails, with the reason in
    // TPlugin::Registry().pluginLastError.
    static std::shared_ptr<TStreetPlugin> _Load(const TPluginReader& reader, int scope);
};

using TStreetPluginPtr = std::shared_ptr<TStreetPlugin>;
