// How the editor ends other than by its own close: an end signal, a display
// that is gone, a thread the toolkit cannot start. Each keeps the unsaved
// edits first (the last words), wherever the main thread is.
//
// The main thread may be where it cannot take an end signal up: a display
// that does not answer (a stopped server, another client's grab) holds it in
// the toolkit, waiting in a repaint for as long as that lasts, and a service
// manager sends SIGKILL a while after its SIGTERM. So a thread of its own
// watches the end: when the main thread has not taken the signal up within a
// quarter of a second, it writes the last words itself and ends the process.
//
// Two threads must not meet in the program's data: the last words read the
// pages while the main thread might be changing them. So the main thread
// holds that data (a lock) while the program's code runs, and lets go of it
// only while the toolkit runs (ToolkitRuns: its loops and dialogs, and a
// gadget shown, hidden or freed on the screen, which asks the display where
// the pointer is); whoever writes the last words holds it meanwhile. The
// watch thus finds the pages as the program left them between two of its
// steps, and the main thread, once it comes back from the toolkit, waits for
// the lock until the process ends. What the toolkit itself changes on the
// main thread (a field's text as the user types) reaches the program's data
// only through code that holds it (HoldProgramData).
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/gui/Gui.h"
#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

// The editor ends within this long of an end signal; the last words and then
// the lines a stream owes get what is left of it, less a little for the
// process's own end.
constexpr int64_t kEndWithinMillis = 1000;
constexpr int64_t kLastWordsWithinMillis = kEndWithinMillis - kEndWithinMillis / 5;
// How long the main thread has to take an end signal up before the watch
// ends the program without it. Wherever the toolkit runs, the main thread
// takes the signal up within milliseconds, and in long work of its own at
// the next piece; so much leaves the rest of the second to a page near the
// bound, whose words take the longest.
constexpr int64_t kTakeUpMillis = 250;
// How long the main thread has to take a signal that came meanwhile up once
// it goes into the toolkit: its first look there finds it.
constexpr int64_t kEnterMillis = 50;
// How often the watch looks whether the main thread has let go of the data.
constexpr int64_t kLookMillis = 20;

// ---- The program's data

// Never destroyed: the watch may hold it while the process ends.
std::timed_mutex& ProgramData()
{
    static auto* data = new std::timed_mutex;
    return *data;
}

// Set once, before any thread that looks at them starts.
std::thread::id mainThread;
std::string displayName;
// Main thread only.
bool mainHolds = false;
// When the main thread last went into the toolkit (MonotonicMillis): read
// only with the program's data held, and written before it is let go of.
int64_t inToolkitSince = -1;

bool OnMainThread()
{
    return std::this_thread::get_id() == mainThread;
}

std::chrono::steady_clock::time_point SteadyAt(int64_t monotonicMillis)
{
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(monotonicMillis - MonotonicMillis());
}

// ---- The end

// Taken by whichever end comes first; any other waits for it to end the
// process.
std::atomic<bool> ending{false};

[[noreturn]] void WaitForTheEnd()
{
    for (;;) pause();
}

