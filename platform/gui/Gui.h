#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The GUI layer's application object and its event loop.
namespace platform::gui {

// The toolkit's application; exactly one while any gadget exists.
class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

// Blocks until one queued event has passed the hook chain of
// platform/Events.h. An event that comes while another is handled (inside a
// dialog's own loop) waits until that one is done. Calling it from a hook is
// a runtime error.
void WaitEvent();
// Lets the toolkit handle what it has pending and dispatches every queued
// event, without blocking; the number dispatched.
int PumpEvents();
// Lets the toolkit handle what it has pending (drawing, input, an end
// signal, which ends the process here) without blocking, and dispatches
// nothing: the events that come wait in the queue. For long work between its
// pieces, which must not meet the handling of another event on the way.
void LetToolkitRun();
// Ends the process here, as LetToolkitRun would, when an end signal has
// come; else returns at once, without the toolkit: long work that lets the
// toolkit run only now and then calls it between all its pieces, so that
// the signal is taken up at the next.
void EndIfSignalled();
// From now on SIGTERM, SIGHUP and SIGINT end the process with exit code 0:
// at once while the toolkit's application object is not made yet (nothing
// is open then, and the toolkit may wait on a display that does not answer
// as it starts), and then as EndOnTerminate says, with no last words until
// that is called. A signal ignored when this is first called stays ignored
// (nohup, a background job). A program calls it first thing in main, right
// after PrepareProcess: a signal that came before would end it as by
// default, with no exit code of its own.
void CatchEndSignals();
// What a program says as it ends other than by its own close: it keeps what
// would be lost (the editor's unsaved edits), names the cause given ("SIGTERM")
// on its lines, and has them written by until, a time of MonotonicMillis (-1
// none) that leaves the rest of the second to the end's own last wait for the
// streams. Words hold everything they need: any thread may say them, at any
// time, whatever the main thread is doing meanwhile, and they must neither ask
// nor wait for anything, standard error included (their lines go through
// LogLineWithoutWaiting, each written by until).
using LastWords = std::function<void(const std::string& cause, int64_t until)>;

// From now on SIGTERM, SIGHUP and SIGINT end the process within a second of
// the signal's arrival, with exit code 0, whatever it waits for. take makes
// the last words from the program's data as it stands when called: it is
// called on the main thread now and wherever that data stands whole and may
// have changed since (as the main thread goes into the toolkit after the
// program's own code ran, and when a change made from inside the toolkit
// ends: see ChangingProgramData), and the words it makes are handed over to
// whichever thread ends the program. SIGPIPE is ignored from then on.
//
// The main thread takes the signal up as soon as any event loop runs (a
// dialog's own too, or LetToolkitRun) or EndIfSignalled is called, and says
// the words made then. Nothing else runs after the signal: no event is
// handled, no dialog answered, no destructor or exit handler called. Where
// the main thread is held instead (a display that does not answer, a stopped
// server or another client's grab, keeps it waiting in a repaint or in any
// call into the toolkit; long work keeps it busy), a thread of its own says
// the words handed over last a quarter of a second after the signal and ends
// the process, with a line that says why: the display does not answer, or
// the program is busy. A write of the main thread's that this end meets is
// finished or undone (platform/Files.h), and the main thread goes no further.
// A signal ignored when this is first called stays ignored (nohup, a
// background job).
//
// The words handed over last end the program, with code 1, when the
// connection to the display is lost (the X server ended), and when the
// toolkit cannot start a thread it needs.
void EndOnTerminate(std::function<LastWords()> take);

// Says the last words now, on the calling main thread, named by cause (the
// memory that ran out, on the way to the end that brings): made from the
// program's data as it stands, or, where no memory is left for that, those
// handed over last. Where another thread already carries an end out, waits
// for it instead. The program ends on its own way after this.
void SayLastWordsNow(const std::string& cause);

// Code of the program's that the toolkit calls inside its loop, and that
// changes the program's data (a field's text as the user types it), stands
// inside one of these: when the outermost ends, the last words are made anew
// from the data, which stands whole again (see EndOnTerminate). While the end
// is carried out on another thread, the main thread stays here instead. On
// the main thread only (elsewhere it does nothing); nested as deep as need
// be.
class ChangingProgramData {
public:
    ChangingProgramData();
    ~ChangingProgramData();
    ChangingProgramData(const ChangingProgramData&) = delete;
    ChangingProgramData& operator=(const ChangingProgramData&) = delete;

private:
    bool took_ = false;
};

// The URL of a local file, with blanks, "#" and "%" encoded.
std::string FileUrl(const std::string& path);

}  // namespace platform::gui
