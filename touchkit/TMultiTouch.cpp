/*
 * Turns window touch messages, tablet taps, mouse buttons and scripted virtual points into one
 * list of TTouchPoint objects held in State(). Init registers the game window for touch, joins the
 * event hook chain and puts MyWndProc in front of the window procedure. WM_TOUCH messages then
 * reach _RegTouchInputs, gesture queries become taps, and mouse hook events reach _RegMouseInput.
 * Ids keep the sources apart: platform contacts and taps are 0 or above, mouse points are -10, -20
 * or -30, and virtual ids start at -100. Get, called once per frame, re-adds active virtual
 * points, updates every point, drops ended ones and marks the rest as returned.
 */
#include "touchkit/TMultiTouch.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Graphics.h"
#include "platform/Input.h"

namespace {

// More records than any touch screen reports in one message; a larger count
// is not a message we can trust.
constexpr int kMaxTouchRecords = 256;

// Returns the first point with the id, or null.
TTouchPointPtr FindPoint(int id)
{
    for (const TTouchPointPtr& p : TMultiTouch::State().activeTouchPoints) {
        if (p && p->id == id) return p;
    }
    return nullptr;
}

// A point that ended and has already been handed out only waits for the next
// removal pass. New input must not find it: a second click or a reused contact
// id is a new contact, not the old point woken up without its "new" flag.
void DropReturnedEndedPoints()
{
    auto finished = [](const TTouchPointPtr& p) { return p && p->Active == 0 && p->_returned; };
    const std::vector<TTouchPointPtr>& list = TMultiTouch::State().activeTouchPoints;
    // Checking first avoids rebuilding the list when nothing is to be dropped.
    if (std::none_of(list.begin(), list.end(), finished)) return;
    std::vector<TTouchPointPtr> kept;
    for (const TTouchPointPtr& p : list) {
        if (!finished(p)) kept.push_back(p);
    }
    TMultiTouch::State().activeTouchPoints = std::move(kept);
}

// A new point whose target, current, previous and first position are all (x, y).
TTouchPointPtr NewPoint(int id, float x, float y)
{
    auto p = std::make_shared<TTouchPoint>();
    p->id = id;
    p->_x = p->x = p->lastx = p->FirstX = x;
    p->_y = p->y = p->lasty = p->FirstY = y;
    return p;
}

}  // namespace

int TWndProcCallback::Init(platform::WindowHandle window)
{
    // A zero handle falls back to the active window; if that is zero too, the call fails.
    if (window == 0) window = platform::GetActiveWindow();
    if (window == 0) return 0;
    // If the procedure is already installed on this window, the call returns 0 and changes
    // nothing. If it is installed on another window, it is restored there first.
    if (window == State().procWindow && State().oldWndProc != nullptr) return 0;
    if (State().oldWndProc != nullptr) Deinit();
    platform::WndProc previous = platform::SetWindowProc(window, MyWndProc);
    // A null previous procedure counts as failure, and nothing is recorded.
    if (previous == nullptr) return 0;
    State().procWindow = window;
    State().oldWndProc = previous;
    return 1;
}

int TWndProcCallback::Deinit()
{
    if (State().oldWndProc == nullptr) return 0;
    platform::SetWindowProc(State().procWindow, State().oldWndProc);
    State().procWindow = 0;
    State().oldWndProc = nullptr;
    return 1;
}

int TWndProcCallback::RegProcFunc(ProcFunc func)
{
    // Null callbacks are skipped. The same callback may be registered twice and then runs twice;
    // UnRegProcFunc removes all copies.
    if (func) State().procFuncs.push_back(func);
    return 0;
}

int TWndProcCallback::UnRegProcFunc(ProcFunc func)
{
    std::erase(State().procFuncs, func);
    return 0;
}