// The self-pipes of the terminate signals: the handler writes the signal's
// number into both, on whichever thread the signal lands, and notes when the
// first came (MonotonicMillis; -1 none yet). The main thread takes the signal
// up at its next turn of the toolkit, which long work may hold back, and the
// watch a while later should it not; the end is promised from the signal on,
// not from then.
int signalPipe[2] = {-1, -1};
int watchPipe[2] = {-1, -1};
std::atomic<int64_t> signalArrived{-1};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler sets it");
// Set once the toolkit watches the pipe: from then on it takes a signal up.
std::atomic<bool> toolkitListens{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads it");

void OnTerminateSignal(int signal)
{
    // Before the toolkit listens nothing is open that the last words would
    // keep, and the toolkit may be waiting, as it starts, on a display that
    // does not answer: the end is now, with the code of an end signal.
    if (!toolkitListens.load()) _exit(0);
    // The signal may land between a failed call and the look at its errno.
    const int saved = errno;
    // clock_gettime, which MonotonicMillis reads, may be called here.
    int64_t none = -1;
    signalArrived.compare_exchange_strong(none, MonotonicMillis());
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
    if (watchPipe[1] >= 0) written = write(watchPipe[1], &byte, 1);
    errno = saved;
}

std::function<void(const std::string&, int64_t)>& LastWords()
{
    static std::function<void(const std::string&, int64_t)> lastWords;
    return lastWords;
}

std::string SignalName(int signal)
{
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? Join({"SIG", abbreviation}) : "signal " + IntToText(signal);
}

// "the display \":0\"", or what stands for it where its name is not known.
std::string DisplayWords()
{
    return displayName.empty() ? std::string("the display") : "the display \"" + displayName + "\"";
}

void IgnoreBrokenPipes()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

// The last words, named by cause, with the program's data held; their lines
// by until. An exception leaves a line instead.
void SayLastWords(const std::string& cause, int64_t until)
{
    if (!LastWords()) return;
    try {
        LastWords()(cause, until);
    } catch (const std::exception& error) {
        LogLineWithoutWaiting line(LogLevel::Error);
        line << "ending on " << cause.c_str() << ": " << error.what();
        line.Write();
    }
}

// A line of the end, written where its wait ends by until.
void SayAtTheEnd(LogLevel level, const std::string& text, int64_t until)
{
    if (MonotonicMillis() + kLineWaitMillis > until) return;
    LogLineWithoutWaiting line(level);
    line << text.c_str();
    line.Write();
}

// The last words (when wanted; the program's data held by now), a closing
// line (when given) and the lines a stream owes, all by until; then the
// exit with the code. Nothing here waits on standard error: it may be a
// full pipe nobody reads (a launcher, a service manager), and a pipe whose
// reader is gone would end the process by SIGPIPE instead of with the code.
[[noreturn]] void SayAndExit(const std::string& cause, int64_t until, int code, bool lastWords,
                             const std::string& closing)
{
    IgnoreBrokenPipes();
    if (lastWords) SayLastWords(cause, until);
    if (!closing.empty()) SayAtTheEnd(LogLevel::Error, closing, until);
    GiveOwedLines(until);
    _exit(code);
}

// The end of the editor from wherever a thread is, perhaps the main thread
// deep inside a dialog's loop and the handling of the event that opened it:
// the last words (when wanted, and once this thread holds the program's
// data; another thread waits for it until until at most), named by cause,
// a closing line (when given), and the lines a stream owes, all by until,
// then the exit with the code. Going back would run the rest of that
// handling, and leaving through exit() would tear down the toolkit and its
// display connection, which may be gone (a logout) and hang, and the leak
// check of a sanitizer build: whoever sent an end signal waits only so long
// before SIGKILL.
[[noreturn]] void EndAfterLastWords(const std::string& cause, int64_t until, int code,
                                    bool lastWords, const std::string& closing = "")
{
    if (ending.exchange(true)) WaitForTheEnd();
    bool held = false;
    if (OnMainThread()) {
        if (!mainHolds) ProgramData().lock();
        mainHolds = held = true;
    } else if (lastWords) {
        held = ProgramData().try_lock_until(SteadyAt(until));
    }
    SayAndExit(cause, until, code, lastWords && held, closing);
}

// Runs on the main thread from the pipe's notifier, or from EndIfSignalled.
[[noreturn]] void EndNow(int signal)
{
    const int64_t now = MonotonicMillis();
    const int64_t arrived = signalArrived.load();
    const int64_t until = (arrived >= 0 ? std::min(arrived, now) : now) + kLastWordsWithinMillis;
    EndAfterLastWords(SignalName(signal), until, 0, true);
}

void OnSignalBytes()
{
    char bytes[64];
    int first = 0;
    for (ssize_t n; (n = read(signalPipe[0], bytes, sizeof bytes)) > 0;)
        if (!first) first = static_cast<unsigned char>(bytes[0]);
    if (first) EndNow(first);
}

bool OpenSignalPipe()
{
    if (signalPipe[0] >= 0) return true;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        LogError(std::string("the end signals stay unhandled: no pipe for them: ") +
                 std::strerror(errno));
        return false;
    }
    return true;
}

