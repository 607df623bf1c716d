/*
 * Steps a shrinking spiral offset: generate stores the duration, the turns as degrees and the
 * start radius, and clears the clock. The first getCurrentPos starts the clock, and each call
 * returns only the change of the offset since the previous call. isValid reads the same elapsed
 * share.
 */
#include "game/gui/TGadgetAnimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Clock.h"

std::shared_ptr<TGadgetAnimator> TGadgetAnimator::Create(int durationMs, float turns,
                                                         float strength)
{
    auto animator = std::make_shared<TGadgetAnimator>();
    if (!animator->generate(durationMs, turns, strength)) return nullptr;
    return animator;
}

int TGadgetAnimator::generate(int durationMs, float turns, float strengthPixels)
{
    startMS = -1;
    started_ = false;
    last_x = 0;
    last_y = 0;
    targetTime = durationMs;
    targetAngle = turns * 360;
    strength = strengthPixels;
    return 1;
}

float TGadgetAnimator::_getPrc() const
{
    if (!started_) return 0;
    // A run without a duration is over as soon as it starts.
    if (targetTime <= 0) return std::numeric_limits<float>::infinity();
    return static_cast<float>(platform::MillisecsDiff(platform::Millisecs(), startMS)) /
           static_cast<float>(targetTime);
}

int TGadgetAnimator::isValid() const
{
    return _getPrc() <= 1.0f ? 1 : 0;
}

int TGadgetAnimator::getCurrentPos(float& dx, float& dy)
{
    if (!started_) {
        startMS = platform::Millisecs();
        started_ = true;
    }
    // Past the end the offset stays at rest; the curve would swing out again.
    const double p = 1.0 - std::min(static_cast<double>(_getPrc()), 1.0);
    // With 1 turn and strength 10, at half time p is 0.5: the angle is 180 degrees, the radius
    // 0.25 * 10 = 2.5, and the offset (-2.5, 0). The first call, at p 1, returns the whole (10,
    // 0).
    const double angle = p * targetAngle * M_PI / 180.0;
    const double a = p * p * strength;
    const float x = static_cast<float>(std::cos(angle) * a);
    const float y = static_cast<float>(std::sin(angle) * a);
    dx = x - last_x;
    dy = y - last_y;
    last_x = x;
    last_y = y;
    return 0;
}
