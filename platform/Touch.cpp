/*
 * Emulates a windowing system's touch services on SDL, keeping all of their state in one
 * process-wide TouchState. HandleFingerEvent maps each SDL finger event to screen hundredths of a
 * pixel and updates the finger list. On a finger going down it first sends a gesture query. For a
 * window registered for touch it then builds one record per finger, and DeliverTouch stores those
 * records under a fresh handle only while WM_TOUCH is sent. The touch entry points are handed out
 * by name only when a device is present. Test hooks override the device and the rectangle, and a
 * reset rebuilds the whole state.
 */
#include "platform/Touch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/Graphics.h"
#include "platform/PlatformState.h"
#include "platform/SystemInternal.h"

namespace platform {
namespace {

// Set together with DOWN and MOVE while a finger is on the screen, but never with UP.
constexpr int TOUCHEVENTF_INRANGE = 0x8;

// One finger on the screen. The list keeps fingers in the order they went down, so index 0 is the
// oldest and gets PRIMARY.
struct Finger {
    SDL_FingerID id = 0;
    int contact = 0;
    int x = 0, y = 0;  // hundredths of a screen pixel

    bool operator==(const Finger&) const = default;
};

struct TouchState {
    bool deviceOverridden = false;
    bool devicePresent = false;
    bool rectOverridden = false;
    int rect[4] = {0, 0, 0, 0};

    // The window whose procedure proc is. Only one window's procedure is kept at a time.
    WindowHandle procWindow = 0;
    WndProc proc = nullptr;
    // Only one window can be registered at a time; registering another replaces it.
    WindowHandle registeredWindow = 0;

    // Touch-input records of the messages being delivered, by handle.
    std::map<intptr_t, std::vector<int32_t>> inputs;
    // Starts at 1 and only grows, so 0 is never a handle.
    intptr_t nextHandle = 1;

    std::vector<Finger> fingers;
    // Wraps from the int maximum back to 1, so a contact id is never 0 or negative.
    int nextContact = 1;

