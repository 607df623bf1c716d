#pragma once

#include <memory>

#include "platform/Object.h"

// A damped spiral offset that runs for a fixed time: it starts `strength`
// pixels off along +x, turns `targetAngle` degrees about the rest position
// while it shrinks with the square of the remaining time, and ends at rest.
// The press animation of buttons and the wobble of a shown tool.
class TGadgetAnimator : public platform::Object {
public:
    // Millisecond clock at the first query; -1 until then.
    int startMS = 0;
    // The offset handed out so far (the sum of every returned difference).
    float last_x = 0;
    float last_y = 0;
    float targetAngle = 0;
    int targetTime = 0;
    float strength = 0;

    static std::shared_ptr<TGadgetAnimator> Create(int durationMs, float turns, float strength);
    int generate(int durationMs, float turns, float strength);
    // The change of the offset since the previous call (the first call starts
    // the clock). Past the end it returns what brings the offset back to rest.
    int getCurrentPos(float& dx, float& dy);
    // Elapsed share of the duration; 0 before the first query.
    float _getPrc() const;
    // 1 while the elapsed share is at most 1.
    int isValid() const;

private:
    bool started_ = false;
};

using TGadgetAnimatorPtr = std::shared_ptr<TGadgetAnimator>;
