#pragma once

#include <memory>

#include "platform/Object.h"

// Counts ticks at a fixed rate on the millisecond clock. The count is always
// taken from the start, so fractions of a tick carry over between queries.
class TTicker : public platform::Object {
public:
    float FPS = 0;       // ticks per second
    int startms = 0;     // clock value at the start (Reset)
    int lastms = 0;      // clock value of the last query that consumed ticks
    float lasttick = 0;  // ticks since startms that have been consumed

    // A ticker at fps ticks per second, started now.
    static std::shared_ptr<TTicker> Create(float fps);

    // Whole ticks elapsed since they were last consumed; consumes them.
    int Get();
    // Fractional ticks: with peek 0 those since the last consumption, which
    // are consumed; otherwise the total since the start, consuming nothing.
    // 0.0 while the total has not passed what was consumed.
    float GetF(int peek);
    // Restarts the count now. 0.
    int Reset();

private:
    float Total() const;
};

using TTickerPtr = std::shared_ptr<TTicker>;
