// Notices when the window system goes away under an open display (the X
// server ends, the session closes) and ends the program itself, instead of
// leaving it to Xlib, whose default ends the process through exit() from
// inside the failed call: the exit handlers then ran with a dead connection
// and could wait on it for ever.
//
// Three ways see the loss: Xlib's I/O error handler, called inside the call
// that failed; a watch thread that sees the connection hang up; and the
// main thread's calls into the window system, which look first. The main
// thread ends the program, after the hook has saved what must not be lost;
// the others only mark the loss and, should the main thread not get there,
// end the process after a grace.
//
// The watch thread also sees an end signal come: a display that does not
// answer (a stopped server) holds the main thread inside the window system,
// where it never gets to the request, so the watch ends the process should
// the main thread not end it soon enough.
//
// The lines that go with the end never wait on standard error (the main
// thread may hold its lock while it waits on a pipe nobody reads): they are
// written when it can take them, else dropped.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "platform/AtomicValue.h"
#include "platform/EndDeadline.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/PlatformState.h"
#include "platform/SystemInternal.h"

namespace platform {
namespace {

// How long the main thread gets to end the program once the loss is seen
// elsewhere, and how long more while it saves.
constexpr int kGraceMillis = 3000;
constexpr int kSavingMillis = 10000;
// How often the watch looks at the main thread while an end is due.
constexpr int kLookMillis = 50;

// The watch's part of the program's state: what the loss has set in motion
// and the hook. Never destroyed: the watch thread may read it while the
// process ends.
struct WatchState {
    Callback<int()> hook;
    // What the hook writes, named should the program end without it; set
    // with the hook, read by the watch thread.
    AtomicValue<const char*> saves = nullptr;
    AtomicValue<bool> lost = false;
    AtomicValue<bool> announced = false;
    AtomicValue<bool> saving = false;
    bool ending = false;  // main thread only

