#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// What a child process that ran a test's body gave back: whether it ended by
// itself, its exit code and the text it reported.
struct ChildOutcome {
    bool exited = false;
    int code = -1;
    std::string report;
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
    return outcome;
}
