#include "touchkit/TouchkitState.h"

#include "touchkit/TContent.h"
#include "touchkit/TMultiTouch.h"
#include "touchkit/TTouchObject.h"

void ResetTouchkitState()
{
    TMultiTouch::Deinit();
    TMultiTouch::leaveHookChain();
    TWndProcCallback::Deinit();
    TWndProcCallback::procFuncs.clear();
    TVirtualTouchPoint::Deinit();
    TVirtualTouchPoint::nextVirtualTouchID = -100;
    TMultiTouch::touchWindow = 0;
    TMultiTouch::tapInputEnabled = 0;
    TMultiTouch::mouseInputEnabled = 0;
    TMultiTouch::activeTouchPoints.clear();
    TMultiTouch::_LookupFunctions();

    TTouchObject::touchObjects.clear();
    TTouchObject::defaultInertia = 0;

    TCText::textUseIntPosition = 0;
    TCPicture::pictureUseIntPosition = 0;
    TCAnimation::animationUseIntPosition = 0;
}