intptr_t TWndProcCallback::MyWndProc(platform::WindowHandle window, unsigned message,
                                     uintptr_t wParam, intptr_t lParam)
{
    // A callback may register or remove callbacks while the chain runs.
    const std::vector<ProcFunc> chain = State().procFuncs;
    for (ProcFunc f : chain) {
        // A callback returning 0 consumes the message: the rest of the chain and the old procedure
        // are skipped.
        if (f(window, message, wParam, lParam) == 0) return 0;
    }
    if (State().oldWndProc == nullptr) return 0;
    // Messages that no callback consumed go on to the window's previous procedure.
    return platform::CallWindowProc(State().oldWndProc, window, message, wParam, lParam);
}

void TMultiTouch::_LookupFunctions()
{
    // Each function is looked up by name, and one that is not found stays null. Only the register
    // function decides _MTReady.
    State().registerTouchWindowFunc = reinterpret_cast<platform::RegisterTouchWindowFn>(
        platform::LookupTouchFunction("RegisterTouchWindow"));
    State().unregisterTouchWindowFunc = reinterpret_cast<platform::UnregisterTouchWindowFn>(
        platform::LookupTouchFunction("UnregisterTouchWindow"));
    State().isTouchWindowFunc =
        reinterpret_cast<platform::IsTouchWindowFn>(platform::LookupTouchFunction("IsTouchWindow"));
    State().getTouchInputInfoFunc = reinterpret_cast<platform::GetTouchInputInfoFn>(
        platform::LookupTouchFunction("GetTouchInputInfo"));
    State().closeTouchInputHandleFunc = reinterpret_cast<platform::CloseTouchInputHandleFn>(
        platform::LookupTouchFunction("CloseTouchInputHandle"));
}

int TMultiTouch::_MTReady()
{
    return State().registerTouchWindowFunc != nullptr ? 1 : 0;
}

void TMultiTouch::joinHookChain()
{
    // Leaving first keeps the hook from being added twice when Init runs again.
    leaveHookChain();
    platform::AddHook(_HookFunc, nullptr, HookPriority);
}

void TMultiTouch::leaveHookChain()
{
    platform::RemoveHook(_HookFunc, nullptr);
}

int TMultiTouch::Init(int tapHits, int mouseAsTouch, int registerFlags)
{
    // Init starts from a stopped state, so calling it twice replaces the earlier setup.
    Deinit();
    _LookupFunctions();
    if (_MTReady() != 0) {
        // The game's own window: the active one may be another program's, or none.
        const platform::WindowHandle window = platform::GameWindow();
        // A failed registration returns 0 with touchWindow 0, before the hook chain is joined.
        if (window == 0 || State().registerTouchWindowFunc(window, registerFlags) == 0) {
            State().touchWindow = 0;
            return 0;
        }
        State().touchWindow = window;
        joinHookChain();
        State().tapInputEnabled = tapHits;
        State().mouseInputEnabled = mouseAsTouch;
        TVirtualTouchPoint::Init();
        TWndProcCallback::Init(State().touchWindow);
        TWndProcCallback::RegProcFunc(_WndProcFunc);
        // 2 means platform touch input; the 1 below means only mouse and tap input.
        return 2;
    }
    // Without the touch API, touchWindow is set to a non-zero marker, since _RegTouchInputs does
    // nothing while it is 0.
    State().touchWindow = 1;
    joinHookChain();
    State().tapInputEnabled = tapHits;
    State().mouseInputEnabled = mouseAsTouch;
    return 1;
}

int TMultiTouch::Deinit()
{
    TVirtualTouchPoint::Deinit();
    if (_MTReady() != 0) {
        // With the touch API but no registered window, nothing is undone and 0 is returned.
        if (State().touchWindow == 0) return 0;
        if (State().unregisterTouchWindowFunc)
            State().unregisterTouchWindowFunc(State().touchWindow);
        State().touchWindow = 0;
        State().activeTouchPoints.clear();
        leaveHookChain();
        TWndProcCallback::UnRegProcFunc(_WndProcFunc);
        return 1;
    }
    State().touchWindow = 0;
    // Points of a stopped module must not come back with the next Init.
    State().activeTouchPoints.clear();
    leaveHookChain();
    return 1;
}

