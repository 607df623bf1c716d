#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// The signal's bit in one of the masks the kernel shows for a process in
// /proc ("SigCgt:" caught, "SigIgn:" ignored); false when it cannot be read.
inline bool SignalMaskHas(pid_t pid, const std::string& mask, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(mask, 0) == 0)
            return (std::stoull(line.substr(mask.size()), nullptr, 16) >> (signal - 1)) & 1ULL;
    return false;
}

// True when the process handles the signal itself (its bit in the caught mask).
inline bool HandlesSignal(pid_t pid, int signal)
{
    return SignalMaskHas(pid, "SigCgt:", signal);
}

// True when the process ignores the signal.
inline bool IgnoresSignal(pid_t pid, int signal)
{
    return SignalMaskHas(pid, "SigIgn:", signal);
}

// True once a child started to run another program handles the signal. The
// programs install their SIGTERM handler only once they stand (SDL's turns it
// into a close request), so process tests wait for this before they ask a
// program to end.
//
// A child between fork and exec still runs this program with its handlers
// (a test that started an editor before has one for SIGTERM): it counts only
// once it runs a program of its own, or a signal sent at once would reach
// the handlers it is about to drop.
inline bool CatchesSignal(pid_t pid, int signal)
{
    std::error_code failed;
    const auto program =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", failed);
    if (failed || program == std::filesystem::read_symlink("/proc/self/exe", failed)) return false;
    return HandlesSignal(pid, signal);
}
