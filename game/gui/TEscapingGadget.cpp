/*
 * Throws a snapshot of a gadget upwards. Creation copies the gadget, records its position and the
 * start time, and fails when no gadget is given. Draw moves the copy vertically by the elapsed
 * time, falling back under the pull, and fades it linearly. IsValid ends the effect after the life
 * time.
 */
#include "game/gui/TEscapingGadget.h"

#include "platform/Clock.h"

std::shared_ptr<TEscapingGadget> TEscapingGadget::Create(const TTGUIGadgetPtr& gadget,
                                                         float startSpeed, float acceleration,
                                                         int lifeTimeMs)
{
    auto effect = std::make_shared<TEscapingGadget>();
    if (!effect->generate(gadget, startSpeed, acceleration, lifeTimeMs)) return nullptr;
    return effect;
}

int TEscapingGadget::generate(const TTGUIGadgetPtr& g, float startSpeed, float acceleration,
                              int lifeTimeMs)
{
    if (!g) return 0;
    gadget = g;
    GadgetCopy = TGadgetCopy::Create(g, 1, 1);
    start_x = g->GetX(1);
    start_y = g->GetY(1);
    start_ms = platform::Millisecs();
    start_speed = startSpeed;
    acc = acceleration;
    lifeTime = lifeTimeMs;
    return 1;
}

int TEscapingGadget::Draw()
{
    if (!GadgetCopy) return 0;
    const double t = platform::MillisecsDiff(platform::Millisecs(), start_ms) * 0.001;
    // With start_speed 200, acc 400 and t 0.5 seconds, dy = -100 + 50 = -50, that is 50 pixels up.
    const double dy = -start_speed * t + 0.5 * acc * t * t;
    // With lifeTime 1000 and t 0.5, alpha is 0.5. A zero life time draws fully faded.
    const double alpha = lifeTime != 0 ? 1.0 - t * 1000.0 / lifeTime : 0.0;
    return GadgetCopy->Draw(0, static_cast<float>(dy), 1, static_cast<float>(alpha));
}

int TEscapingGadget::IsValid() const
{
    return platform::MillisecsDiff(platform::Millisecs(), start_ms) <= lifeTime ? 1 : 0;
}
