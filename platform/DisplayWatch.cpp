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
// An end signal is the main thread's to carry out, but a display that does
// not answer (a stopped server) holds the main thread inside the window
// system, where it never gets to the request, from the moment the signals
// are caught: as it opens the display too, long before the watch thread
// starts. Two one-shot timers of the system, which start no thread, send a
// signal of their own at the times the end's deadline may fall due; its
// handler ends the process should the main thread not end it soon enough.
//
// The lines that go with the end never wait on standard error (the main
// thread may hold its lock while it waits on a pipe nobody reads): they are
// written when it can take them, else dropped.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <thread>

#include "platform/AtomicValue.h"
#include "platform/Clock.h"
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
// How often the watch looks at the main thread while a lost display's end is due.
constexpr int kLookMillis = 50;

// The watch's part of the program's state: what the loss has set in motion
// and the hook. Never destroyed: the watch thread and the end's deadline
// may read it while the process ends.
struct WatchState {
    Callback<int()> hook;
    // What the hook writes, named should the program end without it; set
    // with the hook, read by the watch thread.
    AtomicValue<const char*> saves = nullptr;
    AtomicValue<bool> lost = false;
    // The line that names the loss: taken up by whichever thread sees the
    // loss first, and written.
    AtomicValue<bool> announcing = false;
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
// resets of tests: the display may be lost while it closes.
struct Watch {
    std::thread::id mainThread;
    std::thread thread;
    int told = -1;                  // eventfd: the main thread has set `watched`
    int heard = -1;                 // eventfd: the thread has taken `watched` up
    AtomicValue<int> watched = -1;  // the X connection to watch, -1 for none
};

// Never destroyed: the thread runs until the process ends.
Watch& W()
{
    static Watch* watch = new Watch;
    return *watch;
}

// The name of the display last opened, kept after it closes, for the lines
// of other threads and of signal handlers. A handler may interrupt the main
// thread as it writes the name: a reader takes it only when the count, odd
// while a write is under way, is even and the same before and after.
constexpr size_t kNameSize = 256;
struct SharedName {
    std::atomic<unsigned> count{0};
    std::atomic<char> text[kNameSize] = {};
};
SharedName displayName;
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<char>::is_always_lock_free);

