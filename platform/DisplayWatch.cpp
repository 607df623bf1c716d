// Notices when the window system goes away under an open display (the X
// server ends, the session closes) and ends the program itself, instead of
// leaving it to Xlib, whose default ends the process through exit() from
// inside the failed call: the exit handlers then ran with a dead connection
// and could wait on it for ever.
//
// Three ways see the loss: Xlib's I/O error handler, called inside the call
// that failed; a watchdog thread that sees the connection hang up; and the
// main thread's calls into the window system, which look first. The main
// thread ends the program, after the hook has saved what must not be lost;
// the others only mark the loss and, should the main thread not get there,
// end the process after a grace.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/SystemInternal.h"

namespace platform {
namespace {

// How long the main thread gets to end the program once the loss is seen
// elsewhere, and how long more while it saves.
constexpr int kGraceMillis = 3000;
constexpr int kSavingMillis = 10000;

struct Watch {
    std::string display;  // its name, as DISPLAY gives it; set while watched
    int connection = -1;  // the X connection's socket
    int wake = -1;        // tells the watchdog to stop
    std::thread watchdog;
    std::thread::id mainThread;
    Callback<int()> hook;
};

// Never destroyed: the process may end while the watchdog still runs.
Watch& W()
{
    static Watch* watch = new Watch;
    return *watch;
}

std::atomic<bool> lost{false};
std::atomic<bool> announced{false};
std::atomic<bool> saving{false};
bool ending = false;  // main thread only

bool OnMainThread()
{
    return std::this_thread::get_id() == W().mainThread;
}

bool HungUp(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

std::string Reason(int fd, int error)
{
    if (HungUp(fd) || error == EPIPE || error == ECONNRESET)
        return "the X server closed the connection";
    if (error != 0) return std::strerror(error);
    return "the connection failed";
}

// One line, whichever thread sees the loss first.
void Announce(const std::string& display, const std::string& reason)
{
    if (announced.exchange(true)) return;
    LogError("the connection to the display \"" + display + "\" was lost (" + reason +
             "); the program ends");
}

// Runs the hook once, then ends the process; on the main thread, which owns
// the program's state and its streams.
[[noreturn]] void EndOnMainThread()
{
    if (!ending) {
        ending = true;
        saving = true;
        if (Callback<int()> hook = W().hook) {
            try {
                hook();
            } catch (const std::exception& e) {
                LogError(std::string("saving before the end failed: ") + e.what());
            }
        }
    }
    std::fflush(nullptr);
    _exit(1);
}

// Off the main thread: leaves the end to the main thread, which may be
// saving, and ends the process itself should it not get there. No flushing:
// a stuck main thread may hold the streams' locks. True when told to stop
// first (only the watchdog may be).
bool AwaitTheEnd(int stop)
{
    pollfd p{stop, POLLIN, 0};
    for (int waited = 0; waited < kGraceMillis || (saving && waited < kSavingMillis);
         waited += 100) {
        if (stop < 0)
            usleep(100000);
        else if (poll(&p, 1, 100) > 0)
            return true;
    }
    _exit(1);
}

// Xlib calls this from inside the call that failed and must not get control
// back: the connection is dead, and its default would call exit().
extern "C" int OnIOError(Display* display)
{
    const int error = errno;
    lost = true;
    Watch& w = W();
    if (!announced) {
        // Before the watch began (while the window is opened) it has no name yet.
        const char* name = w.watchdog.joinable() ? w.display.c_str() : DisplayString(display);
        Announce(name ? name : "", Reason(ConnectionNumber(display), error));
    }
    // Another thread (a library's) must not end the program under the main
    // thread, which may be saving; it never goes back into Xlib either.
    if (!OnMainThread()) AwaitTheEnd(-1);
    EndOnMainThread();
}

void WatchConnection(int connection, int wake)
{
    pollfd fds[2] = {{connection, POLLRDHUP, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) break;
    }
    lost = true;
    Announce(W().display, Reason(connection, 0));
    AwaitTheEnd(wake);
}

}  // namespace

bool DisplayLost()
{
    return lost;
}

void SetDisplayLostHook(Callback<int()> hook)
{
    W().hook = hook;
}

namespace detail {

bool DisplayGone()
{
    if (!lost) return false;
    if (OnMainThread() && !ending) EndOnMainThread();
    return true;
}

void CatchDisplayLoss()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    W().mainThread = std::this_thread::get_id();
    XSetIOErrorHandler(OnIOError);
}

void WatchDisplay(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    Watch& w = W();
    if (w.watchdog.joinable()) return;
    // Again, should SDL have put in a handler of its own meanwhile.
    XSetIOErrorHandler(OnIOError);
    w.wake = eventfd(0, EFD_CLOEXEC);
    if (w.wake < 0) return;
    const char* name = DisplayString(display);
    w.display = name ? name : "";
    w.connection = ConnectionNumber(display);
    w.watchdog = std::thread(WatchConnection, w.connection, w.wake);
}

void StopWatchingDisplay()
{
    Watch& w = W();
    if (!w.watchdog.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(w.wake, &one, sizeof one);
    w.watchdog.join();
    close(w.wake);
    w.wake = -1;
    w.connection = -1;
}

}  // namespace detail

}  // namespace platform