    bool operator==(const WatchState&) const = default;
};

WatchState& State()
{
    static WatchState* state = new WatchState;
    return *state;
}

// The watch thread and what it is told. Started with the first display
// watched and kept until the process ends, through closed displays and the
// resets of tests: an end request may come while the display closes, and a
// window system that does not answer holds the main thread exactly there.
struct Watch {
    std::thread::id mainThread;
    std::thread thread;
    int told = -1;                  // eventfd: the main thread has set `watched`
    int heard = -1;                 // eventfd: the thread has taken `watched` up
    AtomicValue<int> watched = -1;  // the X connection to watch, -1 for none
    char display[256] = {};         // its name; written only before `watched`
};

// An eventfd the end signals' handler writes to, made once and never closed:
// a handler may run at any moment. Outside the struct, which a handler must
// not be the first to make.
std::atomic<int> endWake{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Since when the main thread is inside a call into the window system, -1
// while it is not; the depth counts nested calls (main thread only).
std::atomic<int64_t> inWindowSystemSince{-1};
static_assert(std::atomic<int64_t>::is_always_lock_free);
int inWindowSystemDepth = 0;

// Never destroyed: the thread runs until the process ends.
Watch& W()
{
    static Watch* watch = new Watch;
    return *watch;
}

bool OnMainThread()
{
    return std::this_thread::get_id() == W().mainThread;
}

int64_t NowMillis()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

bool HungUp(int fd)
{
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

const char* Reason(int fd, int error)
{
    if (HungUp(fd) || error == EPIPE || error == ECONNRESET)
        return "the X server closed the connection";
    if (error != 0) return strerrordesc_np(error);
    return "the connection failed";
}

// One line, whichever thread sees the loss first.
void Announce(const char* display, const char* reason)
{
    if (State().announced.exchange(true)) return;
    LogLineWithoutWaiting line(LogLevel::Error);
    line << "the connection to the display \"" << display << "\" was lost (" << reason
         << "); the program ends";
    line.Write();
}

// Runs the hook once, then ends the process; on the main thread, which owns
// the program's state and its streams.
[[noreturn]] void EndOnMainThread()
{
    WatchState& s = State();
    if (!s.ending) {
        s.ending = true;
        s.saving = true;
        if (Callback<int()> hook = s.hook) {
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

// Whether a lost display's grace, counted from the loss, has run out: the
// main thread may be saving, which gets longer.
bool GraceOver(int64_t lostAt)
{
    const int64_t waited = NowMillis() - lostAt;
    return waited >= kGraceMillis && !(State().saving && waited < kSavingMillis);
}

// Xlib calls this from inside the call that failed and must not get control
// back: the connection is dead, and its default would call exit().
extern "C" int OnIOError(Display* display)
{
    const int error = errno;
    const int64_t lostAt = NowMillis();
    State().lost = true;
    Announce(DisplayString(display), Reason(ConnectionNumber(display), error));
    // Another thread (a library's) must not end the program under the main
    // thread, which may be saving; it never goes back into Xlib either.
    if (!OnMainThread()) {
        while (!GraceOver(lostAt)) usleep(kLookMillis * 1000);
        _exit(1);
    }
    EndOnMainThread();
}

// Ends the process for an end request the main thread did not carry out in
// time; exit code 0 as for any end request.
[[noreturn]] void EndWithoutTheMainThread(const char* display, bool takenUp, bool held)
{
    LogLineWithoutWaiting line(LogLevel::Error);
    // Held inside the window system, the main thread waits on the display;
    // elsewhere, it may wait on it in a call not marked, or be busy.
    line << "the display \"" << display << (held ? "\" does not answer" : "\" may not answer");
    if (takenUp)
        line << " while the program ends, so it ends now";
    else if (held)
        line << ", so the end request is carried out without it: the program ends now";
    else
        line << ": the end request was not taken up within 3 s, so the program ends now";
    if (const char* saves = State().saves) line << "; " << saves << " was not written";
    line.Write();
    _exit(0);
}

void Drain(int fd)
{
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(fd, &count, sizeof count);
}

// The watch thread: the connection while one is watched, the main thread's
// word, the end signals and the graces, all on one poll.
void WatchThread()
{
    Watch& w = W();
    int connection = -1;
    char display[sizeof w.display] = {};
    int64_t lostAt = -1;
    int64_t askedAt = -1;  // when an end signal came
    int64_t seenAt = -1;   // when the main thread was first seen to have taken it up
    if (detail::EndSignalled()) askedAt = NowMillis();
    for (;;) {
        const bool due = lostAt >= 0 || askedAt >= 0;
        pollfd fds[3] = {{w.told, POLLIN, 0}, {endWake, POLLIN, 0}, {connection, POLLRDHUP, 0}};
        // Never gives up: the main thread waits for the word that it has
        // taken up a connection.
        const int n = poll(fds, connection >= 0 ? 3 : 2, due ? kLookMillis : -1);
        const int64_t now = NowMillis();
        if (n > 0 && (fds[0].revents & POLLIN)) {
            Drain(w.told);
            connection = w.watched.load(std::memory_order_acquire);
            if (connection >= 0) std::memcpy(display, w.display, sizeof display);
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = write(w.heard, &one, sizeof one);
        } else if (n > 0 && connection >= 0 &&
                   (fds[2].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) {
            // The clock runs before the line is tried, which may wait a little.
            lostAt = now;
            State().lost = true;
            Announce(display, Reason(connection, 0));
            connection = -1;
        }
        if (n > 0 && (fds[1].revents & POLLIN)) {
            Drain(endWake);
            if (askedAt < 0 && detail::EndSignalled()) askedAt = now;
        }
        if (lostAt >= 0 && GraceOver(lostAt)) _exit(1);
        if (askedAt < 0) continue;
        if (!detail::EndSignalled()) {
            // Reset: the request is no more.
            askedAt = seenAt = -1;
            continue;
        }
        if (seenAt < 0 && detail::EndSignalSeen()) seenAt = now;
        const int64_t heldSince = inWindowSystemSince.load();
        const int64_t deadline = detail::EndRequestDeadline(askedAt, seenAt, heldSince);
        // A lost display's hook that is saving gets its own grace.
        if (deadline >= 0 && now >= deadline + (State().saving ? kSavingMillis : 0))
            EndWithoutTheMainThread(display, seenAt >= 0, heldSince >= 0);
    }
}

// Sets what the watch thread watches and returns once it has taken it up,
// so that a connection about to be closed is no longer looked at.
void Tell(int connection)
{
    Watch& w = W();
    w.watched.store(connection, std::memory_order_release);
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(w.told, &one, sizeof one);
    uint64_t count = 0;
    while (read(w.heard, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

// Starts the watch thread once; false when it cannot run.
bool StartWatch()
{
    Watch& w = W();
    if (w.thread.joinable()) return true;
    if (w.told < 0) w.told = eventfd(0, EFD_CLOEXEC);
    if (w.heard < 0) w.heard = eventfd(0, EFD_CLOEXEC);
    if (endWake < 0) endWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (w.told < 0 || w.heard < 0 || endWake < 0) return false;
    detail::EndSignalsBlocked blocked;
    w.thread = std::thread(WatchThread);
    return true;
}

}  // namespace

bool DisplayLost()
{
    return State().lost;
}

void SetDisplayLostHook(Callback<int()> hook, const char* saves)
{
    State().hook = hook;
    State().saves = hook ? saves : nullptr;
}

namespace detail {

void MarkDisplayLostForTests()
{
    State().lost = true;
}

bool DisplayGone()
{
    if (!State().lost) return false;
    if (OnMainThread() && !State().ending) EndOnMainThread();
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
    // Again, should SDL have put in a handler of its own meanwhile.
    XSetIOErrorHandler(OnIOError);
    if (!StartWatch()) return;
    Watch& w = W();
    const char* name = DisplayString(display);
    std::snprintf(w.display, sizeof w.display, "%s", name ? name : "");
    Tell(ConnectionNumber(display));
}

void StopWatchingDisplay()
{
    if (W().thread.joinable()) Tell(-1);
}

void WakeWatchForEnd()
{
    const int fd = endWake.load();
    if (fd < 0) return;
    const int saved = errno;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(fd, &one, sizeof one);
    errno = saved;
}

InWindowSystem::InWindowSystem()
{
    if (inWindowSystemDepth++ == 0) inWindowSystemSince = NowMillis();
}

InWindowSystem::~InWindowSystem()
{
    if (--inWindowSystemDepth == 0) inWindowSystemSince = -1;
}

StatePiece DisplayWatchStatePiece()
{
    return WholeState("display watch", State);
}

}  // namespace detail

}  // namespace platform
