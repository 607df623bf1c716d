#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// What a child process that ran a test's body gave back: whether it ended by
// itself, its exit code and the text it reported, or the signal that ended it.
struct ChildOutcome {
    bool exited = false;
    int code = -1;
    std::string report;
    int signal = 0;
};

// Runs body in a forked child, for a check that changes the process (its
// user, its allocator) or must start from the state the parent has now. The
// body fills in its report and returns the exit code.
inline ChildOutcome RunInChild(const std::function<int(std::string& report)>& body)
{
    ChildOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0) return outcome;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string report;
        const int code = body(report);
        for (size_t done = 0; done < report.size();) {
            const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(code);
    }
    close(fds[1]);
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        outcome.report.append(buffer, n);
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
    outcome.exited = WIFEXITED(status);
    if (outcome.exited) outcome.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// Whether /proc shows which system call the process is in: reading it takes
// the right to trace the process, which a hardened system (Yama's
// ptrace_scope 2 or 3, a container without ptrace) withholds. Tests that
// watch a child's calls skip where they cannot.
inline bool SystemCallVisible(pid_t pid)
{
    const int fd = open(("/proc/" + std::to_string(pid) + "/syscall").c_str(), O_RDONLY);
    if (fd < 0) return false;
    char first = 0;
    const bool readable = read(fd, &first, 1) == 1;
    close(fd);
    return readable;
}

// Hides the folder (/dev, /proc) from this (child) process behind an empty
// one, in a mount namespace of its own (in a user namespace of its own where
// it is not root), as in a chroot or a container without it. False where
// the system allows neither.
inline bool HideBehindAnEmptyFolder(const char* folder)
{
    if (unshare(geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", folder, "tmpfs", 0, nullptr) == 0;
}
