#pragma once

#include <SDL.h>

#include <cstdint>

// Internal glue between the platform's modules on SDL; not for code outside platform/.
namespace platform::detail {

// SDL sub-systems, counted by SDL itself; false (and a logged reason) when one
// cannot start.
bool StartSdl(uint32_t flags);
void StopSdl(uint32_t flags);

// The event type a timer thread pushes to wake a main thread waiting for
// SDL events; it carries nothing and the pump drops it.
uint32_t WakeEventType();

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
// Converts a window pixel position to the drawing layer's pixels (scaled full screen).
void WindowToGraphics(float wx, float wy, float& gx, float& gy);

}  // namespace platform::detail
