#pragma once

#include <memory>

#include "platform/Object.h"
#include "touchkit/TTouchObject.h"

// The play area: an invisible touch object over the whole screen, under every
// panel. It is not an overlap object, so any panel wins the points it covers
// and the play area gets only the points that land on the map.
class TGameArea : public platform::Object {
public:
    TTouchObjectPtr tobj;
    int w = 0;
    int h = 0;

    // The area, whatever generate gives.
    static std::shared_ptr<TGameArea> Create(int width, int height);
    int generate(int width, int height);
    // Takes the touch object out of the touch objects.
    int Free();
    // 1 when no panel lies at (x, y).
    int atPos(int x, int y) const;
    // The touch points the area holds: non-zero while a drag that began on the map goes on.
    int inTouch() const;
    int isOver(float x, float y) const;
};

using TGameAreaPtr = std::shared_ptr<TGameArea>;
