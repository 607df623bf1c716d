#pragma once

#include <cstdint>

// The small set of window and touch services that multitouch input expects of
// a windowing system, on SDL: a window-procedure chain, a touch-input record
// list per touch message, the digitiser query, the window rectangle and the
// active window. SDL finger events arrive as TOUCH messages through the game
// window's procedure, while the program pumps events (PollSystem, Flip, Timer::Wait):
// - a finger going down first sends WM_TABLET_QUERYSYSTEMGESTURESTATUS with
//   its screen pixel, then (to a window registered for touch) WM_TOUCH;
// - every WM_TOUCH carries one record per finger on the screen (wParam the
//   count, lParam the touch-input handle): the finger that changed with DOWN,
//   MOVE or UP, the others with MOVE; INRANGE (0x8) while down; PRIMARY on the
//   oldest contact; contact ids count up from 1; the time is SDL's in ms;
// - the handle's records are readable with GetTouchInputInfo while the
//   message is handled and the handle is closed after it in any case.
namespace platform {

using WindowHandle = intptr_t;  // 0: no window

constexpr unsigned WM_TOUCH = 0x240;
// Sent when a finger or pen goes down on a tablet; lParam = screen point (x low, y high 16 bits).
constexpr unsigned WM_TABLET_QUERYSYSTEMGESTURESTATUS = 0x2CC;

// Record flags of a touch record (TOUCHEVENTF values).
constexpr int TOUCHEVENTF_MOVE = 0x1;
constexpr int TOUCHEVENTF_DOWN = 0x2;
constexpr int TOUCHEVENTF_UP = 0x4;
constexpr int TOUCHEVENTF_PRIMARY = 0x10;
// A touch record is ten 32-bit integers, 40 bytes: x, y (hundredths of a screen
// pixel), source device, contact id, flags, mask, time, extra info, contact
// width, contact height (hundredths of a pixel).
constexpr int kTouchRecordInts = 10;
constexpr int kTouchRecordSize = 40;

// The game window (0 while the display is closed), and the active window.
WindowHandle GameWindow();
WindowHandle GetActiveWindow();
// The window's client rectangle in screen pixels; false for an unknown window.
bool GetWindowRect(WindowHandle window, int& left, int& top, int& right, int& bottom);
// The digitiser capability bits (0x01 integrated touch, 0x02 external touch,
// 0x04 integrated pen, 0x08 external pen, 0x40 multi-input, 0x80 ready).
int GetDigitizerCaps();

// Window procedures. The game window starts with a default procedure; a
// program replaces it and calls the previous one for messages it passes on.
using WndProc = intptr_t (*)(WindowHandle window, unsigned message, uintptr_t wParam,
                             intptr_t lParam);
WndProc GetWindowProc(WindowHandle window);
// Installs a procedure and returns the previous one (none for an unknown window).
WndProc SetWindowProc(WindowHandle window, WndProc proc);
intptr_t CallWindowProc(WndProc proc, WindowHandle window, unsigned message, uintptr_t wParam,
                        intptr_t lParam);
// Sends a message to the window's current procedure.
intptr_t SendWindowMessage(WindowHandle window, unsigned message, uintptr_t wParam,
                           intptr_t lParam);

// The touch functions, looked up by name at run time as a program would from
// the system: "RegisterTouchWindow", "UnregisterTouchWindow", "IsTouchWindow",
// "GetTouchInputInfo", "CloseTouchInputHandle". None when the system has no
// touch device.
using RegisterTouchWindowFn = int (*)(WindowHandle window, int flags);
using UnregisterTouchWindowFn = int (*)(WindowHandle window);
using IsTouchWindowFn = int (*)(WindowHandle window, int* flags);
using GetTouchInputInfoFn = int (*)(intptr_t handle, int count, int32_t* records, int recordSize);
using CloseTouchInputHandleFn = int (*)(intptr_t handle);
void* LookupTouchFunction(const char* name);

// Tests: pretend a touch device exists (or not): the touch functions are then
// found (or missing) and the digitiser reports an integrated multi-touch
// screen that is ready (0xC1, or 0).
void SetTouchDeviceForTests(bool present);
// Tests: the rectangle GetWindowRect reports for the game window from now on.
void SetWindowRectForTests(int left, int top, int right, int bottom);
// Tests: delivers one WM_TOUCH message carrying count records (ten ints each)
// to the window's procedure as the system would, registered or not.
void SendTouchRecordsForTests(WindowHandle window, const int32_t* records, int count);
// Tests: forgets every test setting, the registration, open handles, fingers
// and installed window procedures.
void ResetTouchForTests();

}  // namespace platform
