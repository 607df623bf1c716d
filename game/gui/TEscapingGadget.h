#pragma once

#include <memory>

#include "game/gui/TGadgetCopy.h"
#include "platform/Object.h"
#include "touchkit/TTGUIGadget.h"

// The flying copy of a hidden panel: a snapshot of the gadget's subtree
// thrown upwards, falling back under a constant pull while it fades out over
// its life time.
class TEscapingGadget : public platform::Object {
public:
    TTGUIGadgetPtr gadget;
    TGadgetCopyPtr GadgetCopy;
    float start_x = 0;
    float start_y = 0;
    int start_ms = 0;
    // Pixels per second upwards, pixels per second squared downwards.
    float start_speed = 0;
    float acc = 0;
    int lifeTime = 0;

    static std::shared_ptr<TEscapingGadget> Create(const TTGUIGadgetPtr& gadget, float startSpeed,
                                                   float acceleration, int lifeTimeMs);
    int generate(const TTGUIGadgetPtr& gadget, float startSpeed, float acceleration,
                 int lifeTimeMs);
    int Draw();
    // 1 while no more than lifeTime milliseconds have passed.
    int IsValid() const;
};

using TEscapingGadgetPtr = std::shared_ptr<TEscapingGadget>;
