#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
// programs handle the end signals from the first thing in main on, so this
// tells only that a program runs: a test that needs it to stand waits for
// more (its output, its window, or its main thread asleep, WaitsIdle).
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

// The state of the process's main thread ('R' running, 'S' asleep, 'D' on
// the disk...) and the processor time all its threads took so far, in clock
// ticks; false when the system does not show them.
inline bool RunState(pid_t pid, char& state, unsigned long long& ticks)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The fields follow the command name, which is in parentheses: the
    // state is the third field, the user and system times the 14th and 15th.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(line.substr(close + 1));
    std::string skipped;
    fields >> state;
    for (int field = 4; field <= 13; ++field) fields >> skipped;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    ticks = user + system;
    return !fields.fail();
}

// Looks at the process once: true when its main thread sleeps and it took
// no processor time since the last look, whose figure ticks holds (and gets
// the one of this look). A program whose main thread waits in its event
// loop (a window or a box standing, nothing to do) is so for look after look.
inline bool WaitsIdle(pid_t pid, unsigned long long& ticks)
{
    char state = 0;
    unsigned long long now = 0;
    if (!RunState(pid, state, now)) return false;
    const bool idle = state == 'S' && now == ticks;
    ticks = now;
    return idle;
}
