#pragma once

// Puts every piece of class-level state of the touch toolkit back to how the
// program starts: touch input stopped and its hooks left, the touch points,
// virtual points and window procedures dropped, the touch objects and their
// default inertia, and the contents' integer-position switches. Tests call it
// before and after they touch the toolkit; a class that gains class-level
// state resets it here.
void ResetTouchkitState();
