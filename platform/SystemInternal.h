#pragma once

#include <SDL.h>
#include <signal.h>

#include <cstdint>
#include <string>
#include <string_view>

// Internal glue between the platform's modules on SDL; not for code outside platform/.
namespace platform::detail {

// SDL sub-systems, counted by SDL itself; false when one cannot start, with
// the reason in why, or logged when why is none.
bool StartSdl(uint32_t flags, std::string* why = nullptr);
// A thread or timer the program needs could not start (what: "timer
// thread"): the first such failure is named in a line and ends the program
// (StartFailed); main thread.
void CannotStart(std::string_view what, std::string_view why);
void StopSdl(uint32_t flags);
// SDL's log lines go to standard error through the one writer of
// platform/Log.h (SdlLog.cpp).
void RouteSdlLog();

// Turns one SDL event into the platform's events (Input.cpp).
void HandleSdlEvent(const SDL_Event& event);

// Windows virtual-key code for an SDL key (0 when it has none).
int VirtualKeyFor(SDL_Keycode key, SDL_Scancode scancode);

// True while PollSystem dispatches events (a hook is running).
bool Pumping();

// Delivers the timer ticks posted since the last call (Timer.cpp).
void DeliverPostedTicks();

// Finger events become touch messages to the game window (Touch.cpp).
void HandleFingerEvent(const SDL_TouchFingerEvent& event);

// The drawing layer's window, none while the display is closed (SdlRenderer.cpp).
SDL_Window* CurrentSdlWindow();
// A number for that window that no later window gets again; 0 while closed.
intptr_t CurrentWindowSerial();
// Unbinds the drawing layer's back buffer before SDL events are pumped
// (drawing binds it again).
void ReleaseRenderTarget();
// From before the video system starts: a lost X connection ends the
// program our way, not through Xlib's exit() (DisplayWatch.cpp).
void CatchDisplayLoss();
// Watches the connection of the window's display (X11 only; other systems
// are left alone) for its loss, and stops watching before it is closed.
void WatchDisplay(SDL_Window* window);
void StopWatchingDisplay();
// Asked by the main thread before it calls the window system: false while
// the display may be used. Once it was lost, the main thread ends the
// program here (exit code 1, after the display-lost hook) unless it already
// is ending; true then, and on other threads: leave the window system alone.
bool DisplayGone();
// The end's deadline (DisplayWatch.cpp): an end request that the main
// thread does not carry out in time (a display that does not answer holds
// it in the window system) ends the process all the same. Made with the end
// signals' handler, before it is installed; the rule is EndRequestDeadline.
void KeepEndDeadline();
// From the end signals' handler (async-signal-safe): a request came.
void EndAsked();
// From the main thread: it has taken the request up (it ends the program).
void EndTakenUp();
// The request is no more (a reset).
void ForgetEndRequest();
// While it lives, the main thread is inside a call into the window system
// that may wait on it (opening the display, a flip, a pump, closing it).
// Once an end request is taken up, the program ends without the main thread
// only when it has been held in such a call too long: the rest of the end
// (the layout written, the map freed) may take what it takes.
class InWindowSystem {
public:
    enum class Call { Use, Open };
    explicit InWindowSystem(Call call = Call::Use);
    ~InWindowSystem();
    InWindowSystem(const InWindowSystem&) = delete;
    InWindowSystem& operator=(const InWindowSystem&) = delete;
};
// While it lives, the end signals are blocked in the calling thread, so that
// the threads it starts (which inherit the mask: SDL's timer thread, the
// watch) never run the handler; those signals then wait for the main
// thread. Never around a call that may wait on the window system: a signal
// must still reach the program then. What the mask was comes back at the end.
class EndSignalsBlocked {
public:
    EndSignalsBlocked();
    ~EndSignalsBlocked();
    EndSignalsBlocked(const EndSignalsBlocked&) = delete;
    EndSignalsBlocked& operator=(const EndSignalsBlocked&) = delete;

private:
    sigset_t saved_;
};
// Converts a window pixel position to the drawing layer's pixels (scaled full screen).
void WindowToGraphics(float wx, float wy, float& gx, float& gy);

}  // namespace platform::detail
