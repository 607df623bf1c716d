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
// From now on SIGTERM, SIGHUP and SIGINT end the process, whatever it waits
// for: on the main thread, as soon as any event loop runs (a dialog's own
// too, or LetToolkitRun), SIGPIPE is ignored from then on, lastWords runs
// with the signal's name ("SIGTERM") and the process exits with code 0,
// within a second of the signal's arrival as long as the main thread lets
// the toolkit run that often. Nothing else runs after the signal: no event
// is handled, no dialog answered, no destructor or exit handler called.
// lastWords must neither ask nor wait for anything, standard error
// included: its lines go through LogLineWithoutWaiting, each begun only
// where its wait (kLineWaitMillis) ends by until, a time of MonotonicMillis
// that leaves the rest of the second to the end's own last wait for the
// streams. A signal ignored when this is first called stays ignored (nohup,
// a background job).
//
// The toolkit may hold the main thread where the signal cannot reach it: a
// display that does not answer (a stopped server, another client's grab)
// keeps it waiting inside a repaint for as long as that lasts. A quarter of
// a second after the signal, a thread of its own runs lastWords instead,
// while the main thread is inside the toolkit and the program's data is let
// go of (see HoldProgramData), and ends the process with code 0 and a line
// that names the display. So lastWords may run on another thread: it reads
// only the program's own data, never the toolkit's.
//
// The same words end the program, with code 1, when the connection to the
// display is lost (the X server ended), and when the toolkit cannot start a
// thread it needs.
void EndOnTerminate(std::function<void(const std::string& signal, int64_t until)> lastWords);

// The program's own data (the editor's pages, the texts of its fields) is the
// main thread's, which holds it while the program's code runs and lets go of
// it only while the toolkit runs: an event loop, a dialog, the progress box,
// a gadget shown, hidden or freed in a window on the screen. The thread that
// ends the program for the main thread reads that data only while it holds
// it, so it finds the data as the program left it between two of its steps,
// never half changed, and the main thread stays inside the toolkit until the
// process ends. Code of the program's that the toolkit calls inside its loop,
// and that changes the program's data, holds it while one of these stands; on
// the main thread only, and nested as deep as need be.
class HoldProgramData {
public:
    HoldProgramData();
    ~HoldProgramData();
    HoldProgramData(const HoldProgramData&) = delete;
    HoldProgramData& operator=(const HoldProgramData&) = delete;

private:
    bool took_ = false;
};

// The URL of a local file, with blanks, "#" and "%" encoded.
std::string FileUrl(const std::string& path);

}  // namespace platform::gui
