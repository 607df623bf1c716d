#include "platform/gui/Gui.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QUrl>
#include <cerrno>
#include <deque>

#include "platform/Error.h"
#include "platform/gui/GuiInternal.h"
#include "platform/gui/Translation.h"

namespace platform::gui {
namespace {

std::deque<Event>& Queue()
{
    static std::deque<Event> queue;
    return queue;
}

bool dispatching = false;
bool terminatePending = false;

bool DispatchOne()
{
    if (dispatching || Queue().empty()) return false;
    Event event = std::move(Queue().front());
    Queue().pop_front();
    // From here on the request is handled as without a dialog: what it asks
    // (whether to save) waits for an answer.
    if (event.id == EVENT_GUI_TERMINATE) terminatePending = false;
    struct Guard {
        Guard() { dispatching = true; }
        ~Guard() { dispatching = false; }
    } guard;
    EmitEvent(event);
    return true;
}

// The self-pipe of the terminate signals: the handler may only write a
// byte. It sets no flag: what the main thread learns comes through the pipe.
int signalPipe[2] = {-1, -1};

void OnTerminateSignal(int)
{
    // The signal may land between a failed call and the look at its errno.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

// A dialog runs its own loop inside the handling of an event, and a queued
// event waits until that handling is done: the open dialogs are cancelled,
// innermost first, so that it ends and the terminate request comes next.
void CancelDialogs()
{
    // Bounded: a dialog that stays open when cancelled must not hold the loop.
    for (int depth = 0; depth < 16; ++depth) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        dialog->reject();
    }
}

}  // namespace

void QueueEvent(const Event& event)
{
    Queue().push_back(event);
}

void DropEventsOf(const Object* source)
{
    std::erase_if(Queue(), [source](const Event& e) { return e.source == source; });
}

bool TerminatePending()
{
    return terminatePending;
}

struct Application::Native {
    std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : native_(std::make_unique<Native>())
{
    native_->app = std::make_unique<QApplication>(argc, argv);
    LoadToolkitTranslation(ToolkitTranslationDir());
}

Application::~Application()
{
    Queue().clear();
}

void WaitEvent()
{
    if (dispatching) throw RuntimeError("WaitEvent called while an event is handled");
    while (!DispatchOne()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int PumpEvents()
{
    QCoreApplication::processEvents();
    int count = 0;
    while (DispatchOne()) ++count;
    return count;
}

void CatchTerminate()
{
    if (signalPipe[0] >= 0) return;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[64];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        Event event;
        event.id = EVENT_GUI_TERMINATE;
        QueueEvent(event);
        terminatePending = true;
        CancelDialogs();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

std::string FileUrl(const std::string& path)
{
    return FromQ(QUrl::fromLocalFile(ToQ(path)).toString(QUrl::FullyEncoded));
}

}  // namespace platform::gui
