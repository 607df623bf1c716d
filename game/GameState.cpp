#include "game/GameState.h"

#include "city/CityState.h"
#include "touchkit/TouchkitState.h"

void ResetGameState()
{
    // The game's own classes keep no class-level state yet; theirs goes here.
    ResetCityState();
    ResetTouchkitState();
}
