// How the editor ends other than by its own close: an end signal, a display
// that is gone, a thread the toolkit cannot start. Each keeps the unsaved
// edits first (the last words), wherever the main thread is.
//
// The main thread may be where it cannot take an end signal up: a display
// that does not answer (a stopped server, another client's grab) holds it
// in the toolkit, in a repaint or in a call of the program's that asks the
// display (where the pointer is, as a strip of tabs grows its scroll
// buttons); long work holds it too (a save of megabytes, a value of
// megabytes drawn). A service manager sends SIGKILL a while after its
// SIGTERM. So a thread of its own watches the end: when the main thread has
// not taken the signal up within a quarter of a second, it says the last
// words itself and ends the process.
//
// The watch needs nothing the main thread may hold. The last words are made
// on the main thread, from the program's data, each time that data stands
// whole and may have changed, and handed over: as the main thread goes into
// the toolkit after the program's own code ran (its loop, a dialog, a gadget
// shown, hidden or freed on the screen), and after each change that code
// makes from inside the toolkit (ChangingProgramData). They share what does
// not change with the program (a value's text), so making them costs
// little. A step the main thread is in the middle of when the end comes is
// not in them: they keep the data as it stood before it.
//
// Once another thread carries the end out, the main thread goes no further
// than its next turn into or out of the toolkit, and no write of its own is
// cut (StopOtherWrites): the process ends before it would do more.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/gui/DisplayProbe.h"
#include "platform/gui/Gui.h"
#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {

// The editor ends within this long of an end signal; the last words and then
// the lines a stream owes get what is left of it, less a little for the
// process's own end.
constexpr int64_t kEndWithinMillis = 1000;
constexpr int64_t kLastWordsWithinMillis = kEndWithinMillis - kEndWithinMillis / 5;
// A write of the main thread that the end meets is finished or undone, never
// cut: it may take a little of the rest of the second.
constexpr int64_t kWritesStopWithinMillis = kEndWithinMillis - kEndWithinMillis / 10;
// How long the main thread has to take an end signal up before the watch
// ends the program without it. Wherever the toolkit runs, the main thread
// takes the signal up within milliseconds, and in an open at its next piece.
constexpr int64_t kTakeUpMillis = 250;
// How long the display has, from the signal on, to answer the watch's
// question: one that answers at all does so in milliseconds, or, busy
// drawing on a loaded machine, in a few hundred.
constexpr int64_t kAnswerWithinMillis = kEndWithinMillis / 2;

// Set once, before any thread that looks at them starts. The name is never
// destroyed: the watch may read it while exit() runs.
std::thread::id mainThread;
std::string& displayName = *new std::string;

bool OnMainThread()
{
    return std::this_thread::get_id() == mainThread;
}

// ---- The last words, handed over

std::function<LastWords()>& TakeWords()
{
    static std::function<LastWords()> take;
    return take;
}

// The words the main thread handed over last, for whichever thread ends the
// program. Never destroyed: the watch may say them while the process ends.
struct HandedOver {
    std::mutex lock;
    std::shared_ptr<const LastWords> words;
};

HandedOver& Handed()
{
    static auto* handed = new HandedOver;
    return *handed;
}

// Main thread only: whether the program's own code may have changed its
// data since the words were last handed over, and how many changes made
// from inside the toolkit are under way.
bool codeRan = true;
int changes = 0;

// The words made now; none where they could not be.
std::shared_ptr<const LastWords> MakeWords()
{
    if (!TakeWords()) return nullptr;
    try {
        return std::make_shared<const LastWords>(TakeWords()());
    } catch (const std::bad_alloc&) {
        // Those handed over before stay: they miss the latest steps only.
        return nullptr;
    } catch (const std::exception& error) {
        LogLineWithoutWaiting line(LogLevel::Warning);
        line << "the unsaved changes cannot be taken for an end: " << error.what();
        line.Write();
        return nullptr;
    }
}

