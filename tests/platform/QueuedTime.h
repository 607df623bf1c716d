#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// How long a process takes over something, told apart from what a busy
// machine adds to it. Its wall time is its own (what it computes, what it
// waits for: a timer, a pipe, the disk) plus the time it stood ready to run
// while every processor ran another's; the scheduler counts the latter for
// each thread. On a machine loaded with other work that time alone can pass a
// promise such as "within the second", while the program's own part keeps
// it: an upper bound is checked on the own time, and a lower bound (a wait
// that must be waited) on the wall clock, which a busy machine only makes
// longer.

// What the scheduler counts for the main thread of the process since it
// started, in milliseconds (its schedstat): the time it ran on a processor
// and the time it stood ready to run without one. Readable also once it has
// ended while it is not reaped yet; nothing where the system does not tell.
struct SchedulerMillis {
    double running = 0;
    double queued = 0;
};
inline std::optional<SchedulerMillis> SchedulerMillisOf(pid_t pid)
{
    // Plain calls: a process may have no descriptor to spare, where a
    // stream's failed open trips the sanitizer's check of its virtual calls.
    const std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[128] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long long running = 0, queued = 0;
    if (n <= 0 || std::sscanf(text, "%llu %llu", &running, &queued) != 2) return std::nullopt;
    return SchedulerMillis{static_cast<double>(running) / 1e6, static_cast<double>(queued) / 1e6};
}

// A span of a process's life from the object's making to Stop: on the wall
// clock, and as its own time, the wall time less the time its main thread
// stood queued meanwhile. For a child that ends, stopped before it is
// reaped (AwaitEnd), whose statistics go with it.
class QueuedSpan {
public:
    explicit QueuedSpan(pid_t pid)
        : pid_(pid), start_(std::chrono::steady_clock::now()), before_(SchedulerMillisOf(pid))
    {
    }

    // Where the scheduler told nothing, at the start or now, the own time is
    // the wall time.
    void Stop()
    {
        wall_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                    .count();
        const std::optional<SchedulerMillis> after = SchedulerMillisOf(pid_);
        if (!before_ || !after) return;
        running_ = after->running - before_->running;
        queued_ = after->queued - before_->queued;
    }

    double WallMillis() const { return wall_; }
    double OwnMillis() const { return wall_ - queued_; }
    double OwnSeconds() const { return OwnMillis() / 1000; }
    // For a failure's message.
    std::string Told() const
    {
        const auto ms = [](double millis) { return std::to_string(static_cast<int>(millis)); };
        return ms(OwnMillis()) + " ms of its own (" + ms(wall_) + " ms on the wall clock, " +
               ms(queued_) + " of them queued for a processor and " + ms(running_) + " on one)";
    }

private:
    pid_t pid_;
    std::chrono::steady_clock::time_point start_;
    std::optional<SchedulerMillis> before_;
    double wall_ = 0;
    double running_ = 0;
    double queued_ = 0;
};

// Waits for the child's end at most about the seconds, and leaves it
// unreaped; true once it has ended. Woken by the end itself where the system
// hands out a descriptor for the process, else looking every 5 ms.
inline bool AwaitEnd(pid_t pid, double seconds)
{
    const auto ended = [pid] {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    while (!ended()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        if (process >= 0) {
            pollfd end{process, POLLIN, 0};
            if (poll(&end, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
        } else {
            usleep(5000);
        }
    }
    if (process >= 0) close(process);
    return ended();
}