int TMultiTouch::IsTouchReady()
{
    return (platform::GetDigitizerCaps() & 0x80) != 0 ? 1 : 0;
}

int TMultiTouch::IsMultiTouchAble()
{
    if (_MTReady() == 0) return 0;
    return (platform::GetDigitizerCaps() & 0x40) != 0 ? 1 : 0;
}

int TMultiTouch::IsIntegratedTouch()
{
    return (platform::GetDigitizerCaps() & 0x01) != 0 ? 1 : 0;
}

int TMultiTouch::IsExternalTouch()
{
    return (platform::GetDigitizerCaps() & 0x02) != 0 ? 1 : 0;
}

int TMultiTouch::IsIntegratedPen()
{
    return (platform::GetDigitizerCaps() & 0x04) != 0 ? 1 : 0;
}

int TMultiTouch::IsExternalPen()
{
    return (platform::GetDigitizerCaps() & 0x08) != 0 ? 1 : 0;
}

std::vector<TTouchPointPtr> TMultiTouch::Get()
{
    _Check();
    // Virtual points go in first, so they are updated and returned in the same frame.
    if (TVirtualTouchPoint::Initiated() != 0) TVirtualTouchPoint::_Update();
    for (const TTouchPointPtr& p : State().activeTouchPoints) {
        if (p) p->_Update();
    }
    // Removal runs after the updates and before the marking, so a point that ended before any Get
    // saw it is still returned once.
    _RemoveInactiveTouchPoints();
    for (const TTouchPointPtr& p : State().activeTouchPoints) {
        if (p) p->_returned = true;
    }
    // The caller gets its own vector holding the same shared points.
    return State().activeTouchPoints;
}

int TMultiTouch::_ContainsTouchPoint(const TTouchPointPtr& point)
{
    return std::find(State().activeTouchPoints.begin(), State().activeTouchPoints.end(), point) !=
                   State().activeTouchPoints.end()
               ? 1
               : 0;
}

int TMultiTouch::_RemoveInactiveTouchPoints()
{
    bool anyInactive = false;
    for (const TTouchPointPtr& p : State().activeTouchPoints) {
        if (!p) continue;
        // A tap's ExtraInfo counts down over the removal passes. It is 1 on creation, becomes 0 at
        // the first pass, and the second pass ends the point. The tap is therefore active in the
        // Get that follows it.
        if (p->Flags == TTouchPoint::FlagsTap) {
            if (p->ExtraInfo == 1) {
                p->ExtraInfo = 0;
            } else if (p->ExtraInfo == 0) {
                p->Active = 0;
            }
        }
        if (p->Active == 0) anyInactive = true;
    }
    if (!anyInactive) return 0;
    // A point that ended before any frame saw it (a click between two frames)
    // stays for one frame step, so that it is returned once.
    std::vector<TTouchPointPtr> kept;
    for (const TTouchPointPtr& p : State().activeTouchPoints) {
        if (p && (p->Active != 0 || !p->_returned)) kept.push_back(p);
    }
    State().activeTouchPoints = std::move(kept);
    return 0;
}

