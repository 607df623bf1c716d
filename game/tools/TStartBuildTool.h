#pragma once

// The launchers of the build tool: TStartRoadTool (every street type) and
// TStartBuildTool (the buildings of one category). Each holds the tool and
// its choices sorted by tech level; a menu command hands a launcher to
// TBuildTool::_startRoadTool or _startBuildTool.

#include <memory>

#include "game/tools/TBuildTool.h"
#include "platform/Object.h"

class TStartRoadTool : public platform::Object {
public:
    std::shared_ptr<TBuildTool> buildTool;
    // Index = the street's level, 0 to 4.
    TBuildTool::StreetLevels arrStreet;

    static std::shared_ptr<TStartRoadTool> Create(const std::shared_ptr<TBuildTool>& tool,
                                                  const TBuildTool::StreetList& streets);
    int generate(const std::shared_ptr<TBuildTool>& tool, const TBuildTool::StreetList& streets);
    int Destroy();
    // Each street in input order into the list of its level. Streets of
    // level 5 and above have no tech-level button and are left out, as are
    // missing entries.
    static TBuildTool::StreetLevels convertToTechlevelForm(const TBuildTool::StreetList& streets);
};

class TStartBuildTool : public platform::Object {
public:
    std::shared_ptr<TBuildTool> buildTool;
    // Index = tech level - 1.
    TBuildTool::BuildingLevels arrBuilding;
    // Border colour index of the category (TBuildTool::SetViewGadgetColor).
    int color = 0;

    static std::shared_ptr<TStartBuildTool> Create(const std::shared_ptr<TBuildTool>& tool,
                                                   const TBuildTool::BuildingList& buildings,
                                                   int colour);
    int generate(const std::shared_ptr<TBuildTool>& tool, const TBuildTool::BuildingList& buildings,
                 int colour);
    int Destroy();
    // Each plugin in input order into the list of its tech level; a plugin
    // whose tech level lies outside 1 to 5, and a missing entry, are left out.
    static TBuildTool::BuildingLevels convertToTechlevelForm(
        const TBuildTool::BuildingList& buildings);
};
