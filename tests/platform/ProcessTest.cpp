#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/TempPattern.h"
#include "tests/platform/ChildProcess.h"

using namespace platform;

namespace {

// Whether the descriptor is the null device.
bool IsNull(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
}

}  // namespace

// Each standard descriptor that is closed at the start is the null device
// afterwards, the one open stays what it was, and what the program opens
// next takes a number above them.
TEST(Process, ClosedStandardDescriptorsAreOpenedOnTheNullDevice)
{
    const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        std::string name;
        for (int fd : closed) name += std::to_string(fd) + " ";
        const ChildOutcome outcome = RunInChild([&closed](std::string& report) {
            // A pipe on each stream first, so that what stays open is known.
            int fds[2];
            for (int fd = 0; fd <= 2; ++fd) {
                if (pipe(fds) != 0) return 2;
                dup2(fds[fd == 0 ? 0 : 1], fd);
                close(fds[0]);
                close(fds[1]);
            }
            for (int fd : closed) close(fd);
            PrepareProcess();
            for (int fd = 0; fd <= 2; ++fd) {
                struct stat st {};
                const bool isClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
                if (isClosed ? !IsNull(fd) : fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
                    report += std::to_string(fd) + " is not what it should be; ";
            }
            const int next = open("/dev/null", O_RDONLY);
            if (next <= 2) report += "the next file took " + std::to_string(next);
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << name;
        EXPECT_EQ(outcome.report, "") << name;
    }
}

// Where /dev/null cannot be opened, PrepareProcess took no notice: the
// closed descriptor stayed closed, for the next file the program opened to
// take. A descriptor that reads and writes nothing (EBADF), as the closed
// one did, holds it now, a line to it goes nowhere without a signal, and a
// warning on standard error names the stream and why.
TEST(Process, AClosedStandardDescriptorIsHeldWhereThereIsNoNullDevice)
{
    const struct {
        std::vector<int> closed;
        std::string warnings;
    } cases[] = {
        {{0},
         "warning: standard input was closed, and /dev/null cannot be opened in its place: No "
         "such file or directory\n"},
        {{1},
         "warning: standard output was closed, and /dev/null cannot be opened in its place: No "
         "such file or directory\n"},
        {{0, 1},
         "warning: standard input was closed, and /dev/null cannot be opened in its place: No "
         "such file or directory\nwarning: standard output was closed, and /dev/null cannot be "
         "opened in its place: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.closed));
        const ChildOutcome outcome = RunInChild([&c](std::string& report) {
            if (!HideBehindAnEmptyFolder("/dev")) return 3;
            // Standard error is a pipe read here, once the program is prepared.
            int errors[2];
            if (pipe(errors) != 0 || dup2(errors[1], STDERR_FILENO) != STDERR_FILENO) return 2;
            close(errors[1]);
            for (int fd : c.closed) close(fd);
            PrepareProcess();
            for (int fd : c.closed) {
                char byte = 0;
                if (fcntl(fd, F_GETFD) == -1) report += std::to_string(fd) + " is closed; ";
                if (read(fd, &byte, 1) != -1 || errno != EBADF)
                    report += std::to_string(fd) + " reads; ";
                if (write(fd, "x", 1) != -1 || errno != EBADF)
                    report += std::to_string(fd) + " takes a write; ";
            }
            if (c.closed.back() == STDOUT_FILENO) PrintLine("a line that goes nowhere");
            const int next = open("/", O_RDONLY);
            if (next <= 2) report += "the next file took " + std::to_string(next) + "; ";
            dup2(next, STDERR_FILENO);
            char text[1024];
            const ssize_t n = read(errors[0], text, sizeof text);
            report += n > 0 ? std::string(text, static_cast<size_t>(n)) : "";
            return 0;
        });
        ASSERT_TRUE(outcome.exited);
        if (outcome.code == 3)
            GTEST_SKIP() << "this system lets a process hide /dev neither as root nor in a user "
                            "namespace";
        ASSERT_EQ(outcome.code, 0) << outcome.report;
        EXPECT_EQ(outcome.report, c.warnings);
    }
}

// A write past the file size limit (ulimit -f) fails with EFBIG and the
// program goes on, where SIGXFSZ would end it.
TEST(Process, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    const ChildOutcome outcome = RunInChild([](std::string& report) {
        PrepareProcess();
        std::string path = TempPattern("qvfsize");
        const int file = mkstemp(path.data());
        if (file < 0) return 2;
        unlink(path.c_str());
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        const std::string bytes(8192, 'b');
        const ssize_t first = write(file, bytes.data(), bytes.size());
        const ssize_t second = write(file, bytes.data(), bytes.size());
        const int error = errno;
        report = std::to_string(first) + " " + std::to_string(second) + " " +
                 (error == EFBIG ? "EFBIG" : std::to_string(error));
        return 0;
    });
    ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
    EXPECT_EQ(outcome.report, "4096 -1 EFBIG");
}