int TMultiTouch::_RegTouchInputs(const std::vector<int32_t>& records)
{
    if (State().touchWindow == 0) return 0;
    // Ended points that were already returned are dropped first, so a reused contact id starts a
    // new point.
    DropReturnedEndedPoints();
    _DelMouseInput();
    for (const TTouchPointPtr& p : State().activeTouchPoints) {
        // Every touch point is marked ended, so a contact missing from this message stays ended;
        // mouse points were already ended above.
        if (p && p->id >= 0) p->Active = 0;
    }
    int ox = 0;
    int oy = 0;
    _GetWindowVisualPos(State().touchWindow, ox, oy);
    const size_t n = records.size() / platform::kTouchRecordInts;
    for (size_t i = 0; i < n; ++i) {
        const int32_t* r = records.data() + i * platform::kTouchRecordInts;
        // Coordinates are divided by 100 and shifted to the window's client origin. Example: r[0]
        // 51234 with ox 100 gives 412.34.
        const float x = static_cast<float>(r[0]) / 100.0f - static_cast<float>(ox);
        const float y = static_cast<float>(r[1]) / 100.0f - static_cast<float>(oy);
        const int id = r[3];
        const int flags = r[4];
        const int active = (flags & platform::TOUCHEVENTF_UP) != 0 ? 0 : 1;
        TTouchPointPtr p = FindPoint(id);
        if (!p) {
            // An ending record for an unknown id creates nothing.
            if (active == 0) continue;
            p = NewPoint(id, x, y);
            _AddTouchPoint(p);
        }
        p->_x = x;
        p->_y = y;
        p->Time = r[6];
        p->Active = active;
        p->Source = r[2];
        p->Flags = flags;
        p->Mask = r[5];
        p->ExtraInfo = r[7];
        p->Width = static_cast<float>(r[8]) / 100.0f;
        p->Height = static_cast<float>(r[9]) / 100.0f;
    }
    _RemoveInactiveTouchPoints();
    return 0;
}

int TMultiTouch::_DelMouseInput()
{
    for (const TTouchPointPtr& p : State().activeTouchPoints) {
        if (p && p->id < 0) p->Active = 0;
    }
    return 0;
}

int TMultiTouch::_RegMouseInput(int button, int x, int y, int pressed)
{
    // Button 4 is accepted and mapped to 3 below, so ids are always -10, -20 or -30.
    if (State().mouseInputEnabled == 0 || button < 1 || button > 4) return 0;
    DropReturnedEndedPoints();
    for (const TTouchPointPtr& p : State().activeTouchPoints) {
        if (p && p->id >= 0) {
            // Mouse input is ignored while the screen is touched.
            _DelMouseInput();
            return 0;
        }
    }
    if (button == 4) button = 3;
    const int id = -10 * button;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    TTouchPointPtr p = FindPoint(id);
    if (pressed != 0) {
        if (p) {
            p->Flags = TTouchPoint::FlagsMouseMove;
        } else {
            p = NewPoint(id, fx, fy);
            p->Flags = TTouchPoint::FlagsMouseNew;
            _AddTouchPoint(p);
        }
        p->Active = 1;
    } else {
        // A release with no point still runs the removal pass.
        if (!p) return _RemoveInactiveTouchPoints();
        p->Active = 0;
        p->Flags = TTouchPoint::FlagsMouseUp;
    }
    p->_x = fx;
    p->_y = fy;
    p->Time = platform::Millisecs();
    p->Source = 0;
    p->Mask = 3;
    p->ExtraInfo = button;
    p->Width = 0;
    p->Height = 0;
    if (pressed == 0) _RemoveInactiveTouchPoints();
    return 0;
}

int TMultiTouch::_RegTouchscreenHit(int screenX, int screenY)
{
    if (State().tapInputEnabled == 0) return 0;
    int ox = 0;
    int oy = 0;
    _GetWindowVisualPos(State().touchWindow, ox, oy);
    // Every tap gets id 0 and a new point, even while an earlier tap is still listed.
    TTouchPointPtr p =
        NewPoint(0, static_cast<float>(screenX - ox), static_cast<float>(screenY - oy));
    p->Time = platform::Millisecs();
    p->Active = 1;
    p->Flags = TTouchPoint::FlagsTap;
    p->Mask = 1;
    // ExtraInfo 1 starts the countdown read by _RemoveInactiveTouchPoints.
    p->ExtraInfo = 1;
    _AddTouchPoint(p);
    return 0;
}

int TMultiTouch::_AddTouchPoint(const TTouchPointPtr& point)
{
    // Appends without a duplicate check; _sUpdate calls _ContainsTouchPoint before adding.
    std::vector<TTouchPointPtr> next = State().activeTouchPoints;
    next.push_back(point);
    State().activeTouchPoints = std::move(next);
    return 0;
}

