/*
 * Reads one street scope into a TStreetPlugin and its TStreet, registering both only when every
 * required part succeeds. Values come through ScopeValues with defaults. The road picture and the
 * street type are required; traffic lights and bridge pictures are optional and only warned about.
 * Each failure returns none with the reason in pluginLastError and leaves the registry as it was.
 */
#include "city/plugins/TStreetPlugin.h"

#include <algorithm>

#include "city/map/TileStrip.h"
#include "city/plugins/PluginValues.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/roads/TStreet.h"
#include "platform/Conv.h"
#include "platform/Text.h"

namespace {

// The low 8 bits, as a byte value holds them.
int LowByte(int value)
{
    // Keeps the value modulo 256: 300 gives 44, and -1 gives 255.
    return static_cast<uint8_t>(value);
}

}  // namespace

std::shared_ptr<TStreetPlugin> TStreetPlugin::_Load(const TPluginReader& reader, int scope)
{
    TPluginRegistry& registry = TPlugin::Registry();
    auto p = std::make_shared<TStreetPlugin>();

    const ScopeValues values(reader, scope, "street");
    p->Name = values.Text("name", "unnamed street");
    p->id = values.Text("id", "");
    // A registered definition of any kind with this id, the empty id included, fails the scope
    // before any picture is loaded.
    if (TPlugin::Get(p->id)) {
        registry.pluginLastError = IdInUseError(p->id);
        return nullptr;
    }

    // The raw text is kept for the level error below, because level itself holds only the low
    // byte.
    const std::string levelText = reader.GetField("level", scope, "0");
    p->level = static_cast<uint8_t>(values.Int("level", "0", LowByte));
    p->price = values.Decimal("price", "0");

    const std::string imagePath = values.Text("image", "");
    p->image = LoadRoadStrip(imagePath);
    if (!p->image) {
        if (!imagePath.empty())
            TellUnusablePicture("road picture", imagePath, WhyNoRoadStrip(imagePath));
        // An empty image path fails the scope with this reason alone, since no picture warning is
        // printed for it.
        registry.pluginLastError =
            "Straßen-Bilddatei konnte nicht geladen werden! (" + imagePath + ")";
        return nullptr;
    }

    const std::string lightsPath = values.Text("trafficlights", "");
    p->trafficLightsImg = LoadTileStrip(lightsPath, 4);
    if (!p->trafficLightsImg && !lightsPath.empty())
        TellUnusablePicture("traffic lights picture", lightsPath, WhyNoTileStrip(lightsPath, 4));

    for (const std::string& item : platform::Split(values.Text("bridge images", ""), seperator)) {
        if (auto strip = LoadTileStrip(item, 19))
            p->bridgeImages.push_back(strip);
        else if (!item.empty())
            TellUnusablePicture("bridge picture", item, WhyNoTileStrip(item, 19));
    }
    const auto names = platform::Split(values.Text("bridge names", ""), seperator);
    const std::vector<int> heights = values.IntList("bridge heights", "0", 0, LowByte);
    // Names and heights pair with the loaded images by position. A missing or empty name becomes
    // "unnamed bridge" and a missing height becomes 0, so all three lists keep the same length.
    for (size_t i = 0; i < p->bridgeImages.size(); ++i) {
        p->bridgeNames.push_back(i < names.size() && !names[i].empty() ? names[i]
                                                                       : "unnamed bridge");
        p->bridgeHeights.push_back(i < heights.size() ? static_cast<uint8_t>(heights[i]) : 0);
    }

    p->maxBridgeLength = values.Int("max bridge length", "");
    p->bridgePrice = values.Decimal("bridge price", "");
    p->carSpeed = values.Decimal("car speed", "");
    p->nearWater = static_cast<uint8_t>(values.Int("near water", "", LowByte));
    // A zero becomes 1 when any bridge picture loaded; otherwise it stays 0.
    if (p->nearWater == 0) p->nearWater = p->bridgeImages.empty() ? 0 : 1;
    // Each of the four values is capped at 100 after taking the low byte: 250 gives 100, but 300
    // gives 44.
    const auto percent = [&](const char* key) {
        return static_cast<uint8_t>(
            values.Int(key, "", [](int value) { return std::min(LowByte(value), 100); }));
    };
    p->airPollutionValue = percent("air pollution value");
    p->airPollutionRadius = percent("air pollution radius");
    p->noiseValue = percent("noise value");
    p->noiseRadius = percent("noise radius");

    p->street = TStreet::CreateFromPlugin(p);
    if (!p->street) {
        // The street lists hold levels 0 to 99 only.
        registry.pluginLastError = "Straßen-Level muss kleiner als 100 sein! (" + levelText + ")";
        return nullptr;
    }
    // Registration comes last, so a scope whose street type cannot be made leaves nothing in the
    // registry.
    TPlugin::_add(p);
    return p;
}
