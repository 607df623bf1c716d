#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

// True once the process handles the signal itself: its bit is set in the
// caught-signals mask the kernel shows in /proc. The programs install their
// SIGTERM handler only once they stand (SDL's turns it into a close request),
// so process tests wait for this before they ask a program to end.
inline bool CatchesSignal(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1ULL;
        }
    }
    return false;
}
