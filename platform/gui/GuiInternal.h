#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/Events.h"
#include "platform/gui/Gadget.h"

// Shared by the layer's sources only: the one header besides the sources
// themselves that includes Qt.
namespace platform::gui {

struct Gadget::Native {
    QPointer<QWidget> outer;
    QPointer<QWidget> client;
    QMetaObject::Connection destroyed;
};

inline QString ToQ(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string FromQ(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Tooltips and message texts come with Windows line ends; Qt breaks at "\n".
QString DisplayText(const std::string& utf8);
// A tooltip's text, which the toolkit takes for rich text where its first
// line holds something like a tag: DisplayText, and where it would be taken
// so, written as rich text that shows it as typed.
QString TipText(const std::string& utf8);

// The event queue (Gui.cpp): filled by the gadgets' Qt handlers, emptied by
// WaitEvent and PumpEvents.
void QueueEvent(const Event& event);
void DropEventsOf(const Object* source);

// While one stands, the main thread lets go of the program's data (see
// HoldProgramData): around every call that runs the toolkit's loop or waits
// for a window of its own to be made, shown or gone, or for the display to
// say where the pointer is (a widget that comes or goes in a window on the
// screen), where a display that does not answer holds it. On the main
// thread only; nested as deep as need be.
class ToolkitRuns {
public:
    ToolkitRuns();
    ~ToolkitRuns();
    ToolkitRuns(const ToolkitRuns&) = delete;
    ToolkitRuns& operator=(const ToolkitRuns&) = delete;

private:
    bool let_ = false;
};

// The end (ProgramEnd.cpp). Makes the calling thread the main thread, which
// holds the program's data from now on, and notes the name of the display
// the toolkit works on ("" for none, or one not known), for the lines.
void StartHoldingProgramData(const std::string& display);
// The toolkit takes the end signals up from now on, and a thread of its own
// ends the program should the toolkit not; main thread, once its
// application object stands.
void ListenToSignalPipe();
// The toolkit could not start a thread: why, as its message gives it.
void EndForAThreadThatCannotStart(std::string_view why);
// The toolkit's connection to the display broke (the X server is gone).
void EndForALostDisplay();

}  // namespace platform::gui
