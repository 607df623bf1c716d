// How the editor ends other than by its own close: an end signal, a thread
// the toolkit cannot start. Each keeps the unsaved edits first (the last
// words) where it can, wherever the main thread is.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/gui/Gui.h"
#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

// The editor ends within this long of an end signal.
constexpr int64_t kEndWithinMillis = 1000;

// The self-pipe of the terminate signals: the handler writes the signal's
// number, on whichever thread the signal lands, and notes when the first
// came (MonotonicMillis; -1 none yet): the main thread takes the signal up
// at its next turn of the toolkit, which long work may hold back, and the
// end is promised from the signal on, not from then.
int signalPipe[2] = {-1, -1};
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

// The end of the editor from wherever the main thread is, perhaps deep
// inside a dialog's loop and the handling of the event that opened it: the
// last words (lastWords: on the main thread only), named by cause, and the
// lines a stream owes, both by until, then the exit with the code. Going back
// would run the rest of that handling, and leaving through exit() would tear
// down the toolkit and its display connection, which may be gone (a logout)
// and hang, and the leak check of a sanitizer build: whoever sent an end
// signal waits only so long before SIGKILL.
//
// Nothing here waits on standard error: it may be a full pipe nobody reads
// (a launcher, a service manager), and a pipe whose reader is gone would end
// the process by SIGPIPE instead of with the code.
[[noreturn]] void EndAfterLastWords(const std::string& cause, int64_t until, int code,
                                    bool lastWords)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    try {
        if (lastWords && LastWords()) LastWords()(cause, until);
    } catch (const std::exception& error) {
        LogLineWithoutWaiting line(LogLevel::Error);
        line << "ending on " << cause.c_str() << ": " << error.what();
        line.Write();
    }
    GiveOwedLines(until);
    _exit(code);
}

// Runs on the main thread from the pipe's notifier.
[[noreturn]] void EndNow(int signal)
{
    const int64_t now = MonotonicMillis();
    const int64_t arrived = signalArrived.load();
    // The end comes within a second of the signal: the last words and then
    // the lines a stream owes get what is left of it, less a little for the
    // process's own end.
    const int64_t until =
        (arrived >= 0 ? std::min(arrived, now) : now) + kEndWithinMillis - kEndWithinMillis / 5;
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

// The toolkit takes the signals up from the pipe once its application
// object stands; main thread.
void ListenToSignalPipe()
{
    if (toolkitListens.load() || signalPipe[0] < 0 || !qApp) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, OnSignalBytes);
    toolkitListens = true;
}

// A thread the toolkit needs could not start (a limit of the user's
// processes, too little address space for its stack). The toolkit goes on
// without it, and then waits for its work for ever: its painting hands fills
// to the threads of a pool. Ended instead, with code 1 as the game ends for
// a thread it cannot start, and the unsaved edits kept as for an end signal
// where this is the main thread, which holds the pages.
void EndForAThreadThatCannotStart(std::string_view why)
{
    // The rescue may meet another such thread: the end already under way goes on.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) return;
    {
        LogLineWithoutWaiting line(LogLevel::Error);
        line << "the toolkit could not start a thread" << std::string(why).c_str()
             << "; the program ends";
        line.Write();
    }
    EndAfterLastWords("a thread that could not start",
                      MonotonicMillis() + kEndWithinMillis - kEndWithinMillis / 5, 1,
                      qApp && QThread::currentThread() == qApp->thread());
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
