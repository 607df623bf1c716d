#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "tests/platform/ChildProcess.h"

using namespace platform;

namespace {

// What standard error is made in the child before the line is written.
enum class Stderr { Room, Full, Unread };

struct LineCase {
    const char* name;
    Stderr stderrIs;
    LogLevel level;
    std::string text;
    std::string expected;  // what the pipe gains
};

// Writes one line without waiting, in a child whose standard error is a
// pipe; reports what the pipe gained and how long the write took. An alarm
// ends a child whose write waits.
ChildOutcome WriteOneLine(const LineCase& c)
{
    return RunInChild([&c](std::string& report) {
        alarm(10);
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[1], STDERR_FILENO) < 0) return 2;
        close(fds[1]);
        int before = 0;
        if (c.stderrIs == Stderr::Full) {
            // Filled while it does not block; a write of its own would wait now.
            const int flags = fcntl(STDERR_FILENO, F_GETFL);
            fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
            const std::string chunk(512, 'x');
            while (write(STDERR_FILENO, chunk.data(), chunk.size()) > 0) {
            }
            fcntl(STDERR_FILENO, F_SETFL, flags);
            ioctl(fds[0], FIONREAD, &before);
        } else if (c.stderrIs == Stderr::Unread) {
            close(fds[0]);
        }
        SetLogLevel(LogLevel::Warning);
        const auto start = std::chrono::steady_clock::now();
        LogLineWithoutWaiting line(c.level);
        line << c.text.c_str();
        line.Write();
        line.Write();  // a second time writes nothing
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (ms > 1000) return 3;
        if (c.stderrIs == Stderr::Unread) return 0;
        // What the pipe gained: all of it when it had room, none when full.
        int now = 0;
        ioctl(fds[0], FIONREAD, &now);
        if (c.stderrIs == Stderr::Full) {
            report = std::string(static_cast<size_t>(now - before), '?');
            return 0;
        }
        report.resize(static_cast<size_t>(now));
        if (now > 0 && read(fds[0], report.data(), report.size()) != now) return 4;
        return 0;
    });
}

}  // namespace

// Never waits, whatever standard error is; a line goes in one piece or not
// at all, at most PIPE_BUF bytes with its end.
TEST(LogLineWithoutWaiting, WritesWholeLinesOrDropsThemAndNeverWaits)
{
    const std::string longText(2 * PIPE_BUF, 'a');
    const LineCase cases[] = {
        {"room", Stderr::Room, LogLevel::Error, "the words", "error: the words\n"},
        {"a warning", Stderr::Room, LogLevel::Warning, "w", "warning: w\n"},
        {"below the level", Stderr::Room, LogLevel::Info, "quiet", ""},
        {"too long", Stderr::Room, LogLevel::Error, longText,
         "error: " + longText.substr(0, PIPE_BUF - 8) + "\n"},
        {"full", Stderr::Full, LogLevel::Error, "dropped", ""},
        {"nobody reads", Stderr::Unread, LogLevel::Error, "gone", ""},
    };
    for (const LineCase& c : cases) {
        const ChildOutcome outcome = WriteOneLine(c);
        ASSERT_TRUE(outcome.exited) << c.name << ": ended by a signal (it waited, or SIGPIPE)";
        EXPECT_EQ(outcome.code, 0) << c.name << (outcome.code == 3 ? ": it waited" : "");
        EXPECT_EQ(outcome.report, c.expected) << c.name;
    }
}
