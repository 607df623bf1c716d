#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "city/roads/TStreetTables.h"
#include "platform/Image.h"
#include "platform/Object.h"
#include "platform/SharedValue.h"

class TStreet;
class TStreetPlugin;

// The auto-tile tables every street shares, and the street registries.
struct TStreetState {
    static constexpr int levels = 100;

    platform::SharedValue<TStreetFrame> sharedStreetFrames;
    platform::SharedValue<TStreetAlign> sharedStreetAlign;
    // Road frame to frame of the direction mask strip.
    std::array<int, 40> streetMaskFrames{};
    platform::ImagePtr streetMaskImage;  // none until TStreet::Init loads it
    platform::SharedValue<TBridgeAlign> sharedBridgeAlign;

    // Every street type in load order, and per street level in load order
    // (the map image names its roads by level and position in the level).
    std::vector<std::shared_ptr<TStreet>> streets;
    std::array<std::vector<std::shared_ptr<TStreet>>, levels> streetsByLevel;

    // Builds the tables (without the mask image).
    TStreetState();

    bool operator==(const TStreetState&) const = default;
};

// One street type, shared by every road tile of its kind.
class TStreet : public platform::Object {
public:
    std::weak_ptr<TStreetPlugin> plugin;  // its definition
    uint8_t level = 0;                    // index into streetsByLevel
    std::string Name;
    platform::ImagePtr image;  // 40-frame road strip
    uint8_t SizeX = 0;
    uint8_t SizeY = 0;
    std::shared_ptr<TStreetAlign> sa;
    platform::ImagePtr maskimg;
    std::array<int, 40> maskframe{};
    float price = 0;
    int bridgeAble = 0;
    float bridgePrice = 0;
    platform::ImagePtr trafficlights;  // 4 frames, or none
    int typ = 0;                       // variant into the frame table
    std::shared_ptr<TStreetFrame> sf;
    std::vector<platform::ImagePtr> bridgeImages;
    std::vector<std::string> bridgeNames;
    std::vector<uint8_t> bridgeHeights;
    int bridgeMaxLength = 0;  // tiles
    std::shared_ptr<TBridgeAlign> bridgealign;
    uint8_t nearwater = 0;
    float speed = 0;  // of the cars on it
    uint8_t airPollutionValue = 0;
    uint8_t airPollutionRadius = 0;
    uint8_t noiseValue = 0;
    uint8_t noiseRadius = 0;

    // The tables and registries of the running program.
    static TStreetState& State();

    // Sets the mask colour magenta, loads the direction mask strip
    // folder + "/direction_possible.png" (40 frames of tileWidth × tileHeight)
    // and builds the shared tables anew. Run once before any plugin is read.
    static int Init(const std::string& folder, int tileWidth, int tileHeight);
    // A street type made from the plugin and registered; none when its level
    // is 100 or more.
    static std::shared_ptr<TStreet> CreateFromPlugin(const std::shared_ptr<TStreetPlugin>& plugin);
    // Copies the plugin's values and takes the shared tables; 0 when the
    // level is 100 or more, else 1.
    int generateFromPlugin(const std::shared_ptr<TStreetPlugin>& plugin);
    // A street type from explicit values (not registered); none when the road
    // strip does not load. The bridge strip is optional.
    static std::shared_ptr<TStreet> Load(uint8_t level, const std::string& imagePath, int sizeX,
                                         int sizeY, const std::shared_ptr<TStreetAlign>& sa,
                                         const std::shared_ptr<TStreetFrame>& sf,
                                         const std::string& bridgeImagePath,
                                         const std::shared_ptr<TBridgeAlign>& bridgealign,
                                         float speed);
    // Appends it to streets and to streetsByLevel[level].
    static void _add(const std::shared_ptr<TStreet>& street);
};

using TStreetPtr = std::shared_ptr<TStreet>;
