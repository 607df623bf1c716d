#pragma once

#include <string>

namespace platform::detail {

// True when the message bus library could reach no session bus: no address
// in `address` (the environment's DBUS_SESSION_BUS_ADDRESS, null when unset),
// no bus socket in the user's runtime folder `runtimeDir` (XDG_RUNTIME_DIR),
// and no "dbus-launch" to start one, neither in `fixedDir` nor on `path`.
bool SessionBusUnreachable(const char* address, const char* runtimeDir, const std::string& fixedDir,
                           const char* path);

// For the duration of SDL's start while no sub-system runs: SDL connects to
// the session bus then, and where none can be reached the bus library would
// still start a process to look for "dbus-launch" on every folder of PATH
// (a fork that costs the window's start 6 ms). An address that fails at once
// ends the search with the same result; the environment is as before afterwards.
class SessionBusLookupSkip {
public:
    // Does nothing unless `sdlIdle` (no SDL sub-system runs).
    explicit SessionBusLookupSkip(bool sdlIdle);
    ~SessionBusLookupSkip();
    SessionBusLookupSkip(const SessionBusLookupSkip&) = delete;
    SessionBusLookupSkip& operator=(const SessionBusLookupSkip&) = delete;

private:
    bool set_ = false;
};

}  // namespace platform::detail
