#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "city/plugins/StructureKind.h"
#include "city/plugins/TPlugin.h"
#include "city/terrain/TInfluenceMask.h"
#include "platform/Image.h"

class TCarVehicle;

// The need masks residential, commercial and industrial buildings use in
// place of their own "needed" keys, one per tech level 1 to 5.
struct TDefaultMasks {
    std::array<std::shared_ptr<TInfluenceMask>, 5> residentialMasks;
    std::array<std::shared_ptr<TInfluenceMask>, 5> commercialMasks;
    std::array<std::shared_ptr<TInfluenceMask>, 5> industrialMasks;
};

// One kind of tile content (a ground or water tile, or a building) from a
// scope with "plugintyp" "picture": up to four rotated pictures with their
// footprints, prices, residents, animation, decoration, smoke emitters,
// influences, construction time and cars.
class TPicturePlugin : public TPlugin {
public:
    static constexpr const char* YesNoPrefix = "yesno_";
    static constexpr const char* CarPrefix = "car_";
    static constexpr const char* DecoPrefix = "deco_";
    static constexpr const char* DecoAnimPrefix = "decoanim_";
    static constexpr float default_AnimSpeed = 0.125f;
    static constexpr float dafault_DecoAnimSpeed = 0.125f;

    // Lowered: "ground", "water", "residentalbuilding", "commercialbuilding",
    // "industrialbuilding", "publicbuilding", "publicpark" or "award"; kind is
    // what it names, parsed with it.
    std::string structuretyp;
    StructureKind kind = StructureKind::Other;
    std::array<std::string, 4> _id;
    // One animation strip per rotation; none where the rotation failed.
    std::array<platform::ImagePtr, 4> picture;
    std::array<int, 4> SizeX{};
    std::array<int, 4> SizeY{};
    std::array<float, 4> mxpos{};
    std::array<float, 4> mypos{};
    std::vector<std::string> carIds;
    std::vector<std::shared_ptr<TCarVehicle>> car;  // filled by TPlugin::LinkCars
    platform::ImagePtr deco;
    platform::ImagePtr decoanim;
    std::string Name;
    int techlevel = 0;  // 1 to 5
    int price = 0;
    int alimony = 0;
    int Height = 0;  // pixels above the footprint for symbols and floating texts
    int population = 0;
    std::string workername;
    platform::ImagePtr workerpic;
    int maxcars = 0;
    int animframes = 0;
    float animspeed = 0;
    int decoanimframes = 0;
    float decoanimspeed = 0;
    int airpollution = 0;
    int waterpollution = 0;
    int radiuspollution = 0;
    // Smoke emitter i exists when all four lists hold an entry i and its id is at least 0.
    std::vector<int> smokehandlerid;
    std::vector<int> smokehandlerx;
    std::vector<int> smokehandlery;
    std::vector<int> smokehandlergeschw;
    int noroadneeded = 0;
    int decoframes = 0;
    float minwater = 0;
    float maxwater = 0;
    std::shared_ptr<TInfluenceContainer> influences;
    std::shared_ptr<TInfluenceMask> influenceMask;
    std::shared_ptr<TInfluenceMask> defaultInfluenceMask;  // display copy
    float constructionTime = 0;                            // game days

    // Builds the fifteen default need masks. 0.
    static int Init();
    // The default need masks (built on first use if Init has not run).
    static const TDefaultMasks& DefaultMasks();
    // Reads and registers the scope; none when it fails, with the reason in
    // TPlugin::Registry().pluginLastError.
    static std::shared_ptr<TPicturePlugin> _Load(const TPluginReader& reader, int scope);
    // Homes, shops and industry use the default mask of their type and level;
    // every other type its own "needed" keys.
    std::shared_ptr<TInfluenceMask> getInfluenceMask() const;
    static void _add(const std::shared_ptr<TPlugin>& plugin);
    int isCorrect() const { return 1; }
    // Sets the structure type text and the kind it names.
    void setStructureTyp(const std::string& text)
    {
        structuretyp = text;
        kind = ParseStructureKind(text);
    }
};

using TPicturePluginPtr = std::shared_ptr<TPicturePlugin>;
