#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// True once the process handles the signal itself: its bit is set in the
// caught-signals mask the kernel shows in /proc. The programs install their
// SIGTERM handler only once they stand (SDL's turns it into a close request),
// so process tests wait for this before they ask a program to end.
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
