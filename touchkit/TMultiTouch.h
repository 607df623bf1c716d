#pragma once

// Multitouch input (TMultiTouch), the window hook it reads touches through
// (TWndProcCallback) and points fed in by the program (TVirtualTouchPoint).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Events.h"
#include "platform/Object.h"
#include "platform/Touch.h"
#include "touchkit/TTouchPoint.h"

// Replaces the window procedure of one window and offers each message to a
// chain of callbacks before the previous procedure sees it. Class-level state
// only.
class TWndProcCallback : public platform::Object {
public:
    // Returns 0 to swallow the message, anything else to pass it on.
    using ProcFunc = int (*)(platform::WindowHandle window, unsigned message, uintptr_t wParam,
                             intptr_t lParam);

    struct ClassState {
        platform::WindowHandle procWindow = 0;
        platform::WndProc oldWndProc = nullptr;
        std::vector<ProcFunc> procFuncs;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    // Hooks the window (0: the active one); 0 when there is none or it is
    // already hooked. Another hooked window is released first.
    static int Init(platform::WindowHandle window);
    // Puts the previous procedure back; 0 when nothing is hooked.
    static int Deinit();
    static int RegProcFunc(ProcFunc func);
    // Removes every occurrence.
    static int UnRegProcFunc(ProcFunc func);
    static int run() { return State().oldWndProc != nullptr ? 1 : 0; }
    static intptr_t MyWndProc(platform::WindowHandle window, unsigned message, uintptr_t wParam,
                              intptr_t lParam);
};

inline TWndProcCallback::ClassState& TWndProcCallback::State()
{
    static ClassState state;
    return state;
}

// Turns touch contacts, tablet taps and mouse buttons into one list of touch
// points, advanced once per frame by Get. Mouse buttons reach it through the
// emit-event hook chain (priority 10000); touch messages and taps through the
// hooked window procedure. Class-level state only.
class TMultiTouch : public platform::Object {
public:
    static constexpr int HookPriority = 10000;
    static constexpr int EventTouch = static_cast<int>(0x90000000u);
    static constexpr int EventTap = static_cast<int>(0x90000010u);

    // The registered window when touch input is on, 1 for mouse points only,
    // 0 when not initiated.
    struct ClassState {
        platform::WindowHandle touchWindow = 0;
        int tapInputEnabled = 0;
        int mouseInputEnabled = 0;
        std::vector<TTouchPointPtr> activeTouchPoints;
        platform::RegisterTouchWindowFn registerTouchWindowFunc = nullptr;
        platform::UnregisterTouchWindowFn unregisterTouchWindowFunc = nullptr;
        platform::IsTouchWindowFn isTouchWindowFunc = nullptr;
        platform::GetTouchInputInfoFn getTouchInputInfoFunc = nullptr;
        platform::CloseTouchInputHandleFn closeTouchInputHandleFunc = nullptr;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    // Looks up the system's touch functions; a missing one stays unset.
    static void _LookupFunctions();

    static int _MTReady();
    // 2 touch, taps and mouse points; 1 mouse points only (no touch
    // functions); 0 when the game window cannot be registered for touch.
    static int Init(int tapHits, int mouseAsTouch, int registerFlags);
    static int Deinit();
    static int Initiated() { return State().touchWindow != 0 ? 1 : 0; }
    static int IsTouchReady();
    static int IsMultiTouchAble();
    static int IsIntegratedTouch();
    static int IsExternalTouch();
    static int IsIntegratedPen();
    static int IsExternalPen();
    static int NoTabletConfig() { return 0; }
    // The frame step: advances every point, drops the finished ones and
    // returns the list. Raises "Multitouch is not initiated!" before Init.
    static std::vector<TTouchPointPtr> Get();
    static int _ContainsTouchPoint(const TTouchPointPtr& point);
    static int _RemoveInactiveTouchPoints();
    // Touch records, ten ints each.
    static int _RegTouchInputs(const std::vector<int32_t>& records);
    static int _DelMouseInput();
    static int _RegMouseInput(int button, int x, int y, int pressed);
    static int _RegTouchscreenHit(int screenX, int screenY);
    static int _AddTouchPoint(const TTouchPointPtr& point);
    static int _GetWindowVisualPos(platform::WindowHandle window, int& x, int& y);
    static int _WndProcFunc(platform::WindowHandle window, unsigned message, uintptr_t wParam,
                            intptr_t lParam);
    static void _HookFunc(const platform::Event& event, platform::Object* context);
    static int _Check();

private:
    friend void ResetTouchkitState();

    // Reads the records of one touch message; unreadable ones keep the contacts.
    static int _RegTouchMessage(int count, intptr_t handle);
    static void joinHookChain();
    static void leaveHookChain();
};

inline TMultiTouch::ClassState& TMultiTouch::State()
{
    static ClassState state;
    return state;
}

// A point fed into the touch list by the program itself. The game uses none.
class TVirtualTouchPoint : public platform::Object {
public:
    TTouchPointPtr tp;
    platform::ObjectPtr content;

    struct ClassState {
        std::vector<std::shared_ptr<TVirtualTouchPoint>> virtualTouchPoints;
        int nextVirtualTouchID = -100;
        int virtualTouchActive = 0;

        bool operator==(const ClassState&) const = default;
    };
    static ClassState& State();

    static int Init();
    static int Deinit();
    static int Initiated() { return State().virtualTouchActive; }
    static int _add(const std::shared_ptr<TVirtualTouchPoint>& p);
    static int _rem(const std::shared_ptr<TVirtualTouchPoint>& p);
    static int count();
    static std::shared_ptr<TVirtualTouchPoint> Get(int index);
    static std::vector<std::shared_ptr<TVirtualTouchPoint>> getArray();
    // None while not initiated.
    static std::shared_ptr<TVirtualTouchPoint> Create(float x, float y);
    static int _GetID() { return State().nextVirtualTouchID--; }
    static int _Update();
    int _sUpdate();
    // Sets the target: the point glides there.
    int move(float x, float y);
    // Target and current position.
    int SetPosition(float x, float y);
    int getPos(float& x, float& y) const;
    int Active() const;
    int Enable();
    int Disable();
    int remove();
    static int removeAll();
    int setContent(platform::ObjectPtr o)
    {
        content = std::move(o);
        return 0;
    }
    platform::ObjectPtr getContent() const { return content; }
};

inline TVirtualTouchPoint::ClassState& TVirtualTouchPoint::State()
{
    static ClassState state;
    return state;
}