int TMultiTouch::_GetWindowVisualPos(platform::WindowHandle window, int& x, int& y)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    // On failure the origin reads (0, 0).
    if (!platform::GetWindowRect(window, left, top, right, bottom)) {
        x = 0;
        y = 0;
        return 0;
    }
    const double w = platform::GraphicsWidth();
    const double h = platform::GraphicsHeight();
    // The bottom frame is taken as thick as a side frame.
    const double border = 0.5 * (right - left - w);
    x = static_cast<int>(left + border);
    y = static_cast<int>(bottom - border - h);
    return 0;
}

int TMultiTouch::_RegTouchMessage(int count, intptr_t handle)
{
    // The handle is closed on every path, rejected counts included.
    if (!State().getTouchInputInfoFunc || count <= 0 || count > kMaxTouchRecords) {
        if (State().closeTouchInputHandleFunc) State().closeTouchInputHandleFunc(handle);
        return 0;
    }
    std::vector<int32_t> records(static_cast<size_t>(count) * platform::kTouchRecordInts, 0);
    const int read =
        State().getTouchInputInfoFunc(handle, count, records.data(), platform::kTouchRecordSize);
    if (State().closeTouchInputHandleFunc) State().closeTouchInputHandleFunc(handle);
    // Unreadable records carry no contacts: the current ones stay as they are.
    if (read == 0) return 0;
    return _RegTouchInputs(records);
}

int TMultiTouch::_WndProcFunc(platform::WindowHandle, unsigned message, uintptr_t wParam,
                              intptr_t lParam)
{
    if (message == platform::WM_TOUCH) {
        _RegTouchMessage(static_cast<int>(wParam), lParam);
        return 0;
    }
    if (message == platform::WM_TABLET_QUERYSYSTEMGESTURESTATUS) {
        platform::Event e;
        e.id = EventTap;
        e.data = static_cast<int>(wParam);
        // The low 16 bits of lParam give x and the next 16 give y; the tap then takes the same
        // path as a hook event.
        e.x = static_cast<int>(static_cast<uintptr_t>(lParam) & 0xFFFFu);
        e.y = static_cast<int>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFFu);
        _HookFunc(e, nullptr);
        return 0;
    }
    // Returning 1 lets MyWndProc pass other messages on.
    return 1;
}

void TMultiTouch::_HookFunc(const platform::Event& event, platform::Object*)
{
    switch (event.id) {
        case EventTap:
            _RegTouchscreenHit(event.x, event.y);
            break;
        case platform::EVENT_MOUSEDOWN:
            _RegMouseInput(event.data, event.x, event.y, 1);
            break;
        case platform::EVENT_MOUSEMOVE: {
            // Only a button that is really held moves or makes a point: a move
            // that reports several buttons at once must not invent one.
            const int button = event.data == 4 ? 3 : event.data;
            if (button >= 1 && button <= 3 && platform::MouseDown(button) != 0) {
                _RegMouseInput(event.data, event.x, event.y, 1);
            }
            break;
        }
        case platform::EVENT_MOUSEUP:
            _RegMouseInput(event.data, event.x, event.y, 0);
            break;
        default:
            break;
    }
}

int TMultiTouch::_Check()
{
    if (Initiated() == 0) throw platform::RuntimeError("Multitouch is not initiated!");
    return 0;
}

int TVirtualTouchPoint::Init()
{
    Deinit();
    // Virtual ids start at -100, below every mouse id.
    State().nextVirtualTouchID = -100;
    State().virtualTouchActive = 1;
    return 0;
}

int TVirtualTouchPoint::Deinit()
{
    removeAll();
    State().virtualTouchPoints.clear();
    State().virtualTouchActive = 0;
    return 0;
}

int TVirtualTouchPoint::_add(const std::shared_ptr<TVirtualTouchPoint>& p)
{
    if (p) State().virtualTouchPoints.push_back(p);
    return 0;
}

