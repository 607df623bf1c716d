#pragma once

#include <string>

// The top-level windows of an X display, as a window manager sees them; kept
// apart from the tests, since Xlib's macros clash with other headers.
namespace top_level_windows {

// The number of mapped top-level windows of the display; -1 when it cannot be
// reached.
int Shown(const std::string& display);
// Asks every mapped top-level window to close, as a window manager's close
// button does (WM_DELETE_WINDOW); the number asked, -1 when the display cannot
// be reached.
int AskToClose(const std::string& display);

}  // namespace top_level_windows