    bool operator==(const TouchState&) const = default;
};

// A function-local static, built on first use and shared by every function here.
TouchState& T()
{
    static TouchState state;
    return state;
}

// Handles no message and returns 0 for each.
intptr_t DefaultWindowProc(WindowHandle, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

// Starts the video subsystem just for this query and stops it again. A start that fails counts as
// no device.
bool TouchDevicePresent()
{
    TouchState& t = T();
    if (t.deviceOverridden) return t.devicePresent;
    // Touch devices become known when the video system starts.
    if (!detail::StartSdl(SDL_INIT_VIDEO)) return false;
    bool present = SDL_GetNumTouchDevices() > 0;
    detail::StopSdl(SDL_INIT_VIDEO);
    return present;
}

bool KnownWindow(WindowHandle window)
{
    return window != 0 && window == GameWindow();
}

// The flags are ignored.
int RegisterTouchWindowImpl(WindowHandle window, int)
{
    if (!KnownWindow(window)) return 0;
    T().registeredWindow = window;
    return 1;
}

int UnregisterTouchWindowImpl(WindowHandle window)
{
    if (window == 0 || T().registeredWindow != window) return 0;
    T().registeredWindow = 0;
    return 1;
}

int IsTouchWindowImpl(WindowHandle window, int* flags)
{
    // The flags are always cleared, whatever the result.
    if (flags) *flags = 0;
    return window != 0 && T().registeredWindow == window && KnownWindow(window) ? 1 : 0;
}

// Copies min(available, count) records and reports success even when fewer exist. For example, a
// handle with 3 records and count 5 copies 120 bytes and leaves the rest of the buffer untouched.
int GetTouchInputInfoImpl(intptr_t handle, int count, int32_t* records, int recordSize)
{
    if (recordSize != kTouchRecordSize || count <= 0 || !records) return 0;
    auto it = T().inputs.find(handle);
    if (it == T().inputs.end()) return 0;
    size_t available = it->second.size() / kTouchRecordInts;
    size_t n = std::min(available, static_cast<size_t>(count));
    std::memcpy(records, it->second.data(), n * kTouchRecordSize);
    return 1;
}

int CloseTouchInputHandleImpl(intptr_t handle)
{
    // Closing a handle a second time finds nothing and returns 0.
    return T().inputs.erase(handle) ? 1 : 0;
}

// Sends one touch message; its records can be read while the window's
// procedure handles it, and the handle is closed afterwards whatever it did.
void DeliverTouch(WindowHandle window, std::vector<int32_t> records)
{
    TouchState& t = T();
    intptr_t handle = t.nextHandle++;
    // A partial trailing record is not counted.
    size_t count = records.size() / kTouchRecordInts;
    t.inputs[handle] = std::move(records);
    SendWindowMessage(window, WM_TOUCH, count, handle);
    // The handle is erased whether or not the procedure already closed it; erasing an absent key
    // does nothing.
    T().inputs.erase(handle);
}

}  // namespace

WindowHandle GameWindow()
{
    return detail::CurrentWindowSerial();
}

WindowHandle GetActiveWindow()
{
    return GameWindow();
}

// Without an override, a window at (100, 50) with an 800×600 drawing layer gives 100, 50, 900,
// 650.
bool GetWindowRect(WindowHandle window, int& left, int& top, int& right, int& bottom)
{
    if (!KnownWindow(window)) return false;
    TouchState& t = T();
    if (t.rectOverridden) {
        left = t.rect[0];
        top = t.rect[1];
        right = t.rect[2];
        bottom = t.rect[3];
        return true;
    }
    // The client area: its position on the screen and the drawing layer's size.
    int x = 0, y = 0;
    SDL_GetWindowPosition(detail::CurrentSdlWindow(), &x, &y);
    left = x;
    top = y;
    right = x + GraphicsWidth();
    bottom = y + GraphicsHeight();
    return true;
}

int GetDigitizerCaps()
{
    TouchState& t = T();
    // With the override, a present device reports integrated touch, multi-input and ready (0xC1).
    if (t.deviceOverridden) return t.devicePresent ? 0x01 | 0x40 | 0x80 : 0;
    if (!detail::StartSdl(SDL_INIT_VIDEO)) return 0;
    int caps = 0;
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
        SDL_TouchID id = SDL_GetTouchDevice(i);
        // A direct device counts as integrated touch, any other kind as external.
        caps |= SDL_GetTouchDeviceType(id) == SDL_TOUCH_DEVICE_DIRECT ? 0x01 : 0x02;
    }
    detail::StopSdl(SDL_INIT_VIDEO);
    if (caps) caps |= 0x40 | 0x80;
    return caps;
}

WndProc GetWindowProc(WindowHandle window)
{
    if (!KnownWindow(window)) return nullptr;
    TouchState& t = T();
    // A new window starts with the default procedure.
    if (t.procWindow != window) {
        t.procWindow = window;
        t.proc = DefaultWindowProc;
    }
    return t.proc;
}

WndProc SetWindowProc(WindowHandle window, WndProc proc)
{
    WndProc previous = GetWindowProc(window);
    if (!previous) return nullptr;
    // Passing a null procedure restores the default.
    T().proc = proc ? proc : DefaultWindowProc;
    return previous;
}

intptr_t CallWindowProc(WndProc proc, WindowHandle window, unsigned message, uintptr_t wParam,
                        intptr_t lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

intptr_t SendWindowMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // For an unknown window GetWindowProc gives null, so nothing is called and the result is 0.
    WndProc proc = GetWindowProc(window);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

void* LookupTouchFunction(const char* name)
{
    if (!name || !TouchDevicePresent()) return nullptr;
    if (std::strcmp(name, "RegisterTouchWindow") == 0)
        return reinterpret_cast<void*>(static_cast<RegisterTouchWindowFn>(RegisterTouchWindowImpl));
    if (std::strcmp(name, "UnregisterTouchWindow") == 0)
        return reinterpret_cast<void*>(
            static_cast<UnregisterTouchWindowFn>(UnregisterTouchWindowImpl));
    if (std::strcmp(name, "IsTouchWindow") == 0)
        return reinterpret_cast<void*>(static_cast<IsTouchWindowFn>(IsTouchWindowImpl));
    if (std::strcmp(name, "GetTouchInputInfo") == 0)
        return reinterpret_cast<void*>(static_cast<GetTouchInputInfoFn>(GetTouchInputInfoImpl));
    if (std::strcmp(name, "CloseTouchInputHandle") == 0)
        return reinterpret_cast<void*>(
            static_cast<CloseTouchInputHandleFn>(CloseTouchInputHandleImpl));
    return nullptr;
}

void SetTouchDeviceForTests(bool present)
{
    T().deviceOverridden = true;
    T().devicePresent = present;
}

void SetWindowRectForTests(int left, int top, int right, int bottom)
{
    TouchState& t = T();
    t.rectOverridden = true;
    t.rect[0] = left;
    t.rect[1] = top;
    t.rect[2] = right;
    t.rect[3] = bottom;
}

void ResetTouchForTests()
{
    // Replaces the state with a default-constructed one, so the handle and contact counters start
    // at 1 again.
    T() = TouchState{};
}

void SendTouchRecordsForTests(WindowHandle window, const int32_t* records, int count)
{
    std::vector<int32_t> copy;
    // Copies count × 10 ints. A null pointer or zero count sends a message with no records and
    // wParam 0.
    if (records && count > 0)
        copy.assign(records, records + static_cast<ptrdiff_t>(count) * kTouchRecordInts);
    DeliverTouch(window, std::move(copy));
}

namespace detail {

void HandleFingerEvent(const SDL_TouchFingerEvent& ev)
{
    WindowHandle window = GameWindow();
    if (window == 0) return;
    TouchState& t = T();

    // The finger's position in screen hundredths of a pixel, through the
    // drawing layer's pixels so that it matches the window rectangle.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(CurrentSdlWindow(), &ww, &wh);
    float gx = 0, gy = 0;
    // ev.x and ev.y are fractions of the window size. For example, 0.5 of an 800-pixel window with
    // a 1:1 drawing layer and a left edge of 100 gives gx 400 and sx (100 + 400) × 100 = 50000.
    WindowToGraphics(ev.x * static_cast<float>(ww), ev.y * static_cast<float>(wh), gx, gy);
    int left = 0, top = 0, right = 0, bottom = 0;
    GetWindowRect(window, left, top, right, bottom);
    int sx = static_cast<int>(std::lround((static_cast<float>(left) + gx) * 100.0f));
    int sy = static_cast<int>(std::lround((static_cast<float>(top) + gy) * 100.0f));

    auto it = std::find_if(t.fingers.begin(), t.fingers.end(),
                           [&](const Finger& f) { return f.id == ev.fingerId; });
    int changedFlags = 0;
    if (ev.type == SDL_FINGERDOWN) {
        // A DOWN for a finger already tracked keeps its contact id.
        if (it == t.fingers.end()) {
            Finger f;
            f.id = ev.fingerId;
            f.contact = t.nextContact;
            t.nextContact = t.nextContact == 0x7FFFFFFF ? 1 : t.nextContact + 1;
            t.fingers.push_back(f);
            it = t.fingers.end() - 1;
        }
        changedFlags = TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE;
        // The tablet's gesture query comes with every contact that goes down.
        intptr_t point = static_cast<intptr_t>((static_cast<uint32_t>(sx / 100) & 0xFFFFu) |
                                               ((static_cast<uint32_t>(sy / 100) & 0xFFFFu) << 16));
        // The new position is stored before the query, so the list is current while the procedure
        // runs.
        it->x = sx;
        it->y = sy;
        SendWindowMessage(window, WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, point);
        // The procedure may have closed the display.
        if (GameWindow() != window) return;
        // The procedure may also have changed the finger list, so the iterator is looked up again
        // and a finger no longer in it ends the event.
        it = std::find_if(t.fingers.begin(), t.fingers.end(),
                          [&](const Finger& f) { return f.id == ev.fingerId; });
        if (it == t.fingers.end()) return;
    } else {
        if (it == t.fingers.end()) return;  // a contact that began before the window knew it
        changedFlags =
            ev.type == SDL_FINGERUP ? TOUCHEVENTF_UP : (TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE);
    }
    it->x = sx;
    it->y = sy;
    // Saved so the records can compare against it after the finger list has changed.
    SDL_FingerID changed = ev.fingerId;

    // Only a window registered for touch gets touch messages. Each message
    // holds every current contact, since a contact missing from it has ended.
    if (t.registeredWindow == window) {
        std::vector<int32_t> records;
        records.reserve(t.fingers.size() * kTouchRecordInts);
        for (size_t i = 0; i < t.fingers.size(); ++i) {
            const Finger& f = t.fingers[i];
            // The changed finger gets DOWN|INRANGE, MOVE|INRANGE or UP. For example, lifting the
            // second of two fingers gives the first MOVE|INRANGE|PRIMARY (0x19) and the second UP
            // (0x4).
            int flags = f.id == changed ? changedFlags : (TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE);
            if (i == 0) flags |= TOUCHEVENTF_PRIMARY;
            // Mask, extra info, width and height stay 0. The source id and timestamp are cast to
            // 32 bits.
            int32_t rec[kTouchRecordInts] = {
                f.x,   f.y, static_cast<int32_t>(ev.touchId),   f.contact,
                flags, 0,   static_cast<int32_t>(ev.timestamp), 0,
                0,     0};
            records.insert(records.end(), rec, rec + kTouchRecordInts);
        }
        // The lifted finger is still in these records with UP, but it is dropped from the list
        // before delivery, so later messages no longer hold it.
        if (ev.type == SDL_FINGERUP)
            std::erase_if(t.fingers, [&](const Finger& f) { return f.id == changed; });
        DeliverTouch(window, std::move(records));
    } else if (ev.type == SDL_FINGERUP) {
        std::erase_if(t.fingers, [&](const Finger& f) { return f.id == changed; });
    }
}

}  // namespace detail

namespace detail {

// Exposes the whole TouchState, through its accessor T, under the name "touch emulation".
StatePiece TouchStatePiece()
{
    return WholeState("touch emulation", T);
}

}  // namespace detail

}  // namespace platform
