#include "touchkit/TouchkitState.h"

#include "touchkit/TContent.h"
#include "touchkit/TMultiTouch.h"
#include "touchkit/TTouchObject.h"

const std::vector<platform::StatePiece>& TouchkitStates()
{
    using platform::WholeState;
    static const std::vector<platform::StatePiece> pieces = {
        WholeState("window procedure", TWndProcCallback::State),
        WholeState("multitouch", TMultiTouch::State),
        WholeState("virtual points", TVirtualTouchPoint::State),
        WholeState("touch objects", TTouchObject::State),
        WholeState("text", TCText::State),
        WholeState("picture", TCPicture::State),
        WholeState("animation", TCAnimation::State),
    };
    return pieces;
}

void ResetTouchkitState()
{
    // Stopping first gives back what the toolkit holds outside itself: the
    // touch window's registration, the event hook and the window procedure.
    TMultiTouch::Deinit();
    TMultiTouch::leaveHookChain();
    TWndProcCallback::Deinit();
    TVirtualTouchPoint::Deinit();

    for (const platform::StatePiece& piece : TouchkitStates()) piece.reset();
    // The system's touch functions are looked up afresh (none without a touch
    // device).
    TMultiTouch::_LookupFunctions();
}
