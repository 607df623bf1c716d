/*
 * Measures an interval: Get takes startms from the clock and then waitms, both through
 * MillisecsDiff. With waitms 500, after 200 ms Get returns -300.
 */
#include "city/time/TWaiter.h"

#include "platform/Clock.h"

std::shared_ptr<TWaiter> TWaiter::Create(int ms)
{
    auto waiter = std::make_shared<TWaiter>();
    waiter->startms = platform::Millisecs();
    waiter->waitms = ms;
    return waiter;
}

int TWaiter::Get() const
{
    // Wraps like the 32-bit clock instead of overflowing.
    return platform::MillisecsDiff(platform::MillisecsDiff(platform::Millisecs(), startms), waitms);
}

int TWaiter::Reset(int ms)
{
    if (ms != -1) waitms = ms;
    startms = platform::Millisecs();
    return 0;
}
