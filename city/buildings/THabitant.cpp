/*
 * Read-only queries on a resident that follow the weak link to its home and the job's weak link to
 * the work building, and fall back to level 0, a 1 x 1 image or "Arbeitslos" when either link is
 * gone.
 */
#include "city/buildings/THabitant.h"

#include "city/buildings/TBuilding.h"
#include "city/plugins/TPicturePlugin.h"

int THabitant::GetLevel() const
{
    const auto building = home.lock();
    return building && building->p ? building->p->techlevel : 0;
}

std::shared_ptr<TBuilding> THabitant::jobBuilding() const
{
    return job ? job->building.lock() : nullptr;
}

platform::ImagePtr THabitant::getJobImage() const
{
    if (const auto work = jobBuilding()) return work->getWorkerPic();
    return platform::Image::Create(1, 1, 1);
}

std::string THabitant::getJobName() const
{
    if (const auto work = jobBuilding()) return work->getWorkerName();
    return "Arbeitslos";
}
