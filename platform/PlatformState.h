#pragma once

#include <vector>

#include "platform/ClassState.h"

namespace platform {

// Every piece of module-level state of the platform library, in the order the
// reset puts them back: the log level, the random numbers, the event hooks,
// the image loading defaults, the timers' settings, the touch emulation, the
// input state, the graphics state with its display, and the display watch's
// loss and hook (after the display, which closing may still need them). A
// module that gains state adds its struct here.
const std::vector<StatePiece>& PlatformStates();

// Puts every piece of PlatformStates back to how the program starts; the
// display, when one is open, is closed. Tests call it with no timer alive.
void ResetPlatformState();

namespace detail {

// Each module's piece, made where its struct is defined.
StatePiece LogStatePiece();
StatePiece RandomStatePiece();
StatePiece HookStatePiece();
StatePiece ImageStatePiece();
StatePiece TimerStatePiece();
StatePiece TouchStatePiece();
StatePiece InputStatePiece();
StatePiece GraphicsStatePiece();
StatePiece DisplayWatchStatePiece();

}  // namespace detail

}  // namespace platform