int TVirtualTouchPoint::_rem(const std::shared_ptr<TVirtualTouchPoint>& p)
{
    std::erase(State().virtualTouchPoints, p);
    return 0;
}

int TVirtualTouchPoint::count()
{
    return State().virtualTouchActive != 0 ? static_cast<int>(State().virtualTouchPoints.size())
                                           : 0;
}

std::shared_ptr<TVirtualTouchPoint> TVirtualTouchPoint::Get(int index)
{
    if (State().virtualTouchActive == 0 || index < 0 ||
        index >= static_cast<int>(State().virtualTouchPoints.size())) {
        return nullptr;
    }
    return State().virtualTouchPoints[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<TVirtualTouchPoint>> TVirtualTouchPoint::getArray()
{
    if (State().virtualTouchActive == 0) return {};
    return State().virtualTouchPoints;
}

std::shared_ptr<TVirtualTouchPoint> TVirtualTouchPoint::Create(float x, float y)
{
    // Returns nullptr while the module is off.
    if (State().virtualTouchActive == 0) return nullptr;
    auto v = std::make_shared<TVirtualTouchPoint>();
    // The point is not in the active list yet; the next Get adds it through _sUpdate.
    v->tp = NewPoint(_GetID(), x, y);
    v->tp->Active = 1;
    v->tp->Time = platform::Millisecs();
    _add(v);
    return v;
}

int TVirtualTouchPoint::_Update()
{
    const std::vector<std::shared_ptr<TVirtualTouchPoint>> points = State().virtualTouchPoints;
    for (const auto& v : points) {
        if (v) v->_sUpdate();
    }
    return 0;
}

int TVirtualTouchPoint::_sUpdate()
{
    if (!tp || tp->Active == 0) return 0;
    tp->Time = platform::Millisecs();
    // An active point that left the shared list, for instance in a removal pass, is put back on
    // each update with a fresh Time.
    if (TMultiTouch::_ContainsTouchPoint(tp) == 0) TMultiTouch::_AddTouchPoint(tp);
    return 0;
}

int TVirtualTouchPoint::move(float x, float y)
{
    if (!tp) return 0;
    // move sets only the target position; SetPosition also sets the current one.
    tp->_x = x;
    tp->_y = y;
    return 0;
}

int TVirtualTouchPoint::SetPosition(float x, float y)
{
    if (!tp) return 0;
    tp->_x = tp->x = x;
    tp->_y = tp->y = y;
    return 0;
}

int TVirtualTouchPoint::getPos(float& x, float& y) const
{
    if (!tp) return 0;
    x = tp->x;
    y = tp->y;
    return 0;
}

int TVirtualTouchPoint::Active() const
{
    return tp ? tp->Active : 0;
}

int TVirtualTouchPoint::Enable()
{
    if (!tp || tp->Active != 0) return 0;
    tp->Active = 1;
    tp->_n = 2;
    // Clearing _returned makes the removal pass keep the point until a Get returns it.
    tp->_returned = false;
    return 0;
}

int TVirtualTouchPoint::Disable()
{
    if (!tp || tp->Active == 0) return 0;
    tp->Active = 0;
    // The pass runs at once: a point already returned leaves the list now, while one never
    // returned stays until a Get hands it out.
    TMultiTouch::_RemoveInactiveTouchPoints();
    return 0;
}

int TVirtualTouchPoint::remove()
{
    Disable();
    // shared_from_this needs the point to be owned by a shared_ptr, as Create makes it.
    return _rem(std::static_pointer_cast<TVirtualTouchPoint>(shared_from_this()));
}

int TVirtualTouchPoint::removeAll()
{
    if (State().virtualTouchActive == 0) return 0;
    // The list is copied, since each remove erases from it.
    const std::vector<std::shared_ptr<TVirtualTouchPoint>> points = State().virtualTouchPoints;
    for (const auto& v : points) {
        if (v) v->remove();
    }
    return 0;
}
