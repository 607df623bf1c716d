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

// Stands around every call that runs the toolkit's loop or waits for a
// window of its own to be made, shown or gone, or for the display to say
// where the pointer is (a widget that comes or goes in a window on the
// screen): the program's data stands whole as the main thread goes in, and
// the last words are made anew there where the program's own code ran since
// (see EndOnTerminate). While the end is carried out on another thread, the
// main thread stays here, going in or coming out. On the main thread only
// (elsewhere it does nothing); nested as deep as need be.
class ToolkitRuns {
public:
    ToolkitRuns();
    ~ToolkitRuns();
    ToolkitRuns(const ToolkitRuns&) = delete;
    ToolkitRuns& operator=(const ToolkitRuns&) = delete;

private:
    bool counted_ = false;
};

// The end (ProgramEnd.cpp). Makes the calling thread the main thread, and
// notes the name of the display the toolkit works on ("" for none, or one
// not known), for the lines and for asking it whether it answers.
void NoteMainThread(const std::string& display);
// Where another thread carries the end out, the main thread stays here until
// the process ends: it would do more (a program's end through exit()) than
// the end leaves time for.
void StayWhileTheEndIsCarriedOut();
// The toolkit takes the end signals up from now on, and a thread of its own
// ends the program should the toolkit not; main thread, once its
// application object stands.
void ListenToSignalPipe();
// The toolkit could not start a thread: why, as its message gives it.
void EndForAThreadThatCannotStart(std::string_view why);
// The toolkit's connection to the display broke (the X server is gone).
void EndForALostDisplay();

}  // namespace platform::gui
