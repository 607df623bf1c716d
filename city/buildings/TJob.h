#pragma once

#include <memory>

#include "platform/Image.h"
#include "platform/Object.h"

class TBuilding;
class TWay;

// A resident's job: the work building, the commute to it and the building's
// worker picture. The building that hands out the job fills all three.
class TJob : public platform::Object {
public:
    std::weak_ptr<TBuilding> building;  // not owning: a job never keeps a building alive
    std::shared_ptr<TWay> way;
    platform::ImagePtr workerImg;

    // A wage by the work building's tech level; nothing in the game pays it.
    float getMoney() const;
    // The commute's roads count one more (less) user.
    void useIt() const;
    void unuseIt() const;
};

using TJobPtr = std::shared_ptr<TJob>;
