#include "platform/gui/Gui.h"

#include <unistd.h>

#include <QApplication>
#include <QUrl>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "platform/Error.h"
#include "platform/Log.h"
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

// True while the toolkit's application object is made.
bool startingToolkit = false;

bool DispatchOne()
{
    if (dispatching || Queue().empty()) return false;
    Event event = std::move(Queue().front());
    Queue().pop_front();
    struct Guard {
        Guard() { dispatching = true; }
        ~Guard() { dispatching = false; }
    } guard;
    // The program's handling of each event changes its data: the next one,
    // already queued, goes to the program without a turn of the toolkit,
    // and may hold the main thread in a toolkit call that waits for the
    // display.
    ChangingProgramData change;
    EmitEvent(event);
    return true;
}

// The toolkit's own warnings go through the programs' one writer, which
// waits only a moment for standard error, in the form the toolkit's default
// gives them (QT_MESSAGE_PATTERN included), a line of the terminal for each
// of their lines. A fatal message still ends the program: the toolkit does
// that once this returns.
void WriteToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString line = qFormatLogMessage(type, context, message);
    // A pattern that leaves nothing of the message (not an empty message)
    // prints nothing, as with the default.
    const bool error = type == QtCriticalMsg || type == QtFatalMsg;
    if (!line.isNull())
        WriteMessageLines(Stream::Error, line.toLocal8Bit().toStdString(),
                          error ? LineKind::Error : LineKind::Plain);
    // The toolkit ends the program at once: its reason must not stay owed.
    if (type == QtFatalMsg) GiveOwedLines();
    static const QString kNoThread = QStringLiteral("QThread::start: Thread creation error");
    if (message.startsWith(kNoThread))
        EndForAThreadThatCannotStart(message.mid(kNoThread.size()).toStdString());
    // The toolkit's X11 platform says this as it finds its connection gone,
    // and then ends the program through exit() with the edits lost.
    if (message.startsWith(QStringLiteral("The X11 connection broke"))) EndForALostDisplay();
    // A fatal message while the toolkit starts means it found no display to
    // work on (no DISPLAY, a server gone, no platform plugin): a failure to
    // start, which ends with code 1 as the game's does, not an abort that
    // reads like a crash and leaves a core file.
    if (type == QtFatalMsg && startingToolkit) {
        WriteLine(Stream::Error, "the window system cannot be used, so the program ends");
        _exit(1);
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

struct Application::Native {
    std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : native_(std::make_unique<Native>())
{
    qInstallMessageHandler(WriteToolkitMessage);
    // The display the X11 platform opens: the one its argument names, else
    // DISPLAY's. Taken before the toolkit takes its arguments away.
    std::string display;
    if (const char* variable = std::getenv("DISPLAY")) display = variable;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-display") display = argv[i + 1];
    startingToolkit = true;
    native_->app = std::make_unique<QApplication>(argc, argv);
    startingToolkit = false;
    NoteMainThread(QGuiApplication::platformName() == QStringLiteral("xcb") ? display : "");
    ListenToSignalPipe();
    LoadToolkitTranslation(ToolkitTranslationDir());
}

Application::~Application()
{
    StayWhileTheEndIsCarriedOut();
    Queue().clear();
}

void WaitEvent()
{
    if (dispatching) throw RuntimeError("WaitEvent called while an event is handled");
    if (Queue().empty()) {
        // One stretch in the toolkit however many of its own events come:
        // only the program's code changes what an end keeps.
        ToolkitRuns toolkit;
        while (Queue().empty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    DispatchOne();
}

int PumpEvents()
{
    {
        ToolkitRuns toolkit;
        QCoreApplication::processEvents();
    }
    int count = 0;
    while (DispatchOne()) ++count;
    return count;
}

void LetToolkitRun()
{
    ToolkitRuns toolkit;
    QCoreApplication::processEvents();
}

std::string FileUrl(const std::string& path)
{
    return FromQ(QUrl::fromLocalFile(ToQ(path)).toString(QUrl::FullyEncoded));
}

}  // namespace platform::gui