// The watch: woken by the first end signal, it gives the main thread its
// time to take the signal up, and then ends the program itself as soon as
// the main thread is inside the toolkit, unless the main thread has begun
// the end meanwhile. A main thread busy with the program's own work holds
// the data and takes the signal up itself at the next piece of it.
void WatchTheEnd()
{
    char byte = 0;
    while (read(watchPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    const int64_t arrived = signalArrived.load();
    const timespec takeUp = {static_cast<time_t>((arrived + kTakeUpMillis) / 1000),
                             static_cast<long>((arrived + kTakeUpMillis) % 1000 * 1000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &takeUp, nullptr) == EINTR) {
    }
    while (!ending.load()) {
        if (!ProgramData().try_lock_for(std::chrono::milliseconds(kLookMillis))) continue;
        // Just back in the toolkit from work of its own, the main thread
        // takes the signal up itself at its first look.
        if (MonotonicMillis() < inToolkitSince + kEnterMillis) {
            ProgramData().unlock();
            usleep(kLookMillis * 1000);
            continue;
        }
        if (ending.exchange(true)) {
            ProgramData().unlock();
            return;
        }
        // The main thread is inside the toolkit, which has not run the
        // signal's notifier since: it waits on the display. It stays there
        // until the process ends, since it needs the data to come out.
        SayAndExit(SignalName(static_cast<unsigned char>(byte)), arrived + kLastWordsWithinMillis,
                   0, true,
                   DisplayWords() +
                       " does not answer, so the end request is carried out without it: the "
                       "program ends now");
    }
}

// Started once, as the toolkit begins to take the end signals up; without
// it, an end signal waits for the display.
void StartTheWatch()
{
    static bool started = false;
    if (started) return;
    started = true;
    std::string why;
    if (pipe2(watchPipe, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
    } else {
        // The handler must never wait on a full pipe: one byte is all the
        // watch reads.
        fcntl(watchPipe[1], F_SETFL, O_NONBLOCK);
        try {
            std::thread(WatchTheEnd).detach();
            return;
        } catch (const std::system_error& error) {
            why = error.code().message();
        }
        close(watchPipe[0]);
        close(watchPipe[1]);
        watchPipe[0] = watchPipe[1] = -1;
    }
    LogWarning("no thread watches the end (" + why +
               "): an end signal waits for the display should it not answer");
}

// Handles the end signals from now on, but those ignored (nohup, a
// background job), which stay ignored.
void InstallUnlessIgnored()
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnTerminateSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

HoldProgramData::HoldProgramData()
{
    if (mainHolds || !OnMainThread()) return;
    ProgramData().lock();
    mainHolds = took_ = true;
}

HoldProgramData::~HoldProgramData()
{
    if (!took_) return;
    mainHolds = false;
    ProgramData().unlock();
}

ToolkitRuns::ToolkitRuns()
{
    if (!mainHolds || !OnMainThread()) return;
    inToolkitSince = MonotonicMillis();
    mainHolds = false;
    let_ = true;
    ProgramData().unlock();
}

ToolkitRuns::~ToolkitRuns()
{
    if (!let_) return;
    // Held meanwhile by the thread that ends the program: this waits for the end.
    ProgramData().lock();
    mainHolds = true;
}

void StartHoldingProgramData(const std::string& display)
{
    mainThread = std::this_thread::get_id();
    displayName = display;
    if (mainHolds) return;
    ProgramData().lock();
    mainHolds = true;
}

void ListenToSignalPipe()
{
    if (toolkitListens.load() || signalPipe[0] < 0 || !qApp) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, OnSignalBytes);
    // Before the toolkit listens, so that every signal it takes up wakes the
    // watch too.
    StartTheWatch();
    toolkitListens = true;
}

// A thread the toolkit needs could not start (a limit of the user's
// processes, too little address space for its stack). The toolkit goes on
// without it, and then waits for its work for ever: its painting hands fills
// to the threads of a pool. Ended instead, with code 1 as the game ends for
// a thread it cannot start, and the unsaved edits kept as for an end signal.
void EndForAThreadThatCannotStart(std::string_view why)
{
    // The rescue may meet another such thread: the end already under way goes on.
    if (ending.load()) return;
    {
        LogLineWithoutWaiting line(LogLevel::Error);
        line << "the toolkit could not start a thread" << std::string(why).c_str()
             << "; the program ends";
        line.Write();
    }
    EndAfterLastWords("a thread that could not start", MonotonicMillis() + kLastWordsWithinMillis,
                      1, true);
}

// The toolkit would end the program at once through exit(), with the edits
// and without a word of its own: a dropped remote session, a crashed server.
void EndForALostDisplay()
{
    const std::string display = DisplayWords();
    EndAfterLastWords(display + " was lost", MonotonicMillis() + kLastWordsWithinMillis, 1, true,
                      "the connection to " + display + " was lost; the program ends");
}

void EndIfSignalled()
{
    if (signalArrived.load() >= 0) OnSignalBytes();
}

void CatchEndSignals()
{
    if (!OpenSignalPipe()) return;
    InstallUnlessIgnored();
}

void EndOnTerminate(std::function<void(const std::string& signal, int64_t until)> lastWords)
{
    if (!OpenSignalPipe()) return;
    ListenToSignalPipe();
    LastWords() = std::move(lastWords);
    InstallUnlessIgnored();
}

}  // namespace platform::gui
