#pragma once

#include <memory>

#include "platform/Object.h"

// Measures an interval on the millisecond clock.
class TWaiter : public platform::Object {
public:
    int startms = 0;  // clock value at the start of the interval
    int waitms = 0;   // length of the interval

    // An interval of ms milliseconds starting now.
    static std::shared_ptr<TWaiter> Create(int ms);

    // Milliseconds past the end of the interval: negative while it runs.
    int Get() const;
    // Restarts the interval now, with the length ms unless ms is -1. 0.
    int Reset(int ms);
};

using TWaiterPtr = std::shared_ptr<TWaiter>;