// Makes the words anew from the program's data, which stands whole, and
// hands them over. The words they replace go here, on the main thread.
void HandOver()
{
    // An exception on its way out leaves data half changed.
    if (std::uncaught_exceptions() > 0) return;
    std::shared_ptr<const LastWords> words = MakeWords();
    if (!words) return;
    codeRan = false;
    HandedOver& handed = Handed();
    std::unique_lock lock(handed.lock);
    handed.words.swap(words);
}

std::shared_ptr<const LastWords> WordsHandedOver()
{
    HandedOver& handed = Handed();
    std::lock_guard lock(handed.lock);
    return handed.words;
}

// ---- The end

// Taken by whichever end comes first; any other waits for it to end the
// process. mainEnds: the main thread took it.
std::atomic<bool> ending{false};
std::atomic<bool> mainEnds{false};

bool BeginTheEnd()
{
    if (ending.exchange(true)) return false;
    if (OnMainThread()) mainEnds = true;
    return true;
}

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

// The last words, named by cause; their lines by until. An exception
// leaves a line instead.
void SayLastWords(const LastWords& words, const std::string& cause, int64_t until)
{
    try {
        words(cause, until);
    } catch (const std::exception& error) {
        LogLineWithoutWaiting line(LogLevel::Error);
        line << "ending on " << cause.c_str() << ": " << error.what();
        line.Write();
    }
}

// The line an end closes with, if any.
struct Closing {
    LogLevel level = LogLevel::Error;
    std::string text;
};

// The end from whichever thread carries it out, perhaps the main thread deep
// inside a dialog's loop and the handling of the event that opened it: no
// write of another thread is cut, then the last words (when there are any)
// named by cause, the closing line (asked for once they are said) and the
// lines a stream owes, all by until; then the exit with the code. Going back
// would run the rest of that handling, and leaving through exit() would
// tear down the toolkit and its display connection, which may be gone (a
// logout) and hang, and the leak check of a sanitizer build: whoever sent
// an end signal waits only so long before SIGKILL. Nothing here waits on
// standard error past until: it may be a full pipe nobody reads (a
// launcher, a service manager), and a pipe whose reader is gone would end
// the process by SIGPIPE instead of with the code.
[[noreturn]] void SayAndExit(const std::string& cause, int64_t until, int code,
                             const std::shared_ptr<const LastWords>& words,
                             const std::function<Closing()>& closing = {})
{
    IgnoreBrokenPipes();
    StopOtherWrites();
    if (words) SayLastWords(*words, cause, until);
    OtherWritesStopped(until - kLastWordsWithinMillis + kWritesStopWithinMillis);
    if (closing) {
        const Closing last = closing();
        if (!last.text.empty()) {
            LogLineWithoutWaiting line(last.level);
            line << last.text.c_str();
            line.WriteBy(until);
        }
    }
    GiveOwedLines(until);
    _exit(code);
}

