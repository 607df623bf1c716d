#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// How long a process takes over something, told apart from what a busy
// machine adds to it. Its wall time is its own (what it computes, what it
// waits for: a timer, a pipe, the disk) plus the time it stood ready to run
// while every processor ran another's; the scheduler counts the latter for
// each thread. On a machine loaded with other work that time alone can pass a
// promise such as "within the second", while the program's own part keeps
// it: an upper bound is checked on the own time, and a lower bound (a wait
// that must be waited) on the wall clock, which a busy machine only makes
// longer.

// What the scheduler counts for one thread since it started, in
// milliseconds (its schedstat): the time it ran on a processor and the time
// it stood ready to run without one. The latter grows only as the thread
// gets a processor again, for the whole wait it ends.
struct SchedulerMillis {
    double running = 0;
    double queued = 0;
};
inline std::optional<SchedulerMillis> SchedulerMillisIn(const std::string& path)
{
    // Plain calls: a process may have no descriptor to spare, where a
    // stream's failed open trips the sanitizer's check of its virtual calls.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[128] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long long running = 0, queued = 0;
    if (n <= 0 || std::sscanf(text, "%llu %llu", &running, &queued) != 2) return std::nullopt;
    return SchedulerMillis{static_cast<double>(running) / 1e6, static_cast<double>(queued) / 1e6};
}

// The same for each thread of the process, by its id. A thread's figures go
// with it as it ends; the main thread's stay while the ended process is not
// reaped. Empty where the system does not tell.
inline std::map<pid_t, SchedulerMillis> ThreadSchedulerMillis(pid_t pid)
{
    std::map<pid_t, SchedulerMillis> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    DIR* folder = opendir(tasks.c_str());
    if (!folder) return threads;
    while (const dirent* entry = readdir(folder)) {
        const pid_t thread = static_cast<pid_t>(std::atoi(entry->d_name));
        if (thread <= 0) continue;
        if (const auto millis = SchedulerMillisIn(tasks + entry->d_name + "/schedstat"))
            threads[thread] = *millis;
    }
    closedir(folder);
    return threads;
}

// A span of a process's life from the object's making to Stop: on the wall
// clock, and as its own time, the wall time less the longest time that any
// one of its threads stood queued meanwhile. Whichever thread carries the
// process's work (the main thread, or a watch thread that ends the process
// while the main thread waits), its waits for a processor are no part of
// what the process takes; the longest is counted, as waits on several
// threads may overlap.
//
// A thread's figures go as it ends, and they grow only as it runs again:
// the span reads the threads of another process every 2 ms while it lasts,
// and the figures last read of a thread that ended count. What the thread
// waited after that, before its end, is not counted, which only lengthens
// the own time. A thread that comes meanwhile waited only within the span.
// For a child that ends, stopped before it is reaped (AwaitEnd), when only
// its main thread is left to read.
class QueuedSpan {
public:
    explicit QueuedSpan(pid_t pid)
        : start_(std::chrono::steady_clock::now()), threads_(std::make_unique<Threads>(pid))
    {
        for (const auto& [thread, millis] : ThreadSchedulerMillis(pid))
            threads_->seen[thread] = {millis, millis};
        told_ = !threads_->seen.empty();
        // The own process's threads are read at the end, while the span's
        // caller runs; a thread of its own that read them would be one more.
        if (told_ && pid != getpid()) {
            threads_->reader = std::thread([threads = threads_.get()] {
                std::unique_lock<std::mutex> lock(threads->mutex);
                while (!threads->stop) {
                    threads->wake.wait_for(lock, std::chrono::milliseconds(2));
                    lock.unlock();
                    threads->Look();
                    lock.lock();
                }
            });
        }
    }
    ~QueuedSpan() { StopReading(); }
    QueuedSpan(QueuedSpan&&) = default;
    QueuedSpan& operator=(QueuedSpan&&) = default;

    // Reads the threads now, as the span does every 2 ms: for a test that
    // knows a thread is about to end.
    void Look() { threads_->Look(); }

    // Where the scheduler told nothing, at the start or now, the own time is
    // the wall time.
    void Stop()
    {
        wall_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                    .count();
        StopReading();
        threads_->Look();
        queued_ = running_ = 0;
        if (!told_ || !threads_->readable) return;
        for (const auto& [thread, seen] : threads_->seen) {
            queued_ = std::max(queued_, seen.last.queued - seen.first.queued);
            running_ += seen.last.running - seen.first.running;
        }
        threadCount_ = static_cast<int>(threads_->seen.size());
    }

    double WallMillis() const { return wall_; }
    double OwnMillis() const { return wall_ - queued_; }
    double OwnSeconds() const { return OwnMillis() / 1000; }
    // For a failure's message.
    std::string Told() const
    {
        const auto ms = [](double millis) { return std::to_string(static_cast<int>(millis)); };
        return ms(OwnMillis()) + " ms of its own (" + ms(wall_) + " ms on the wall clock, " +
               ms(queued_) + " of them queued for a processor by the thread that waited most; " +
               ms(running_) + " ms on one by its " + std::to_string(threadCount_) + " threads)";
    }

private:
    // A thread's figures when the span first and last read them; zero at
    // first for a thread that came later.
    struct Seen {
        SchedulerMillis first;
        SchedulerMillis last;
    };
    // What the span and its reader share.
    struct Threads {
        explicit Threads(pid_t process) : pid(process) {}

        void Look()
        {
            const std::map<pid_t, SchedulerMillis> now = ThreadSchedulerMillis(pid);
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& [thread, millis] : now) {
                const auto [at, added] = seen.try_emplace(thread, Seen{{}, millis});
                if (!added) at->second.last = millis;
            }
            readable = !now.empty();
        }

        const pid_t pid;
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        bool readable = true;
        std::map<pid_t, Seen> seen;
        std::thread reader;
    };

    void StopReading()
    {
        if (!threads_ || !threads_->reader.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(threads_->mutex);
            threads_->stop = true;
        }
        threads_->wake.notify_all();
        threads_->reader.join();
    }

    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<Threads> threads_;
    bool told_ = false;
    double wall_ = 0;
    double running_ = 0;
    double queued_ = 0;
    int threadCount_ = 0;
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
