#include "touchkit/TouchkitState.h"

#include "touchkit/TContent.h"
#include "touchkit/TMultiTouch.h"
#include "touchkit/TTouchObject.h"

void ResetTouchkitState()
{
    // Stopping first gives back what the toolkit holds outside itself: the
    // touch window's registration, the event hook and the window procedure.
    TMultiTouch::Deinit();
    TMultiTouch::leaveHookChain();
    TWndProcCallback::Deinit();
    TVirtualTouchPoint::Deinit();

    TWndProcCallback::State() = TWndProcCallback::ClassState();
    TMultiTouch::State() = TMultiTouch::ClassState();
    TMultiTouch::_LookupFunctions();
    TVirtualTouchPoint::State() = TVirtualTouchPoint::ClassState();
    TTouchObject::State() = TTouchObject::ClassState();
    TCText::State() = TCText::ClassState();
    TCPicture::State() = TCPicture::ClassState();
    TCAnimation::State() = TCAnimation::ClassState();
}
