#pragma once

#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdint>

// The toolkit on a real X server (the xcb platform), as a test or a
// benchmark that runs it in its own process sees it.
namespace x_display {

// The requests the toolkit has sent to its X server so far, counted by the
// sequence number of one more of our own (which asks for nothing back);
// -1 off X. Two counts less one are the requests sent between them.
inline int64_t RequestsSent()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return -1;
    const unsigned int sequence = xcb_get_input_focus(x11->connection()).sequence;
    xcb_discard_reply(x11->connection(), sequence);
    return sequence;
}

// Moves the pointer into the middle of the window (or to the screen's
// corner, outside it) as the user does, and waits until the toolkit has
// taken the crossing; false when it never came (10 s).
inline bool PointerOver(QWidget* window, bool over)
{
    QPoint to = window->mapToGlobal(window->rect().center());
    if (!over) {
        to = QPoint(0, 0);
        if (window->frameGeometry().contains(to)) to = window->screen()->geometry().bottomRight();
    }
    QCursor::setPos(to);
    return QTest::qWaitFor([&] { return window->underMouse() == over; }, 10000);
}

}  // namespace x_display
