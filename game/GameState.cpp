#include "game/GameState.h"

#include "city/CityState.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "touchkit/TouchkitState.h"

void ResetGameState()
{
    // The wrappers learn they left the list before the list goes.
    TGUIGadget::Clear();
    TGUIGadget::classState = TGUIGadget::ClassState();
    TGUI::guiTimeSpeed = 1.0f;
    ResetCityState();
    ResetTouchkitState();
}
