/*
 * Makes the launchers a menu command hands to the build tool: each keeps the tool and sorts its
 * streets or building plugins into lists per tech level, and Destroy drops both. Create returns
 * none only when generate returns 0, which the shown generate never does.
 */
#include "game/tools/TStartBuildTool.h"

#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TStreet.h"

std::shared_ptr<TStartRoadTool> TStartRoadTool::Create(const std::shared_ptr<TBuildTool>& tool,
                                                       const TBuildTool::StreetList& streets)
{
    auto launcher = std::make_shared<TStartRoadTool>();
    if (launcher->generate(tool, streets) == 0) return nullptr;
    return launcher;
}

int TStartRoadTool::generate(const std::shared_ptr<TBuildTool>& tool,
                             const TBuildTool::StreetList& streets)
{
    buildTool = tool;
    arrStreet = convertToTechlevelForm(streets);
    return 1;
}

int TStartRoadTool::Destroy()
{
    buildTool = nullptr;
    // Reset to empty level lists, so nothing is left to launch.
    arrStreet = {};
    return 0;
}

TBuildTool::StreetLevels TStartRoadTool::convertToTechlevelForm(
    const TBuildTool::StreetList& streets)
{
    TBuildTool::StreetLevels levels;
    for (const auto& street : streets) {
        // The level is the index itself: a street of level 2 goes into levels[2], one at
        // levels.size() or above is dropped, and input order is kept within each list.
        if (street && street->level < levels.size()) levels[street->level].push_back(street);
    }
    return levels;
}

std::shared_ptr<TStartBuildTool> TStartBuildTool::Create(const std::shared_ptr<TBuildTool>& tool,
                                                         const TBuildTool::BuildingList& buildings,
                                                         int colour)
{
    auto launcher = std::make_shared<TStartBuildTool>();
    if (launcher->generate(tool, buildings, colour) == 0) return nullptr;
    return launcher;
}

int TStartBuildTool::generate(const std::shared_ptr<TBuildTool>& tool,
                              const TBuildTool::BuildingList& buildings, int colour)
{
    buildTool = tool;
    arrBuilding = convertToTechlevelForm(buildings);
    color = colour;
    return 1;
}

int TStartBuildTool::Destroy()
{
    buildTool = nullptr;
    arrBuilding = {};
    color = 0;
    return 0;
}

TBuildTool::BuildingLevels TStartBuildTool::convertToTechlevelForm(
    const TBuildTool::BuildingList& buildings)
{
    TBuildTool::BuildingLevels levels;
    for (const auto& plugin : buildings) {
        // Tech levels are 1-based: a plugin of level 1 goes into levels[0], one of level
        // Techlevels into the last list; levels 0 and Techlevels + 1 are dropped.
        if (plugin && plugin->techlevel >= 1 && plugin->techlevel <= TBuildTool::Techlevels)
            levels[static_cast<size_t>(plugin->techlevel - 1)].push_back(plugin);
    }
    return levels;
}
