#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"

// Platform events and the emit-event hook chain. Every event the system
// produces (keys, mouse, close request, timer ticks, touch) passes the hooks
// by descending priority, equal priorities in registration order. Events are
// dispatched on the main thread only, while the program pumps them
// (PollSystem, Timer::Wait, Flip).
namespace platform {

enum EventId : int {
    EVENT_APPTERMINATE = 259,  // the window's close request
    EVENT_KEYDOWN = 513,       // data: virtual-key code
    EVENT_KEYUP = 514,         // data: virtual-key code
    EVENT_KEYCHAR = 515,       // data: the typed character's code point
    EVENT_MOUSEDOWN = 1025,    // data: button 1 left, 2 right, 3 middle; x, y: position
    EVENT_MOUSEUP = 1026,      // data: button
    EVENT_MOUSEMOVE = 1027,    // data: held button (0 none; 4 for the middle button); x, y
    EVENT_MOUSEWHEEL = 1028,   // data: notches (+1 away from the user)
    EVENT_TIMERTICK = 2049,    // source: the timer; data: its tick count

    // The editor's GUI layer (platform/gui). Each user action gives one event;
    // what the program changes itself gives none.
    EVENT_GUI_CLOSE = 4097,      // source: the window whose close button was pressed
    EVENT_GUI_SIZE = 4098,       // source: the window; x, y: its new client size
    EVENT_GUI_DROP = 4099,       // source: the window; text: the dropped local file
    EVENT_GUI_ACTION = 4100,     // source: the gadget; data: item index or value
    EVENT_GUI_TERMINATE = 4101,  // the application is asked to end (no signal gives it)
};

struct Event {
    int id = 0;
    int data = 0;
    int mods = 0;
    int x = 0;
    int y = 0;
    // The object that emitted the event (a Timer for ticks), not owned.
    Object* source = nullptr;
    // A path or text that comes with the event (dropped files).
    std::string text = {};
};

// A hook gets the event and the context it was registered with.
using HookFunc = void (*)(const Event& event, Object* context);

// Adds a hook; several registrations of one (function, context) pair are kept.
void AddHook(HookFunc func, Object* context, int priority);
// Removes every registration of the pair. Safe at any time, also from inside a hook.
void RemoveHook(HookFunc func, Object* context);
// Runs the chain for one event.
void EmitEvent(const Event& event);
// Removes every hook (tests).
void ClearHooks();

}  // namespace platform
