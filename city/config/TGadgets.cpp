#include "city/config/TGadgets.h"

#include <array>

#include "city/config/TConfig.h"
#include "city/config/TGadgetConfig.h"
#include "city/plugins/reader/TPluginReader.h"

namespace {

// The ten placements in the order "gadgets.cfg" holds them.
std::array<TGadgetConfigPtr, 10> AllPlacements()
{
    ConfigValues& c = Config();
    return {
        c.textFieldToolConfig, c.multiFunctionalToolConfig, c.miniMapToolConfig, c.buildToolConfig,
        c.buildToolInfoConfig, c.touchMouseToolConfig,      c.mainToolConfig,    c.hideToolConfig,
        c.bridgeToolConfig,    c.buildingToolConfig};
}

}  // namespace

int TGadgets::ReadIn(const std::string& folder)
{
    auto reader = TPluginReader::read(folder + "/" + "gadgets.cfg");
    if (!reader) return 0;
    for (const TGadgetConfigPtr& config : AllPlacements())
        config->reLoadFromPluginReader(*reader, 0);
    return 1;
}

int TGadgets::Save(const std::string& folder)
{
    auto reader = TPluginReader::Create();
    for (const TGadgetConfigPtr& config : AllPlacements()) config->writeToPluginReader(*reader, 0);
    return reader->Write(folder + "/" + "gadgets.cfg");
}
