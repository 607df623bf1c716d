#pragma once

#include <memory>

#include "platform/Object.h"

namespace platform {

// A periodic timer. Its ticks come from a system thread that only posts them;
// they count (and, for an emitting timer, pass the hook chain as one
// EVENT_TIMERTICK each, never merged) on the main thread while it pumps events.
// The thread starts at the first pump after the timer was made; the ticks due
// by then are posted at once, as if it had run from the start.
class Timer : public Object {
public:
    // hz > 0; none otherwise. An emitting timer sends EVENT_TIMERTICK with
    // itself as the source for every tick.
    static std::shared_ptr<Timer> Create(double hz, bool emitEvents = false);
    ~Timer() override;

    // Blocks until the timer has ticked at least once since the previous wait,
    // pumping events meanwhile; absorbs further ticks and returns how many there were.
    // A stopped timer, one in manual mode without a fired tick, or a wait from
    // inside a hook (nothing is pumped there) returns 0 at once.
    int Wait();
    // Ticks counted so far on the main thread.
    int Ticks() const { return ticks_; }
    double Hz() const { return hz_; }
    // Stops the ticks; safe at any time, also twice. Pending ticks are dropped.
    void Stop();

    // Tests: while manual mode is on, new timers start no thread and tick only
    // through FireTick, which posts one tick as the timer thread would (it is
    // delivered at the next pump: PollSystem, Wait or Flip).
    static void SetManualMode(bool on);
    void FireTick();

    // Internal: called by the pump for each posted tick.
    void DeliverTick();
    // Internal: the pump starts the thread of a timer made since the last pump.
    void StartThread();

private:
    Timer(double hz, bool emitEvents);
    double hz_;
    bool emit_;
    int ticks_ = 0;
    int waited_ = 0;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

using TimerPtr = std::shared_ptr<Timer>;

}  // namespace platform
