/*
 * Holds the names and signs of the fifteen influences and reads a plugin's spread values, radii
 * and needs from its keys. It builds masks that share those needs arrays and scores a tile's bytes
 * against a mask. A pollution is scored by inverting both the tile's value and the need against
 * 100. Each influence gives a factor from 0 to 1, and the score is the product of these factors.
 * The score is then coloured from red to green.
 */
#include "city/terrain/TInfluenceMask.h"

#include <algorithm>

#include "city/plugins/PluginValues.h"
#include "city/terrain/BColor.h"
#include "platform/Truncate.h"

const std::array<const char*, 15> Influences::influenceNames = {
    "water",  "energy",      "medic",        "religion",       "sport",
    "police", "firebrigade", "culture",      "freetime",       "education",
    "radio",  "tv",          "airpollution", "waterpollution", "noise"};

const std::array<int, 15> Influences::influenceSigns = {1, 1, 1, 1, 1,  1,  1, 1,
                                                        1, 1, 1, 1, -1, -1, -1};

std::shared_ptr<TInfluenceMask> TInfluenceContainer::GetInfluenceMask() const
{
    return TInfluenceMask::Create(neededInfluenceValue, 1);
}

std::shared_ptr<TInfluenceContainer> TInfluenceContainer::ReadFromPluginReader(
    const TPluginReader& reader, int scope)
{
    // Through the one reader of plugin numbers, which names what looks like
    // a slip in the keys of a picture.
    const ScopeValues values(reader, scope, "picture");
    const ScopeValues::IntRule lowByte = [](int value) {
        return static_cast<int>(static_cast<uint8_t>(value));
    };
    auto container = std::make_shared<TInfluenceContainer>();
    for (int i = 0; i < countInfluences; ++i) {
        // A key is the stem, a space and a suffix, for example "noise radius".
        const std::string stem = std::string(Influences::influenceNames[i]) + infPlaceholder;
        const auto byte = [&](const char* suffix) {
            return static_cast<uint8_t>(values.Int(stem + suffix, "", lowByte));
        };
        container->influenceValue[i] = byte(infValueSuffix);
        container->influenceRadius[i] = byte(infRadiusSuffix);
        (*container->neededInfluenceValue)[i] = byte(infNeededSuffix);
    }
    return container;
}

std::shared_ptr<TInfluenceContainer> GetInfluenceContainer(const TPluginReader& reader, int scope)
{
    return TInfluenceContainer::ReadFromPluginReader(reader, scope);
}

std::shared_ptr<TInfluenceMask> TInfluenceMask::CreateFromValues(const InfluenceBytes& needs,
                                                                 int building)
{
    return Create(std::make_shared<InfluenceBytes>(needs), building);
}

std::shared_ptr<TInfluenceMask> TInfluenceMask::Copy(int building) const
{
    // The copy shares neededValue and ignoredValue with this mask, so writing through either array
    // affects both masks. A later setIgnore on one of them replaces only that mask's pointer.
    auto mask = std::make_shared<TInfluenceMask>(*this);
    mask->bBuilding = building;
    return mask;
}

std::shared_ptr<TInfluenceMask> TInfluenceMask::CreateFromContainer(
    const TInfluenceContainer& container, int building)
{
    return Create(container.neededInfluenceValue, building);
}

std::shared_ptr<TInfluenceMask> TInfluenceMask::Create(const std::shared_ptr<InfluenceBytes>& needs,
                                                       int building)
{
    auto mask = std::make_shared<TInfluenceMask>();
    // Without needs every byte is 0. Services then never lower the state, but each pollution still
    // counts against a tolerance of 0.
    mask->neededValue = needs ? needs : std::make_shared<InfluenceBytes>();
    mask->ignoredValue = std::make_shared<InfluenceBytes>();
    mask->bBuilding = building;
    return mask;
}

void TInfluenceMask::setIgnoreFromValues(const InfluenceBytes& ignored)
{
    setIgnore(std::make_shared<InfluenceBytes>(ignored));
}

void TInfluenceMask::setIgnore(const std::shared_ptr<InfluenceBytes>& ignored)
{
    // A null array means nothing is ignored.
    ignoredValue = ignored ? ignored : std::make_shared<InfluenceBytes>();
}

uint8_t TInfluenceMask::getStateFromValues(const InfluenceBytes& values) const
{
    return static_cast<uint8_t>(TruncateToInt(GetState(values)));
}

float TInfluenceMask::GetState(const InfluenceBytes& values) const
{
    float state = 1.0f;
    for (int i = 0; i < Influences::count; ++i) {
        // An ignored influence adds no factor, so it can only raise the state.
        if ((*ignoredValue)[i] != 0) continue;
        int have = values[i];
        int need = (*neededValue)[i];
        if (Influences::influenceSigns[i] < 0) {
            // Both sides are inverted: a pollution of 30 against a tolerance of 0 gives 70 / 100,
            // that is 0.7. A value above 100 makes have negative, and its factor clamps to 0.
            have = 100 - have;
            need = 100 - need;
        }
        // A service need of 0 sets no requirement. A pollution reaches this test only when the
        // tolerance is 100 or more.
        if (need <= 0) continue;
        const float factor =
            std::clamp(static_cast<float>(have) / static_cast<float>(need), 0.0f, 1.0f);
        // Because the factors multiply, two half-met needs give 0.25, and any unmet need with a
        // factor of 0 makes the whole state 0.
        state *= factor;
    }
    return state;
}

std::shared_ptr<BColor> TInfluenceMask::GetColorOfState(float state) const
{
    const auto byte = [](double value) { return static_cast<uint8_t>(TruncateToInt(value)); };
    const uint8_t green = byte(state * 255.0f);
    uint8_t red;
    // For state 0.5, a display mask gives red 127 and green 127. A building mask gives red 255
    // with that same green until the state is exactly 1.
    if (bBuilding != 0)
        red = state == 1.0f ? 0 : 255;
    else
        red = byte(255.0f - state * 255.0f);
    return BColor::Create(red, green, 0, 255);
}