// Runs on the main thread from the pipe's notifier, or from EndIfSignalled:
// between two steps of the program's, where its data stands whole.
[[noreturn]] void EndNow(int signal)
{
    const int64_t now = MonotonicMillis();
    const int64_t arrived = signalArrived.load();
    const int64_t until = (arrived >= 0 ? std::min(arrived, now) : now) + kLastWordsWithinMillis;
    if (!BeginTheEnd()) WaitForTheEnd();
    if (codeRan) HandOver();
    SayAndExit(SignalName(signal), until, 0, WordsHandedOver());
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

// Why the watch ended the program: the display, asked on a connection of
// its own, did not answer; or it did, and the program was busy.
Closing WithoutTheMainThread(DisplayProbe& probe, int64_t asked, int64_t until)
{
    const std::string end = ", so the end request is carried out without it: the program ends now";
    const Closing busy = {LogLevel::Warning,
                          "the program is busy, so the end request is carried out without waiting "
                          "for it: the program ends now"};
    switch (probe.Answered(std::min(asked + kAnswerWithinMillis, until - kLineWaitMillis))) {
        case DisplayProbe::Answer::No:
            return {LogLevel::Error, DisplayWords() + " does not answer" + end};
        case DisplayProbe::Answer::Yes:
            return busy;
        case DisplayProbe::Answer::Unknown:
            break;
    }
    // Without a display to hold it (an offscreen platform), the program was
    // busy; a display on another host by name is not asked.
    if (displayName.empty()) return busy;
    return {LogLevel::Error, "the program did not take the end request up (it is busy, or " +
                                 DisplayWords() + " does not answer)" + end};
}

// The watch: woken by the first end signal, it gives the main thread its
// time to take the signal up, and then ends the program itself, unless the
// main thread has begun the end meanwhile.
void WatchTheEnd()
{
    char byte = 0;
    while (read(watchPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    const int64_t arrived = signalArrived.load();
    // Asked now, its answer looked for should the watch end the program: a
    // server that answers but is slow has half the second for it.
    DisplayProbe probe(displayName);
    const timespec takeUp = {static_cast<time_t>((arrived + kTakeUpMillis) / 1000),
                             static_cast<long>((arrived + kTakeUpMillis) % 1000 * 1000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &takeUp, nullptr) == EINTR) {
    }
    if (!BeginTheEnd()) return;
    const int64_t until = arrived + kLastWordsWithinMillis;
    SayAndExit(SignalName(static_cast<unsigned char>(byte)), until, 0, WordsHandedOver(),
               [&] { return WithoutTheMainThread(probe, arrived, until); });
}

// Started once, as the toolkit begins to take the end signals up; without
// it, an end signal waits for the main thread.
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

// The end of the editor with the words handed over last, from wherever a
// thread is: inside the toolkit, which reports a lost display or a thread
// it could not start, the program's data may stand half changed.
[[noreturn]] void EndWithTheWordsHandedOver(const std::string& cause, int code,
                                            const std::string& closing)
{
    if (!BeginTheEnd()) WaitForTheEnd();
    SayAndExit(cause, MonotonicMillis() + kLastWordsWithinMillis, code, WordsHandedOver(), [&] {
        return Closing{LogLevel::Error, closing};
    });
}

}  // namespace

ChangingProgramData::ChangingProgramData()
{
    if (!OnMainThread()) return;
    StayWhileTheEndIsCarriedOut();
    took_ = true;
    ++changes;
    codeRan = true;
}

ChangingProgramData::~ChangingProgramData()
{
    if (!took_) return;
    if (--changes == 0 && codeRan) HandOver();
}

ToolkitRuns::ToolkitRuns()
{
    if (!OnMainThread()) return;
    StayWhileTheEndIsCarriedOut();
    counted_ = true;
    if (codeRan) HandOver();
}

ToolkitRuns::~ToolkitRuns()
{
    if (!counted_) return;
    StayWhileTheEndIsCarriedOut();
    codeRan = true;
}

void StayWhileTheEndIsCarriedOut()
{
    if (ending.load() && !mainEnds.load() && OnMainThread()) WaitForTheEnd();
}

void NoteMainThread(const std::string& display)
{
    mainThread = std::this_thread::get_id();
    displayName = display;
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
    EndWithTheWordsHandedOver("a thread that could not start", 1, "");
}

// The toolkit would end the program at once through exit(), with the edits
// and without a word of its own: a dropped remote session, a crashed server.
void EndForALostDisplay()
{
    const std::string display = DisplayWords();
    EndWithTheWordsHandedOver(display + " was lost", 1,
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

void EndOnTerminate(std::function<LastWords()> take)
{
    if (!OpenSignalPipe()) return;
    ListenToSignalPipe();
    TakeWords() = std::move(take);
    HandOver();
    InstallUnlessIgnored();
}

void SayLastWordsNow(const std::string& cause)
{
    if (!BeginTheEnd()) {
        StayWhileTheEndIsCarriedOut();
        return;
    }
    // Where no memory is left to make them anew, the words handed over last
    // miss only the step that ran out.
    std::shared_ptr<const LastWords> words = MakeWords();
    if (!words) words = WordsHandedOver();
    if (words) SayLastWords(*words, cause, -1);
}

}  // namespace platform::gui
