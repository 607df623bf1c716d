/*
 * Gathers each module's state piece into one fixed list and resets them by walking that list.
 */
#include "platform/PlatformState.h"

namespace platform {

const std::vector<StatePiece>& PlatformStates()
{
    // A function-local static, built on the first call and then returned as the same vector every
    // time.
    static const std::vector<StatePiece> pieces = {
        detail::LogStatePiece(),   detail::RandomStatePiece(),   detail::HookStatePiece(),
        detail::ImageStatePiece(), detail::TimerStatePiece(),    detail::TouchStatePiece(),
        detail::InputStatePiece(), detail::GraphicsStatePiece(), detail::DisplayWatchStatePiece(),
    };
    return pieces;
}

void ResetPlatformState()
{
    for (const StatePiece& piece : PlatformStates()) piece.reset();
}

}  // namespace platform
