/*
 * Derives a job's wage from its work building's tech level and adjusts the use count of every road
 * on the commute. useIt and unuseIt must be called in pairs, or the road counts drift.
 */
#include "city/buildings/TJob.h"

#include "city/buildings/TBuilding.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TWay.h"

float TJob::getMoney() const
{
    const auto work = building.lock();
    if (!work || !work->p) return 0;
    switch (work->p->techlevel) {
        case 0:
            return 100;
        case 1:
            return 120;
        case 2:
            return 200;
        case 3:
            return 300;
        case 4:
            return 500;
        // Levels above 4, like a missing building, pay 0.
        default:
            return 0;
    }
}

void TJob::useIt() const
{
    if (!way) return;
    for (const auto& road : way->road) {
        if (road) road->useLevel += 1;
    }
}

void TJob::unuseIt() const
{
    if (!way) return;
    for (const auto& road : way->road) {
        if (road) road->useLevel -= 1;
    }
}
