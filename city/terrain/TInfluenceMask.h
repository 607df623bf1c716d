#pragma once

// The fifteen influences (Influences), the influences a picture plugin spreads
// and needs (TInfluenceContainer) and the masks made from them (TInfluenceMask).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"

class BColor;
class TPluginReader;

// One byte per influence, in influence index order.
using InfluenceBytes = std::array<uint8_t, 15>;

// The fifteen influences of the city: 0 water, 1 energy, 2 medicine,
// 3 religion, 4 sport, 5 police, 6 fire brigade, 7 culture, 8 free time,
// 9 education, 10 radio, 11 TV (services: more is better), 12 air
// pollution, 13 water pollution, 14 noise (pollutions: more is worse).
struct Influences {
    static constexpr int count = 15;
    // The plugin key stems: stem + " " + "value", "radius" or "needed".
    static const std::array<const char*, 15> influenceNames;
    // +1 for a service, -1 for a pollution.
    static const std::array<int, 15> influenceSigns;
};

class TInfluenceMask;

// The influences one picture plugin spreads and needs.
class TInfluenceContainer : public platform::Object {
public:
    static constexpr int countInfluences = 15;
    static constexpr const char* infPlaceholder = " ";
    static constexpr const char* infValueSuffix = "value";
    static constexpr const char* infRadiusSuffix = "radius";
    static constexpr const char* infNeededSuffix = "needed";

    InfluenceBytes influenceRadius{};  // tiles
    InfluenceBytes influenceValue{};
    // Services: the minimum needed; pollutions: the tolerated maximum. Masks
    // made from the container share this array.
    std::shared_ptr<InfluenceBytes> neededInfluenceValue = std::make_shared<InfluenceBytes>();

    // A building mask that shares the needs array.
    std::shared_ptr<TInfluenceMask> GetInfluenceMask() const;
    // Reads the 45 keys of the scope through the checked reader of plugin
    // numbers (ScopeValues), which names a value that looks like a slip;
    // each value keeps only its low 8 bits (300 gives 44, -1 gives 255, a
    // missing key 0).
    static std::shared_ptr<TInfluenceContainer> ReadFromPluginReader(const TPluginReader& reader,
                                                                     int scope);
};

// The influences of a plugin scope, read from the plugin file's reader. It
// stands here rather than beside the reader because the editor links the
// reader without the city model.
std::shared_ptr<TInfluenceContainer> GetInfluenceContainer(const TPluginReader& reader, int scope);

// What a building needs from its surroundings, and how well a tile's values
// meet it.
class TInfluenceMask : public platform::Object {
public:
    std::shared_ptr<InfluenceBytes> neededValue = std::make_shared<InfluenceBytes>();
    // Non-zero: this influence does not count.
    std::shared_ptr<InfluenceBytes> ignoredValue = std::make_shared<InfluenceBytes>();
    // 1 for the mask of a building, 0 for a display mask (colour scheme).
    int bBuilding = 0;

    static std::shared_ptr<TInfluenceMask> CreateFromValues(const InfluenceBytes& needs,
                                                            int building);
    // A mask sharing this mask's arrays, with its own building flag.
    std::shared_ptr<TInfluenceMask> Copy(int building) const;
    static std::shared_ptr<TInfluenceMask> CreateFromContainer(const TInfluenceContainer& container,
                                                               int building);
    // Shares the needs array; nothing ignored.
    static std::shared_ptr<TInfluenceMask> Create(const std::shared_ptr<InfluenceBytes>& needs,
                                                  int building);
    void setIgnoreFromValues(const InfluenceBytes& ignored);
    void setIgnore(const std::shared_ptr<InfluenceBytes>& ignored);
    // GetState truncated toward zero: 1 only when every need is met.
    uint8_t getStateFromValues(const InfluenceBytes& values) const;
    // The fulfilment, 0 to 1: the product over the counted influences of
    // have / need, each clamped to 0..1. A pollution has 100 - value against
    // 100 - tolerated.
    float GetState(const InfluenceBytes& values) const;
    // Red to green by fulfilment; a building mask shows red until fully met.
    std::shared_ptr<BColor> GetColorOfState(float state) const;
};

using TInfluenceContainerPtr = std::shared_ptr<TInfluenceContainer>;
using TInfluenceMaskPtr = std::shared_ptr<TInfluenceMask>;
