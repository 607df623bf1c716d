#include "tests/platform/QueuedTime.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The processor time the calling thread has had, in milliseconds.
double ThreadCpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Killed and reaped when the test leaves early: its busy thread runs until then.
struct Child {
    pid_t pid = -1;
    bool reaped = false;
    ~Child()
    {
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

}  // namespace

// The main thread of a child idles while a thread that it starts within the
// span waits for the processor it shares with a busy thread, at the lowest
// priority, for all but the 10 ms it runs. That wait is no part of the child's
// own time, also once the thread has ended with the child.
TEST(QueuedSpan, CountsTheWaitOfAThreadBesideTheMainOne)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)) ++cpu;
    ASSERT_LT(cpu, CPU_SETSIZE);
    int go[2], done[2], end[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(end, O_CLOEXEC), 0);
    Child child;
    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        alarm(60);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        std::thread busy([one] {
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            for (std::atomic<unsigned> turns = 0;;) turns.fetch_add(1, std::memory_order_relaxed);
        });
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        std::thread kept([one, &done] {
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
            for (const double start = ThreadCpuMillis(); ThreadCpuMillis() - start < 10;) {
            }
            if (write(done[1], "d", 1) != 1) _exit(3);
            pause();
        });
        if (read(end[0], &byte, 1) != 1) _exit(4);
        _exit(0);
    }
    QueuedSpan span(child.pid);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    pollfd kept{done[0], POLLIN, 0};
    ASSERT_EQ(poll(&kept, 1, 60000), 1) << "the kept thread never ran its 10 ms";
    // Its last wait is told once it has run again; the figures go with the
    // child's end.
    span.Look();
    ASSERT_EQ(write(end[1], "e", 1), 1);
    ASSERT_TRUE(AwaitEnd(child.pid, 60));
    span.Stop();
    int status = 0;
    child.reaped = waitpid(child.pid, &status, 0) == child.pid;
    for (int fd : {go[0], go[1], done[0], done[1], end[0], end[1]}) close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(span.OwnMillis(), span.WallMillis() / 2) << span.Told();
}
