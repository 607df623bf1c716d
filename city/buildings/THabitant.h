#pragma once

#include <memory>
#include <string>

#include "city/buildings/TJob.h"
#include "platform/Image.h"
#include "platform/Object.h"

class TBuilding;

// One resident: waiting in the resident pool, or living in a home and maybe
// working in a building the roads connect to the home.
class THabitant : public platform::Object {
public:
    // Not owning. Kept while the home sends the resident back to the pool;
    // none for a resident that never had a home.
    std::weak_ptr<TBuilding> home;
    std::shared_ptr<TJob> job;  // none = unemployed
    int id = 0;
    std::string Name;
    float money = 0;
    float movedToTownHour = 0;  // game hour of the first move into a home
    float lastMoveHour = 0;
    float age = 0;
    float satisfaction = 0;
    int lvlUp = 0;  // 1 = wants to move up a tech level
    int die = 0;

    // Tech level of the home's plugin; 0 without a home.
    int GetLevel() const;
    int wantToLevelUp() const { return lvlUp; }
    float getSatisfaction() const { return satisfaction; }
    // The job building's worker picture, or an empty 1 x 1 image without a job.
    platform::ImagePtr getJobImage() const;
    // The job building's worker name, or "Arbeitslos".
    std::string getJobName() const;
    // The job's building, when there is a job and the building still exists.
    std::shared_ptr<TBuilding> jobBuilding() const;
};

using THabitantPtr = std::shared_ptr<THabitant>;
