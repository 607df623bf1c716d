#pragma once

#include <algorithm>
#include <cstdint>

// When the program ends itself for an end request (a signal) that the main
// thread does not carry out: a display that does not answer holds the main
// thread inside the window system, where it never gets to the request, from
// the moment the end signals are caught (the display may not answer as it
// is opened). Times are milliseconds on one monotonic clock.
namespace platform::detail {

// How long an end request may wait for the main thread to take it up, and
// how long the main thread, once it has, may then be held in the window
// system before the program ends without it: a display that answers does
// so in milliseconds, and a main thread that took the request up in time
// and goes straight into the window system ends within 4 s of the request.
constexpr int64_t kEndAnswerMillis = 3000;
constexpr int64_t kEndHeldMillis = 1000;

// The time at which the program ends without its main thread, or -1 while
// the end is left to the main thread. asked: when the request came; takenUp:
// when the main thread took it up, -1 while it has not; held: since when the
// main thread is inside a call into the window system, -1 while it is not.
// Once the main thread has the request, it is left to end the program (the
// layout written, the map freed may take what they take) unless the window
// system holds it.
constexpr int64_t EndRequestDeadline(int64_t asked, int64_t takenUp, int64_t held)
{
    if (takenUp < 0) return asked + kEndAnswerMillis;
    if (held < 0) return -1;
    return std::max(asked + kEndAnswerMillis, std::max(takenUp, held) + kEndHeldMillis);
}

}  // namespace platform::detail
