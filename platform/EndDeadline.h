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
// how long a call into the window system that the main thread makes once it
// has may hold it. A display that answers does so in milliseconds, so half
// a second only ever ends one that does not.
constexpr int64_t kEndAnswerMillis = 3000;
constexpr int64_t kEndHeldMillis = 500;

// The time at which the program ends without its main thread, or -1 while
// the end is left to the main thread. asked: when the request came; takenUp:
// when the main thread took it up, -1 while it has not; held: since when the
// main thread is inside a call into the window system, -1 while it is not.
// Once the main thread has the request, it is left to end the program (the
// layout written, the map freed may take what they take) unless the window
// system holds it.
//
// A held main thread's time counts from the call that holds it, not from
// when it took the request up: whatever it does between the two (freeing
// the map on a loaded machine) would else push the end past the 4 s a
// request is promised. So a hold that begins within the answer time ends
// the program at most 3.5 s after the request, which leaves the rest of
// the second to a handler and a process end that are scheduled late. A
// hold that begins later, after a slow but sound end elsewhere, still gets
// its half second rather than an end at once.
constexpr int64_t EndRequestDeadline(int64_t asked, int64_t takenUp, int64_t held)
{
    if (takenUp < 0) return asked + kEndAnswerMillis;
    if (held < 0) return -1;
    return std::max(asked + kEndAnswerMillis, held + kEndHeldMillis);
}

}  // namespace platform::detail
