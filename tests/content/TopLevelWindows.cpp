/*
 * Each call opens its own connection to the named X display and closes it before returning, so no
 * state is kept between calls. Mapped lists the direct children of the root window that are
 * viewable. Shown counts those windows. AskToClose sends each of them a WM_PROTOCOLS client
 * message that names WM_DELETE_WINDOW, the request a window manager's close button makes.
 */
#include "tests/content/TopLevelWindows.h"

#include <X11/Xlib.h>

#include <vector>

namespace top_level_windows {

namespace {

std::vector<Window> Mapped(Display* display)
{
    std::vector<Window> mapped;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A zero from XQueryTree means the query failed; an empty list is returned, and there is no
    // array to free.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return mapped;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // Only IsViewable counts, so an unmapped window, or one mapped under an unmapped ancestor,
        // is skipped.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            mapped.push_back(children[i]);
    }
    // The children array is allocated by Xlib, so it is released with XFree and not delete.
    if (children) XFree(children);
    return mapped;
}

}  // namespace

int Shown(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return -1;
    const int shown = static_cast<int>(Mapped(display).size());
    XCloseDisplay(display);
    return shown;
}

int AskToClose(const std::string& name)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) return -1;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const std::vector<Window> windows = Mapped(display);
    for (Window window : windows) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        // The second data word is the timestamp field of the protocol message; CurrentTime is used
        // because no event time is at hand.
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // XSync flushes the queued events and waits for the server before the connection closes and
    // the count is returned.
    XSync(display, False);
    XCloseDisplay(display);
    return static_cast<int>(windows.size());
}

}  // namespace top_level_windows
