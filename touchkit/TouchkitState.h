#pragma once

#include <vector>

#include "platform/ClassState.h"

// Every piece of class-level state of the touch toolkit, in the order the
// reset puts them back: the window procedure, touch input and its touch
// points, the virtual points, the touch objects and their default inertia,
// and the contents' integer-position switches. A class that gains
// class-level state adds its struct here.
const std::vector<platform::StatePiece>& TouchkitStates();

// Puts the toolkit back to how the program starts: touch input stopped and
// its hooks left, then every piece of TouchkitStates made fresh. Tests call
// it before and after they touch the toolkit.
void ResetTouchkitState();
