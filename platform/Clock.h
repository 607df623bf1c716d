#pragma once

#include <cstdint>
#include <functional>

// The millisecond clock. Tests replace its source so time-based behaviour is
// tested without sleeping.
namespace platform {

// Milliseconds since program start, 64-bit.
int64_t MillisecsLong();
// The same as the game's 32-bit millisecond value (wraps after ~24.8 days).
int Millisecs();
// Wrap-safe difference of two 32-bit millisecond values (later - earlier).
inline int MillisecsDiff(int later, int earlier)
{
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// The system's monotonic clock in milliseconds, never the tests' source:
// for bounds on real waits and for timers armed on that clock. Safe in a
// signal handler.
int64_t MonotonicMillis();

// Processor time the whole process (every thread) has used since it
// started, in milliseconds: for measuring, never for driving the game.
int64_t ProcessorMillis();

// Replaces the clock's source (nullptr restores the real clock).
void SetClockSource(std::function<int64_t()> source);

// A hand-moved clock for tests: installs itself on construction, restores the
// real clock on destruction.
class ManualClock {
public:
    explicit ManualClock(int64_t start = 1000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(int64_t ms) { now_ = ms; }
    void Advance(int64_t ms) { now_ += ms; }
    int64_t Now() const { return now_; }

private:
    int64_t now_;
};

}  // namespace platform
