// The city map's highlights of a building and its commute routes, and the
// building under a screen point.
#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitant.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TWay.h"

// Returns null when the thing under the point is not a building, for example a tree or a road.
std::shared_ptr<TBuilding> TLayer::getBuildingAtPos(float sx, float sy)
{
    return std::dynamic_pointer_cast<TBuilding>(getThingAtPos(sx, sy));
}

// A colour of -1 uses the building's own colour. The highlight is drawn at the building's origin
// with its current animation frame.
int TLayer::markBuilding(const std::shared_ptr<TBuilding>& building, int colour, int flag)
{
    if (!building || !BuildingLayer) return 0;
    if (colour == -1) colour = building->GetCol();
    BuildingLayer->_addbmthing(building->x, building->y, building->p, colour, 0, flag,
                               building->animFrame);
    return 0;
}

// Uses the residents when there are any and the workers otherwise. Each person's commute is
// marked, and the building itself is marked last.
int TLayer::_markBuildingWays(const std::shared_ptr<TBuilding>& building, int flag)
{
    if (!building) return 0;
    // Copies: marking must not be disturbed by anyone changing the lists.
    std::vector<std::shared_ptr<THabitant>> people =
        !building->habitants.empty() ? building->habitants : building->workers;
    for (const auto& person : people) {
        if (person && person->job && person->job->way) _markWay(person->job->way, building, flag);
    }
    markBuilding(building, -1, flag);
    return 0;
}

// Ends whose building no longer exists, and the building being highlighted, are skipped. The road
// is coloured with the target's colour, or 0 when there is no target.
int TLayer::_markWay(const std::shared_ptr<TWay>& way, const std::shared_ptr<TBuilding>& building,
                     int flag)
{
    if (!way) return 0;
    std::shared_ptr<TBuilding> start = way->Start.lock();
    std::shared_ptr<TBuilding> target = way->target.lock();
    if (start && start != building) markBuilding(start, -1, flag);
    if (target && target != building) markBuilding(target, -1, flag);
    if (RoadLayer) RoadLayer->_useWay(way->road, target ? target->GetCol() : 0);
    return 0;
}
