/*
 * Builds a car plugin from one scope of a plugin file: name and id, picture strips, tech-level
 * flags and structure-kind flags, then its vehicle, then registration. A failure that leaves the
 * car unusable returns null with the reason in the registry's pluginLastError, while a single
 * picture that fails is reported and skipped.
 */
#include "city/plugins/TCarPlugin.h"

#include "city/map/TileStrip.h"
#include "city/plugins/PluginValues.h"
#include "city/plugins/reader/TPluginReader.h"
#include "city/roads/TVehicle.h"
#include "platform/Conv.h"
#include "platform/Text.h"

std::shared_ptr<TCarPlugin> TCarPlugin::_Load(const TPluginReader& reader, int scope)
{
    TPluginRegistry& registry = TPlugin::Registry();
    auto p = std::make_shared<TCarPlugin>();

    const ScopeValues values(reader, scope, "car");
    p->Name = values.Text("name", "");
    p->id = values.Text("id", "");
    // Checked before any image is loaded; the plugin already holding the id stays.
    if (TPlugin::Get(p->id)) {
        registry.pluginLastError = IdInUseError(p->id);
        return nullptr;
    }

    const std::string images = values.Text("images", "");
    for (const std::string& item : platform::Split(images, seperator)) {
        // Each strip needs 4 frames; an empty item is passed over without a message, and a named
        // picture that fails is reported while the others still load.
        if (auto strip = LoadTileStrip(item, 4))
            p->image.push_back(strip);
        else if (!item.empty())
            TellUnusablePicture("car picture", item, WhyNoTileStrip(item, 4));
    }
    if (p->image.empty()) {
        registry.pluginLastError = "Autobild(er) konnte(n) nicht geladen werden! (" + images + ")";
        return nullptr;
    }

    for (const int n : values.IntList("levels", "1;2;3;4;5;6", 0)) {
        // Levels outside 1 to 6 are ignored; e.g. "2;7" sets only techLevel[1].
        if (n >= 1 && n <= 6) p->techLevel[n - 1] = 1;
    }

    const std::string kinds = platform::ToLowerLatin1(values.Text(
        "kinds",
        "ground;publicpark;road;residentalbuilding;commercialbuilding;industrialbuilding;"
        "publicbuilding;award;water"));
    // Must follow the order of TVehicle::kinds, since flag i is set when the parsed kind equals
    // kinds[i].
    uint8_t* flags[] = {&p->bSTGround,
                        &p->bSTPublicPark,
                        &p->bSTRoad,
                        &p->bSTResidentalBuilding,
                        &p->bSTCommercialBuilding,
                        &p->bSTIndustrialBuilding,
                        &p->bSTPublicBuilding,
                        &p->bSTAward,
                        &p->bSTWater};
    for (const std::string& item : platform::Split(kinds, seperator)) {
        const StructureKind kind = ParseStructureKind(item);
        for (size_t i = 0; i < TVehicle::kinds.size(); ++i)
            if (kind == TVehicle::kinds[i]) *flags[i] = 1;
    }

    // Made only after every flag is set, since the vehicle is built from the finished plugin;
    // registering last means a failed load registers nothing.
    p->carVehicle = TCarVehicle::createFromPlugin(*p);
    TPlugin::_add(p);
    return p;
}