void SetDisplayName(const char* name)
{
    const unsigned count = displayName.count.load(std::memory_order_relaxed);
    displayName.count.store(count + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    size_t i = 0;
    for (; name && name[i] && i + 1 < kNameSize; ++i)
        displayName.text[i].store(name[i], std::memory_order_relaxed);
    displayName.text[i].store('\0', std::memory_order_relaxed);
    displayName.count.store(count + 2, std::memory_order_release);
}

// False while no display was opened, or the name was being written.
bool ReadDisplayName(char (&name)[kNameSize])
{
    const unsigned before = displayName.count.load(std::memory_order_acquire);
    if (before == 0 || before % 2 != 0) return false;
    for (size_t i = 0; i < kNameSize; ++i)
        name[i] = displayName.text[i].load(std::memory_order_relaxed);
    name[kNameSize - 1] = '\0';
    std::atomic_thread_fence(std::memory_order_acquire);
    return displayName.count.load(std::memory_order_relaxed) == before;
}

// Since when the main thread is inside a call into the window system, -1
// while it is not, and whether that call opens the display; the depth counts
// nested calls (main thread only).
std::atomic<int64_t> inWindowSystemSince{-1};
std::atomic<bool> openingDisplay{false};
static_assert(std::atomic<int64_t>::is_always_lock_free);
int inWindowSystemDepth = 0;

// The end request's clock: when it came and when the main thread took it
// up, -1 for neither. Set from the end signals' handler and the main thread,
// read by the deadline's handler on any thread.
std::atomic<int64_t> endAskedAt{-1};
std::atomic<int64_t> endTakenUpAt{-1};

// The deadline's timers: one armed by the request for its answer time, one
// by the main thread for its time in the window system once it has taken
// the request up. Either may fire first; the later of the two is when the
// rule falls due, and the handler, which fires at both, looks at the rule
// anew each time (the main thread may have moved on meanwhile). Made before
// the end signals are caught and never deleted.
struct DeadlineTimers {
    timer_t asked{};
    timer_t held{};
    bool heldArmed = false;  // main thread only
};
DeadlineTimers deadlineTimers;
std::atomic<bool> deadlineTimersMade{false};

bool OnMainThread()
{
    return std::this_thread::get_id() == W().mainThread;
}

// Arms the timer to fire once at the time on MonotonicMillis's clock; -1 disarms
// it. Async-signal-safe.
void ArmAt(timer_t timer, int64_t millis)
{
    itimerspec when{};
    if (millis >= 0) {
        when.it_value.tv_sec = millis / 1000;
        when.it_value.tv_nsec = millis % 1000 * 1000000;
    }
    timer_settime(timer, TIMER_ABSTIME, &when, nullptr);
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

// Marks the display lost, with one line, whichever thread sees the loss
// first. The line is under way before the loss is marked: whoever ends the
// program then waits for it (AwaitAnnouncement).
void Lose(const char* display, const char* reason)
{
    WatchState& s = State();
    const bool first = !s.announcing.exchange(true);
    s.lost = true;
    if (!first) return;
    LogLineWithoutWaiting line(LogLevel::Error);
    line << "the connection to the display \"" << display << "\" was lost (" << reason
         << "); the program ends";
    line.Write();
    s.announced = true;
}

// Waits while another thread writes the line that names the loss: ended
// meanwhile, the program ended without saying why. The line itself never
// waits longer than kLineWaitMillis.
void AwaitAnnouncement()
{
    const int64_t until = MonotonicMillis() + kLineWaitMillis + kLookMillis;
    while (State().announcing && !State().announced && MonotonicMillis() < until) usleep(1000);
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
    AwaitAnnouncement();
    GiveOwedLines();
    _exit(1);
}

// Whether a lost display's grace, counted from the loss, has run out: the
// main thread may be saving, which gets longer.
bool GraceOver(int64_t lostAt)
{
    const int64_t waited = MonotonicMillis() - lostAt;
    return waited >= kGraceMillis && !(State().saving && waited < kSavingMillis);
}

// Xlib calls this from inside the call that failed and must not get control
// back: the connection is dead, and its default would call exit().
extern "C" int OnIOError(Display* display)
{
    const int error = errno;
    const int64_t lostAt = MonotonicMillis();
    Lose(DisplayString(display), Reason(ConnectionNumber(display), error));
    // Another thread (a library's) must not end the program under the main
    // thread, which may be saving; it never goes back into Xlib either.
    if (!OnMainThread()) {
        while (!GraceOver(lostAt)) usleep(kLookMillis * 1000);
        GiveOwedLines();
        _exit(1);
    }
    EndOnMainThread();
}

// Ends the process for an end request the main thread did not carry out in
// time; exit code 0 as for any end request. Async-signal-safe.
[[noreturn]] void EndWithoutTheMainThread(bool takenUp, bool held)
{
    char display[kNameSize];
    const bool named = ReadDisplayName(display);
    const bool opening = held && openingDisplay.load();
    LogLineWithoutWaiting line(LogLevel::Error);
    // Held inside the window system, the main thread waits on the display;
    // elsewhere, it may wait on it in a call not marked, or be busy. Before
    // any display was opened, only that the request was not taken up is
    // known.
    if (opening)
        line << "the display does not answer while it is opened";
    else if (named)
        line << "the display \"" << display << (held ? "\" does not answer" : "\" may not answer");
    else if (held)
        line << "the display does not answer";
    if (opening && takenUp)
        line << ", so the program ends now";
    else if (takenUp)
        line << " while the program ends, so it ends now";
    else if (held)
        line << ", so the end request is carried out without it: the program ends now";
    else if (named)
        line << ": the end request was not taken up within 3 s, so the program ends now";
    else
        line << "the end request was not taken up within 3 s, so the program ends now";
    if (const char* saves = State().saves) line << "; " << saves << " was not written";
    line.Write();
    // Within the end's promise (EndAtTheLatest).
    GiveOwedLines();
    _exit(0);
}

// The deadline's timers fire here, on whichever thread takes the signal.
extern "C" void OnEndDeadline(int)
{
    const int saved = errno;
    const int64_t asked = endAskedAt.load();
    if (asked >= 0) {
        const int64_t now = MonotonicMillis();
        const int64_t takenUp = endTakenUpAt.load();
        const int64_t held = inWindowSystemSince.load();
        int64_t deadline = detail::EndRequestDeadline(asked, takenUp, held);
        // A lost display's hook that is saving gets its own grace.
        if (deadline >= 0 && State().saving) deadline += kSavingMillis;
        if (deadline >= 0 && now >= deadline) EndWithoutTheMainThread(takenUp >= 0, held >= 0);
        // Due later: the main thread went into the window system again, or saves.
        if (deadline >= 0) ArmAt(deadlineTimers.asked, deadline);
    }
    errno = saved;
}

// Arms the timer for the main thread's time in the window system once it
// has taken the request up, and disarms it when it is out; main thread.
void ArmHeldTimer()
{
    if (!deadlineTimersMade.load()) return;
    const int64_t takenUp = endTakenUpAt.load();
    const int64_t held = inWindowSystemSince.load();
    DeadlineTimers& t = deadlineTimers;
    if (takenUp >= 0 && held >= 0) {
        ArmAt(t.held, held + detail::kEndHeldMillis);
        t.heldArmed = true;
    } else if (t.heldArmed) {
        ArmAt(t.held, -1);
        t.heldArmed = false;
    }
}

void Drain(int fd)
{
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(fd, &count, sizeof count);
}

// The watch thread: the connection while one is watched and the main
// thread's word on one poll.
void WatchThread()
{
    Watch& w = W();
    int connection = -1;
    char display[kNameSize] = {};
    int64_t lostAt = -1;
    for (;;) {
        pollfd fds[2] = {{w.told, POLLIN, 0}, {connection, POLLRDHUP, 0}};
        // Never gives up: the main thread waits for the word that it has
        // taken up a connection.
        const int n = poll(fds, connection >= 0 ? 2 : 1, lostAt >= 0 ? kLookMillis : -1);
        if (n > 0 && (fds[0].revents & POLLIN)) {
            Drain(w.told);
            connection = w.watched.load(std::memory_order_acquire);
            if (connection >= 0 && !ReadDisplayName(display)) display[0] = '\0';
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t written = write(w.heard, &one, sizeof one);
        } else if (n > 0 && connection >= 0 &&
                   (fds[1].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) {
            // The clock runs before the line is tried, which may wait a little.
            lostAt = MonotonicMillis();
            Lose(display, Reason(connection, 0));
            connection = -1;
        }
        if (lostAt >= 0 && GraceOver(lostAt)) {
            GiveOwedLines();
            _exit(1);
        }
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

// Starts the watch thread once; false, and the program ends (CannotStart),
// when it cannot run.
bool StartWatch()
{
    Watch& w = W();
    if (w.thread.joinable()) return true;
    if (w.told < 0) w.told = eventfd(0, EFD_CLOEXEC);
    if (w.heard < 0) w.heard = eventfd(0, EFD_CLOEXEC);
    if (w.told < 0 || w.heard < 0) {
        detail::CannotStart("thread that watches the display", strerrordesc_np(errno));
        return false;
    }
    try {
        detail::EndSignalsBlocked blocked;
        w.thread = std::thread(WatchThread);
    } catch (const std::system_error& e) {
        detail::CannotStart("thread that watches the display", e.code().message());
        return false;
    }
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
    // A request written to the connection of a server that is gone raises
    // SIGPIPE, which ended the process at once: no line, no layout saved.
    // Ignored, the write fails, and Xlib calls OnIOError as for a read.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

void WatchDisplay(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    // Again, should SDL have put in a handler of its own meanwhile.
    XSetIOErrorHandler(OnIOError);
    SetDisplayName(DisplayString(display));
    if (!StartWatch()) return;
    Tell(ConnectionNumber(display));
}

void StopWatchingDisplay()
{
    if (W().thread.joinable()) Tell(-1);
}

void KeepEndDeadline()
{
    if (deadlineTimersMade.load()) return;
    // Made now, so that the handler never makes them: the watch's state and
    // the log's, which nothing may have used yet when the display does not
    // answer as it is opened.
    State();
    GetLogLevel();
    // A realtime signal that nothing else in the process handles.
    int signal = 0;
    for (int s = SIGRTMIN; s <= SIGRTMAX && signal == 0; ++s) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal = s;
    }
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = signal;
    DeadlineTimers& t = deadlineTimers;
    const bool asked = signal != 0 && timer_create(CLOCK_MONOTONIC, &event, &t.asked) == 0;
    if (!asked || timer_create(CLOCK_MONOTONIC, &event, &t.held) != 0) {
        LogWarning(std::string("the end request's deadline has no timer (") +
                   (signal != 0 ? strerrordesc_np(errno) : "no free realtime signal") +
                   "): an end signal the program does not get to leaves it running");
        if (asked) timer_delete(t.asked);
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnEndDeadline;
    sigemptyset(&action.sa_mask);
    // The timers fire only once an end was asked for, at the few times the
    // rule may fall due. The calls they interrupt go on, but for those that
    // never restart (poll, a sleep), which see EINTR as for the end signals.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
    // A mask inherited from whoever started the program may block the
    // signal, and then it never comes: the main thread takes it, and so do
    // the threads started from here on (they block only the end signals).
    sigset_t deadline;
    sigemptyset(&deadline);
    sigaddset(&deadline, signal);
    pthread_sigmask(SIG_UNBLOCK, &deadline, nullptr);
    deadlineTimersMade = true;
}

void EndAsked()
{
    const int64_t now = MonotonicMillis();
    int64_t none = -1;
    // The first request since the last reset starts the clock.
    if (!endAskedAt.compare_exchange_strong(none, now)) return;
    // The lines owed at the end wait no longer than the end is promised.
    EndAtTheLatest(now + kEndAnswerMillis + kEndHeldMillis);
    if (deadlineTimersMade.load()) ArmAt(deadlineTimers.asked, now + kEndAnswerMillis);
}

void EndTakenUp()
{
    int64_t none = -1;
    if (endAskedAt.load() < 0 || !endTakenUpAt.compare_exchange_strong(none, MonotonicMillis()))
        return;
    ArmHeldTimer();
}

void ForgetEndRequest()
{
    endAskedAt = -1;
    endTakenUpAt = -1;
    EndAtTheLatest(-1);
    if (!deadlineTimersMade.load()) return;
    ArmAt(deadlineTimers.asked, -1);
    ArmHeldTimer();
}

InWindowSystem::InWindowSystem(Call call)
{
    if (inWindowSystemDepth++ == 0) {
        openingDisplay = call == Call::Open;
        inWindowSystemSince = MonotonicMillis();
        ArmHeldTimer();
    }
}

InWindowSystem::~InWindowSystem()
{
    if (--inWindowSystemDepth == 0) {
        inWindowSystemSince = -1;
        openingDisplay = false;
        ArmHeldTimer();
    }
}

StatePiece DisplayWatchStatePiece()
{
    return WholeState("display watch", State);
}

}  // namespace detail

}  // namespace platform
