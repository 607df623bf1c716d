/*
 * Serves millisecond readings. MillisecsLong counts from a start fixed at load unless a
 * replacement source is installed, which ManualClock does for its lifetime. The monotonic and
 * processor readings always read the system.
 */
#include "platform/Clock.h"

#include <time.h>

#include <chrono>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point StartTime()
{
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}

std::function<int64_t()>& Source()
{
    static std::function<int64_t()> source;
    return source;
}

// Fix the start before main() so the clock counts from program start.
const SteadyClock::time_point startAtLoad = StartTime();

}  // namespace

int64_t MillisecsLong()
{
    if (Source()) return Source()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - StartTime())
        .count();
}

int64_t MonotonicMillis()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds are truncated: 1 s and 999,999,999 ns gives 1999.
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

int64_t ProcessorMillis()
{
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return 0;
    return int64_t{used.tv_sec} * 1000 + used.tv_nsec / 1'000'000;
}

int Millisecs()
{
    // Only the low 32 bits are kept, so 2^31 ms reads as INT32_MIN.
    return static_cast<int>(static_cast<uint32_t>(MillisecsLong()));
}

void SetClockSource(std::function<int64_t()> source)
{
    Source() = std::move(source);
}

ManualClock::ManualClock(int64_t start) : now_(start)
{
    // The source captures this, so reads through it are valid only while the clock lives; the
    // destructor removes it.
    SetClockSource([this] { return now_; });
}

ManualClock::~ManualClock()
{
    SetClockSource(nullptr);
}

}  // namespace platform
