#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/SystemInternal.h"
#include "tests/TempPattern.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/FullStreams.h"
#include "tests/platform/QueuedTime.h"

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
        const int reading = PipeAs(STDERR_FILENO);
        if (reading < 0) return 2;
        int before = 0;
        if (c.stderrIs == Stderr::Full) {
            // Filled while it does not block; a write of its own would wait now.
            FillStream(STDERR_FILENO);
            ioctl(reading, FIONREAD, &before);
        } else if (c.stderrIs == Stderr::Unread) {
            close(reading);
        }
        SetLogLevel(LogLevel::Warning);
        QueuedSpan span(getpid());
        LogLineWithoutWaiting line(c.level);
        line << c.text.c_str();
        line.Write();
        line.Write();  // a second time writes nothing
        span.Stop();
        if (span.OwnMillis() > 1000) return 3;
        if (c.stderrIs == Stderr::Unread) return 0;
        // What the pipe gained: all of it when it had room, none when full.
        int now = 0;
        ioctl(reading, FIONREAD, &now);
        if (c.stderrIs == Stderr::Full) {
            report = std::string(static_cast<size_t>(now - before), '?');
            return 0;
        }
        report.resize(static_cast<size_t>(now));
        if (now > 0 && read(reading, report.data(), report.size()) != now) return 4;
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

namespace {

// What the call took this (child) process, in milliseconds: on the wall
// clock, and of its own time, without what a machine busy with other work
// kept it waiting (QueuedSpan). A wait the call must make is bounded below
// on the first, a wait it must not make above on the second.
struct Took {
    double wall = -1;
    double own = -1;
};
Took TimeOf(const std::function<void()>& call)
{
    QueuedSpan span(getpid());
    call();
    span.Stop();
    return {span.WallMillis(), span.OwnMillis()};
}

// One way a line reaches a stream, and what the stream then holds.
struct Writer {
    const char* name;
    int fd;
    std::function<void(const std::string& text)> write;
    std::function<std::string(const std::string& text)> line;
    const char* stream;  // as the line about drops names it
    size_t most;         // the longest text it keeps
    bool error = false;  // its lines are error lines, the last one dropped kept
};

const Writer kWriters[] = {
    {"Log", STDERR_FILENO, [](const std::string& t) { LogWarning(t); },
     [](const std::string& t) { return "warning: " + t + "\n"; }, "standard error", SIZE_MAX},
    {"LogLineWithoutWaiting", STDERR_FILENO,
     [](const std::string& t) {
         LogLineWithoutWaiting line(LogLevel::Error);
         line << t.c_str();
         line.Write();
     },
     [](const std::string& t) { return "error: " + t + "\n"; }, "standard error",
     PIPE_BUF - sizeof "error: ", true},
    {"WriteLine to standard error", STDERR_FILENO,
     [](const std::string& t) { WriteLine(Stream::Error, t); },
     [](const std::string& t) { return t + "\n"; }, "standard error", SIZE_MAX},
    {"PrintLine", STDOUT_FILENO, [](const std::string& t) { PrintLine(t); },
     [](const std::string& t) { return t + "\n"; }, "standard output", SIZE_MAX},
};

// What stands behind a stream.
enum class Behind { Pipe, Socket, Terminal };

// The stream's reading end (a terminal's master side), for a new pipe,
// socket or terminal (on hold) that takes the place of the writer's
// descriptor in this (child) process.
int Reading(const Writer& w, Behind behind)
{
    if (behind == Behind::Pipe) return PipeAs(w.fd);
    int fds[2];
    if (behind == Behind::Terminal) {
        fds[0] = posix_openpt(O_RDWR | O_NOCTTY);
        if (fds[0] < 0 || grantpt(fds[0]) != 0 || unlockpt(fds[0]) != 0) return -1;
        fds[1] = open(ptsname(fds[0]), O_WRONLY | O_NOCTTY);
        // On hold, as after Ctrl-S: what was written stays put, so the room
        // left cannot come back by itself while the test looks.
        if (fds[1] >= 0 && tcflow(fds[1], TCOOFF) != 0) return -1;
    } else if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        return -1;
    }
    if (fds[1] < 0 || dup2(fds[1], w.fd) < 0) return -1;
    close(fds[1]);
    return fds[0];
}

}  // namespace

// Each way of writing a line, to a pipe, a socket and a terminal that nobody
// reads: the first line waits a moment and is dropped; after it the stream
// counts as stuck, and the next thousand lines cost no wait at all. The times
// go into the test's record.
TEST(OneWriter, AStreamNobodyReadsHoldsNoLineForLong)
{
    for (const Writer& w : kWriters) {
        for (Behind behind : {Behind::Pipe, Behind::Socket, Behind::Terminal}) {
            const char* const kinds[] = {", pipe", ", socket", ", terminal"};
            const std::string name = w.name + std::string(kinds[static_cast<int>(behind)]);
            const ChildOutcome outcome = RunInChild([&](std::string& report) {
                alarm(10);
                const int reading = Reading(w, behind);
                if (reading < 0) return 2;
                FillStream(w.fd);
                const Took first = TimeOf([&] { w.write("the first"); });
                const Took thousand = TimeOf([&] {
                    for (int i = 0; i < 1000; ++i) w.write("one of many");
                });
                report = std::to_string(first.wall) + " " + std::to_string(first.own) + " " +
                         std::to_string(thousand.own);
                // Nothing of them went in.
                const std::string held = DrainStream(reading);
                return held.find_first_not_of('x') == std::string::npos ? 0 : 3;
            });
            ASSERT_TRUE(outcome.exited) << name << ": ended by a signal (it waited, or SIGPIPE)";
            EXPECT_EQ(outcome.code, 0) << name << ": " << outcome.report;
            double first = -1, firstOwn = -1, thousand = -1;
            ASSERT_EQ(
                std::sscanf(outcome.report.c_str(), "%lf %lf %lf", &first, &firstOwn, &thousand), 3)
                << name;
            EXPECT_GE(first, kLineWaitMillis * 0.9) << name << ": the first line did not wait";
            EXPECT_LT(firstOwn, 1000) << name;
            // A thousand waits would take 100 s.
            EXPECT_LT(thousand, 1000) << name;
            RecordProperty(name + ": ms for the first line", std::to_string(first));
            RecordProperty(name + ": ms for the next 1000", std::to_string(thousand));
        }
    }
}

namespace {

struct DropCase {
    int dropped;
    std::string named;       // the line that names them, with "%s" for the stream
    std::string namedError;  // the same, where the last error line is given after it
};

}  // namespace

// Once the stream takes a line again, a line first names how many were
// dropped, once, and the last error line among them follows (it is not
// counted); the line then follows whole.
TEST(OneWriter, TheLinesDroppedAreNamedOnceTheStreamTakesLinesAgain)
{
    const DropCase cases[] = {
        {1, "warning: 1 line to %s was dropped: nobody read it\n", ""},
        {12, "warning: 12 lines to %s were dropped: nobody read them\n",
         "warning: 11 lines to %s were dropped: nobody read them\n"},
    };
    for (const Writer& w : kWriters) {
        for (const DropCase& c : cases) {
            const std::string name = std::string(w.name) + ", " + std::to_string(c.dropped);
            const ChildOutcome outcome = RunInChild([&](std::string& report) {
                alarm(10);
                const int reading = Reading(w, Behind::Pipe);
                if (reading < 0) return 2;
                FillStream(w.fd);
                for (int i = 0; i < c.dropped; ++i) w.write("lost");
                DrainStream(reading);
                w.write("again");
                w.write("and on");
                report = DrainStream(reading);
                return 0;
            });
            ASSERT_TRUE(outcome.exited) << name;
            EXPECT_EQ(outcome.code, 0) << name;
            std::string named = w.error ? c.namedError : c.named;
            if (!named.empty()) named.replace(named.find("%s"), 2, w.stream);
            if (w.error) named += w.line("lost");
            EXPECT_EQ(outcome.report, named + w.line("again") + w.line("and on")) << name;
        }
    }
}

// 300 long lines (a typing slip each, 2,055 bytes with its end) to a pipe
// nobody reads, read only after 150 and at the end: they cost one wait for
// each time the stream stopped taking lines, 0.1 s, whatever is left of the
// pipe's room, and the reader gets one line that counts those dropped for
// each time the stream takes lines again; the lines to a file are the
// measure.
TEST(OneWriter, AStreamNobodyReadsCostsOneWaitEachTimeWhateverTheLineLength)
{
    const ChildOutcome outcome = RunInChild([](std::string& report) {
        alarm(20);
        const std::string slip = std::string(2045, 's');
        const auto write = [&slip](int lines) {
            for (int i = 0; i < lines; ++i) LogWarning(slip);
        };
        std::string path = TempPattern("qvlog");
        const int file = mkstemp(path.data());
        if (file < 0) return 2;
        unlink(path.c_str());
        dup2(file, STDERR_FILENO);
        const double toFile = TimeOf([&] { write(300); }).own;
        const int reading = PipeAs(STDERR_FILENO);
        if (reading < 0) return 2;
        std::string read;
        const double toPipe = TimeOf([&] {
                                  write(150);
                                  read += DrainStream(reading);
                                  write(150);
                              }).own;
        read += DrainStream(reading);
        LogWarning("the end");
        read += DrainStream(reading);
        size_t counts = 0;
        for (size_t at = 0; (at = read.find("dropped: nobody read", at)) != std::string::npos; ++at)
            ++counts;
        report = std::to_string(toFile) + " " + std::to_string(toPipe) + " " +
                 std::to_string(counts) + " " + (read.ends_with("warning: the end\n") ? "1" : "0");
        return 0;
    });
    ASSERT_TRUE(outcome.exited) << "ended by a signal (it waited too long)";
    ASSERT_EQ(outcome.code, 0);
    double toFile = -1, toPipe = -1;
    int counts = -1, ended = -1;
    ASSERT_EQ(
        std::sscanf(outcome.report.c_str(), "%lf %lf %d %d", &toFile, &toPipe, &counts, &ended), 4)
        << outcome.report;
    EXPECT_LE(toPipe - toFile, 600) << "ms to the pipe " << toPipe << ", to a file " << toFile;
    EXPECT_EQ(counts, 2);
    EXPECT_EQ(ended, 1);
    RecordProperty("ms for 300 long lines to a file", std::to_string(toFile));
    RecordProperty("ms for 300 long lines to a pipe nobody reads", std::to_string(toPipe));
}

// The error line kept of those dropped holds at most PIPE_BUF bytes: a
// longer one is cut after its last whole character, never inside one, and
// loses no character it holds whole.
TEST(OneWriter, AKeptErrorLineIsCutAfterItsLastWholeCharacter)
{
    // What the line's text may hold of the kept bytes, after "error: ".
    const size_t room = PIPE_BUF - (sizeof "error: " - 1);
    const std::string a(room - 2, 'a');
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"short", "Größe", "Größe"},
        {"ASCII", a + "aaaa", a + "aa"},
        {"a whole character at the cut", a + "é and on", a + "é"},
        {"a character cut", a + "aé and on", a + "a"},
        {"a character of four bytes cut", a + "\xf0\x9f\x99\x82 and on", a},
    };
    for (const auto& c : cases) {
        const ChildOutcome outcome = RunInChild([&c](std::string& report) {
            alarm(10);
            const int reading = PipeAs(STDERR_FILENO);
            if (reading < 0) return 2;
            FillStream(STDERR_FILENO);
            LogError(c.text);
            DrainStream(reading);
            LogWarning("again");
            report = DrainStream(reading);
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << c.name;
        EXPECT_EQ(outcome.report, "error: " + c.kept + "\nwarning: again\n") << c.name;
    }
}

// A line longer than the pipe holds, and nobody reads it: what went of it is
// ended with a line end before the next bytes, so that it does not run into
// the next line.
TEST(OneWriter, ALineCutShortIsEndedBeforeTheNext)
{
    for (const Writer& w : {kWriters[0], kWriters[3]}) {
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            alarm(10);
            const int reading = Reading(w, Behind::Pipe);
            if (reading < 0) return 2;
            const std::string longText(4 * fcntl(w.fd, F_GETPIPE_SZ), 'a');
            w.write(longText);
            const std::string part = DrainStream(reading);
            // Only a part went, all of it from the line's start.
            if (part.empty() || part.size() >= longText.size() ||
                w.line(longText).compare(0, part.size(), part) != 0)
                return 3;
            w.write("next");
            report = DrainStream(reading);
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << w.name;
        EXPECT_EQ(outcome.code, 0) << w.name;
        EXPECT_EQ(outcome.report, "\nwarning: 1 line to " + std::string(w.stream) +
                                      " was dropped: nobody read it\n" + w.line("next"))
            << w.name;
    }
}

// A pipe of another user (a program started through sudo -u with its output
// piped on) cannot be opened anew: it is written all the same, and a full one
// holds the line no longer than any.
TEST(OneWriter, APipeThatCannotBeOpenedAnewIsWrittenAllTheSame)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can turn into another user here";
    for (bool full : {false, true}) {
        const ChildOutcome outcome = RunInChild([full](std::string& report) {
            alarm(10);
            const int reading = PipeAs(STDERR_FILENO);
            if (reading < 0) return 2;
            if (setuid(65534) != 0) return 4;
            if (open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK) >= 0) return 5;
            if (full) FillStream(STDERR_FILENO);
            const double ms = TimeOf([] { LogWarning("as another user"); }).own;
            report = DrainStream(reading);
            report.erase(0, report.find_first_not_of('x'));
            return ms < 1000 ? 0 : 3;
        });
        ASSERT_TRUE(outcome.exited) << full << ": ended by a signal (it waited)";
        EXPECT_EQ(outcome.code, 0) << full;
        EXPECT_EQ(outcome.report, full ? "" : "warning: as another user\n") << full;
    }
}

namespace {

// What stands behind both streams of a program run by a user who cannot open
// them anew: one that a plain write on the descriptor reaches all the same.
enum class Shared { Terminal, NamedPipe };

// Makes a new terminal (as after a login: the user's own, mode 0620) or a
// new named pipe (mode 0600) both standard output and standard error of this
// (child) process; its reading end (the terminal's master side), or -1.
int BothStreamsTo(Shared what)
{
    int reading = -1;
    int writing = -1;
    if (what == Shared::Terminal) {
        reading = posix_openpt(O_RDWR | O_NOCTTY);
        if (reading < 0 || grantpt(reading) != 0 || unlockpt(reading) != 0) return -1;
        writing = open(ptsname(reading), O_RDWR | O_NOCTTY);
        termios modes{};
        // The lines arrive as written, without a carriage return added.
        if (writing < 0 || fchmod(writing, 0620) != 0 || tcgetattr(writing, &modes) != 0) return -1;
        modes.c_oflag &= ~OPOST;
        if (tcsetattr(writing, TCSANOW, &modes) != 0) return -1;
    } else {
        std::string dir = TempPattern("qvlog");
        if (!mkdtemp(dir.data())) return -1;
        const std::string path = dir + std::string("/pipe");
        if (mkfifo(path.c_str(), 0600) == 0) {
            reading = open(path.c_str(), O_RDONLY | O_NONBLOCK);
            writing = open(path.c_str(), O_WRONLY);
        }
        unlink(path.c_str());
        rmdir(dir.c_str());
        if (reading < 0 || writing < 0) return -1;
    }
    if (dup2(writing, STDOUT_FILENO) < 0 || dup2(writing, STDERR_FILENO) < 0) return -1;
    close(writing);
    return reading;
}

// Stops the streams taking lines (a terminal on hold, a pipe full) or lets
// them take lines again.
bool Hold(Shared what, int reading, bool held)
{
    if (what == Shared::Terminal) return tcflow(STDOUT_FILENO, held ? TCOOFF : TCOON) == 0;
    if (held)
        FillStream(STDOUT_FILENO);
    else
        DrainStream(reading);
    return true;
}

// What the reading end gives until done says the bytes read so far are
// enough, or nothing more comes for two seconds: a terminal hands on what
// was written a moment later.
std::string ReadUntil(int reading, const std::function<bool(const std::string&)>& done)
{
    std::string got;
    char bytes[512];
    while (!done(got)) {
        pollfd ready{reading, POLLIN, 0};
        if (poll(&ready, 1, 2000) != 1) break;
        const ssize_t n = read(reading, bytes, sizeof bytes);
        if (n <= 0) break;
        got.append(bytes, static_cast<size_t>(n));
    }
    return got;
}

// What the reading end gives until it holds size bytes (see ReadUntil).
std::string ReadUpTo(int reading, size_t size)
{
    return ReadUntil(reading, [size](const std::string& got) { return got.size() >= size; });
}

// Writes a line of each writer to a terminal or named pipe that this (child)
// process cannot open anew once unopenable() has run. A held stream first
// gets a line while it takes none, which waits the bound and is dropped; the
// stream then takes lines again. The report: the milliseconds of that line
// on the wall clock and of the child's own time, each followed by a space,
// and what the stream gained.
ChildOutcome WriteWhereNoOpenReaches(Shared what, bool held,
                                     const std::function<bool()>& unopenable)
{
    return RunInChild([&](std::string& report) {
        alarm(10);
        const int reading = BothStreamsTo(what);
        if (reading < 0 || (held && !Hold(what, reading, true))) return 2;
        if (!unopenable()) return 4;
        const int opened = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY);
        if (opened >= 0) return 5;
        Took took{0, 0};
        size_t size = 0;
        if (held) {
            took = TimeOf([] { LogWarning("held"); });
            if (!Hold(what, reading, false)) return 2;
            size += sizeof "warning: 1 line to standard error was dropped: nobody read it\n" - 1;
        }
        for (const Writer& w : kWriters) {
            w.write(w.name);
            size += w.line(w.name).size();
        }
        report = std::to_string(took.wall) + " " + std::to_string(took.own) + " " +
                 ReadUpTo(reading, size);
        return 0;
    });
}

// Checks what WriteWhereNoOpenReaches reports, for each stream, held or not.
void ExpectWrittenWhereNoOpenReaches(const std::function<bool()>& unopenable)
{
    for (Shared what : {Shared::Terminal, Shared::NamedPipe}) {
        for (bool held : {false, true}) {
            const std::string name =
                std::string(what == Shared::Terminal ? "terminal" : "named pipe") +
                (held ? ", held" : "");
            const ChildOutcome outcome = WriteWhereNoOpenReaches(what, held, unopenable);
            ASSERT_TRUE(outcome.exited) << name << ": ended by a signal (it waited, or SIGPIPE)";
            ASSERT_EQ(outcome.code, 0) << name << (outcome.code == 5 ? ": it could be opened" : "");
            const size_t space = outcome.report.find(' ');
            const size_t second = outcome.report.find(' ', space + 1);
            ASSERT_NE(second, std::string::npos) << name;
            std::string expected =
                held ? "warning: 1 line to standard error was dropped: nobody read it\n" : "";
            for (const Writer& w : kWriters) expected += w.line(w.name);
            EXPECT_EQ(outcome.report.substr(second + 1), expected) << name;
            if (!held) continue;
            const double ms = std::stod(outcome.report.substr(0, space));
            const double own = std::stod(outcome.report.substr(space + 1, second - space - 1));
            EXPECT_GE(ms, kLineWaitMillis * 0.9) << name << ": the held line did not wait";
            EXPECT_LT(own, 1000) << name;
        }
    }
}

}  // namespace

// A program run through su or sudo -u, on the terminal or named pipe of the
// user who started it, cannot open its streams anew: its lines are written
// all the same, and a held stream holds a line no longer than any.
TEST(OneWriter, AStreamOfAnotherUserIsWrittenAllTheSame)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can turn into another user here";
    ExpectWrittenWhereNoOpenReaches(
        [] { return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0; });
}

namespace {

// Leaves this (child) process no descriptor to open.
bool NoDescriptorLeft()
{
    const int lowestFree = dup(STDERR_FILENO);
    if (lowestFree < 0) return false;
    close(lowestFree);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace

// A program that has used up its descriptors cannot open its streams anew
// either; the line that says so must not be lost with them.
TEST(OneWriter, AStreamIsWrittenAllTheSameWhenNoDescriptorIsLeft)
{
    ExpectWrittenWhereNoOpenReaches(NoDescriptorLeft);
}

namespace {

// What the reading end gives until what was read ends with the text (see
// ReadUntil); all it gives for an empty text.
std::string ReadUntilItEnds(int reading, const std::string& text)
{
    return ReadUntil(
        reading, [&text](const std::string& got) { return !text.empty() && got.ends_with(text); });
}

}  // namespace

// A terminal that cannot be opened anew (here: no descriptor is left) is
// written on its own descriptor, which waits for its reader. Where nobody
// reads it (its window hangs), neither a long line nor the lines that meet
// its last room wait past the bound, nor does the program's end; once read
// again, it gets the end of the line cut short and the count of the lines
// dropped.
TEST(OneWriter, ATerminalThatCannotBeOpenedAnewHoldsNoLineForLong)
{
    const struct {
        const char* name;
        std::string text;
        int lines;
    } cases[] = {
        {"a long line", std::string(64 * 1024, 'a'), 1},
        {"short lines", "short", 3000},
    };
    for (const auto& c : cases) {
        const ChildOutcome outcome = RunInChild([&c](std::string& report) {
            alarm(10);
            const int reading = BothStreamsTo(Shared::Terminal);
            termios modes{};
            if (reading < 0 || tcgetattr(STDERR_FILENO, &modes) != 0) return 2;
            // As after a login: a line feed is written as CR LF.
            modes.c_oflag |= OPOST | ONLCR;
            if (tcsetattr(STDERR_FILENO, TCSANOW, &modes) != 0) return 2;
            if (!NoDescriptorLeft()) return 4;
            if (open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY) >= 0) return 5;
            double longest = 0;
            for (int i = 0; i < c.lines; ++i)
                longest = std::max(longest, TimeOf([&c] { LogWarning(c.text); }).own);
            const double end = TimeOf([] { GiveOwedLines(); }).own;
            const std::string went = ReadUntilItEnds(reading, "");
            LogWarning("next");
            report = std::to_string(longest) + " " + std::to_string(end) + "|" + went + "|" +
                     ReadUntilItEnds(reading, "warning: next\r\n");
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << c.name << ": ended by a signal (it waited)";
        ASSERT_EQ(outcome.code, 0) << c.name;
        double longest = -1, end = -1;
        ASSERT_EQ(std::sscanf(outcome.report.c_str(), "%lf %lf", &longest, &end), 2) << c.name;
        EXPECT_LT(longest, 1000) << c.name;
        EXPECT_LT(end, kEndWaitMillis + 500) << c.name;
        const size_t bar = outcome.report.find('|');
        const size_t secondBar = outcome.report.find('|', bar + 1);
        ASSERT_NE(secondBar, std::string::npos) << c.name;
        const std::string went = outcome.report.substr(bar + 1, secondBar - bar - 1);
        const std::string then = outcome.report.substr(secondBar + 1);
        // What went is the start of the lines, and not all of them.
        std::string all;
        for (int i = 0; i < c.lines; ++i) all += "warning: " + c.text + "\r\n";
        EXPECT_FALSE(went.empty()) << c.name;
        EXPECT_LT(went.size(), all.size()) << c.name;
        EXPECT_EQ(went, all.substr(0, went.size())) << c.name;
        int whole = 0;
        for (size_t at = 0; (at = went.find("\r\n", at)) != std::string::npos; at += 2) ++whole;
        const int dropped = c.lines - whole;
        const std::string count = dropped == 1
                                      ? "1 line to standard error was dropped: nobody read it"
                                      : std::to_string(dropped) +
                                            " lines to standard error were dropped: "
                                            "nobody read them";
        EXPECT_EQ(then, std::string(went.ends_with("\r\n") ? "" : "\r\n") + "warning: " + count +
                            "\r\nwarning: next\r\n")
            << c.name;
        RecordProperty(std::string("ms of the longest line, ") + c.name, std::to_string(longest));
        RecordProperty(std::string("ms of the end, ") + c.name, std::to_string(end));
    }
}

namespace {

// Hides /proc from this (child) process, as a container or chroot may lack it.
bool HideProc()
{
    return HideBehindAnEmptyFolder("/proc");
}

}  // namespace

// Where /proc is not mounted (a container, a chroot) no stream can be
// opened anew: every line is written all the same.
TEST(OneWriter, AStreamIsWrittenAllTheSameWithoutProc)
{
    if (RunInChild([](std::string&) { return HideProc() ? 0 : 1; }).code != 0)
        GTEST_SKIP() << "this system lets a process hide /proc neither as root nor in a user "
                        "namespace";
    ExpectWrittenWhereNoOpenReaches(HideProc);
}

namespace {

// Puts this (child) process, and the threads it starts, ahead of other work
// where the system lets it (as the superuser's), for at most `most`
// microseconds of processor time without a wait: one that spins by a fault
// is stopped by the kernel (SIGXCPU) instead of holding a processor over
// every other test until its alarm. False where it stays as it was.
bool RunAheadOfOtherWork(rlim_t most)
{
    const rlimit limit{most, most + most / 2};
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    const sched_param first{1};
    return sched_setscheduler(0, SCHED_FIFO, &first) == 0;
}

}  // namespace

// A child ahead of other work that never waits is stopped by the kernel
// once its time is up, long before its alarm.
TEST(OneWriter, AChildAheadOfOtherWorkThatNeverWaitsIsStopped)
{
    const ChildOutcome outcome = RunInChild([](std::string&) {
        alarm(10);
        if (!RunAheadOfOtherWork(100'000)) return 2;
        volatile unsigned spins = 0;
        while (true) spins = spins + 1;
    });
    if (outcome.exited && outcome.code == 2)
        GTEST_SKIP() << "this process may not run ahead of other work";
    EXPECT_EQ(outcome.signal, SIGXCPU);
}

// A reader that reads, however slowly (here a few bytes at a time, with a
// pause of a millisecond after each kilobyte, so that the pipe is full when
// lines come), loses nothing of lines that fill the pipe many times over.
TEST(OneWriter, AReaderThatReadsLosesNothing)
{
    for (const Writer& w : kWriters) {
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            alarm(20);
            // The writer and its reader (whose thread takes the same) run
            // ahead of other work where the system lets them, as on a
            // machine of their own: on one busy with other work, a reader or
            // writer left without a processor for the writer's tenth of a
            // second reads or writes nothing meanwhile, and a line is
            // dropped as for a reader that does not read. Neither runs two
            // seconds without a wait: one that does is stopped.
            RunAheadOfOtherWork(2'000'000);
            const int reading = Reading(w, Behind::Pipe);
            if (reading < 0) return 2;
            std::string got;
            std::thread reader([&] {
                char bytes[7];
                for (ssize_t n; (n = read(reading, bytes, sizeof bytes)) > 0;) {
                    got.append(bytes, static_cast<size_t>(n));
                    if (got.size() % 1024 < static_cast<size_t>(n)) usleep(1000);
                }
            });
            std::string expected;
            for (int i = 0; i < 3000; ++i) {
                const std::string text = "line " + std::to_string(i) + std::string(60, '.');
                w.write(text);
                expected += w.line(text);
            }
            // The end of the pipe: nothing else holds its writing end.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, w.fd);
            reader.join();
            if (got == expected) return 0;
            report = got.substr(0, 200);
            return 3;
        });
        ASSERT_TRUE(outcome.exited) << w.name;
        EXPECT_EQ(outcome.code, 0) << w.name << ": " << outcome.report;
    }
}

// A regular file or /dev/null as the stream is written as ever, whole.
TEST(OneWriter, FilesAndTheNullDeviceAreWrittenAsEver)
{
    for (const Writer& w : kWriters) {
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            alarm(10);
            std::string path = TempPattern("qvlog");
            const int file = mkstemp(path.data());
            if (file < 0) return 2;
            unlink(path.c_str());
            dup2(file, w.fd);
            const std::string longText(3 * PIPE_BUF, 'b');
            w.write("eins");
            w.write(longText);
            w.write("zwei\r\ndrei");
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, w.fd);
            w.write("nowhere");
            report.resize(static_cast<size_t>(lseek(file, 0, SEEK_END)));
            return pread(file, report.data(), report.size(), 0) ==
                           static_cast<ssize_t>(report.size())
                       ? 0
                       : 3;
        });
        ASSERT_TRUE(outcome.exited) << w.name;
        EXPECT_EQ(outcome.code, 0) << w.name;
        const std::string longText(std::min<size_t>(3 * PIPE_BUF, w.most), 'b');
        // Line ends inside a line are shown, not written.
        EXPECT_EQ(outcome.report, w.line("eins") + w.line(longText) + w.line("zwei\\x0d\\x0adrei"))
            << w.name;
    }
}

// SDL's own lines, on whatever thread SDL writes them, keep SDL's form, a
// line of the terminal for each of their lines, and go through the writer
// that waits only a moment (and escapes what they quote).
TEST(OneWriter, SdlsOwnLinesKeepTheirFormAndNeverWaitLong)
{
    for (bool full : {false, true}) {
        const ChildOutcome outcome = RunInChild([full](std::string& report) {
            alarm(10);
            const int reading = PipeAs(STDERR_FILENO);
            if (reading < 0) return 2;
            if (full) FillStream(STDERR_FILENO);
            if (!detail::StartSdl(SDL_INIT_EVENTS)) return 4;
            const double ms = TimeOf([] {
                                  SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "from %s",
                                              "SDL itself\x1b[2J\nand on\n");
                              }).own;
            report = DrainStream(reading);
            report.erase(0, report.find_first_not_of('x'));
            detail::StopSdl(SDL_INIT_EVENTS);
            return ms < 1000 ? 0 : 3;
        });
        ASSERT_TRUE(outcome.exited) << full << ": ended by a signal (it waited)";
        EXPECT_EQ(outcome.code, 0) << full;
        EXPECT_EQ(outcome.report, full ? "" : "WARN: from SDL itself\\x1b[2J\nand on\n");
    }
}

namespace {

// The calls into the kernel a (forked, traced) child makes between two
// calls of getppid, which the body makes to mark what is counted; -1 where
// the system lets no process trace its child.
int KernelCallsBetweenMarks(const std::function<void()>& before, const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        alarm(20);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
        raise(SIGSTOP);
        before();
        syscall(SYS_getppid);
        body();
        syscall(SYS_getppid);
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int marks = 0;
    int calls = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0) break;
        if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        if (info.entry.nr == SYS_getppid) {
            if (++marks == 2) break;
        } else if (marks == 1) {
            ++calls;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return marks == 2 ? calls : -1;
}

}  // namespace

// A line to a pipe costs little more than a plain write: once the stream is
// known, each line is one call into the kernel (it was seven: a look at the
// stream, an open and a close of it anew, three calls on the signal mask and
// the write). A socket is the same.
TEST(OneWriter, ALineToAPipeOrSocketIsOneCallIntoTheKernel)
{
    constexpr int kLines = 100;
    for (const Writer& w : kWriters) {
        for (Behind behind : {Behind::Pipe, Behind::Socket}) {
            const std::string name =
                w.name + std::string(behind == Behind::Pipe ? ", pipe" : ", socket");
            int reading = -1;
            const int calls = KernelCallsBetweenMarks(
                [&] {
                    reading = Reading(w, behind);
                    w.write("the stream looked at");
                },
                [&] {
                    for (int i = 0; i < kLines; ++i) w.write("a line of many");
                });
            if (calls < 0) GTEST_SKIP() << "this system lets no process trace its child";
            EXPECT_LE(calls, kLines + 5) << name;
            RecordProperty(name + ": calls into the kernel for 100 lines", std::to_string(calls));
        }
    }
}

namespace {

int handledSigpipes = 0;
extern "C" void CountSigpipe(int)
{
    ++handledSigpipes;
}

// What the program had done with SIGPIPE before its first line.
enum class Before { Nothing, Ignored, OwnHandler, HeldBack };

// The writing end of a new pipe whose reader is gone.
int PipeWithoutReader()
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    close(fds[0]);
    return fds[1];
}

}  // namespace

// A line to a pipe whose reader is gone never ends the program, and what
// the program set up for SIGPIPE still holds for its other writes: by
// default one ends it, an ignored one fails the write, a handler of its own
// sees its own and none of the writer's, and a thread that holds SIGPIPE
// back finds none waiting after a line.
TEST(OneWriter, ALineToAPipeWithoutReaderLeavesSigpipeAsTheProgramSetIt)
{
    struct Case {
        const char* name;
        Before before;
        int signal;  // what ends the child; 0 when it exits with code 0
    };
    const Case cases[] = {
        {"nothing set up", Before::Nothing, SIGPIPE},
        {"ignored", Before::Ignored, 0},
        {"a handler of its own", Before::OwnHandler, 0},
        {"held back", Before::HeldBack, 0},
    };
    for (const Case& c : cases) {
        const ChildOutcome outcome = RunInChild([&c](std::string& report) {
            alarm(10);
            struct sigaction action {};
            sigemptyset(&action.sa_mask);
            action.sa_handler = c.before == Before::Ignored ? SIG_IGN : CountSigpipe;
            if (c.before == Before::Ignored || c.before == Before::OwnHandler)
                sigaction(SIGPIPE, &action, nullptr);
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            if (c.before == Before::HeldBack) pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            for (const Writer& w : kWriters) {
                if (dup2(PipeWithoutReader(), w.fd) < 0) return 2;
                for (int i = 0; i < 3; ++i) w.write("nobody reads this");
            }
            if (handledSigpipes != 0) return 3;
            sigset_t waiting;
            sigpending(&waiting);
            if (sigismember(&waiting, SIGPIPE)) return 4;
            // A write of the program's own.
            const int other = PipeWithoutReader();
            const ssize_t n = write(other, "x", 1);
            report = std::to_string(n) + " " + std::to_string(handledSigpipes);
            return 0;
        });
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome.signal, c.signal) << outcome.report;
        if (c.signal != 0) continue;
        EXPECT_EQ(outcome.code, 0) << (outcome.code == 3   ? "the program's handler saw a line's"
                                       : outcome.code == 4 ? "a SIGPIPE waits"
                                                           : "");
        EXPECT_EQ(outcome.report, c.before == Before::OwnHandler ? "-1 1" : "-1 0");
    }
}

// The writer keeps what it learnt of a stream for the next line, but each
// line goes where the descriptor stands at the time: others replace it
// (dup2) between lines.
TEST(OneWriter, EachLineGoesWhereItsStreamStandsThen)
{
    for (const Writer& w : kWriters) {
        const ChildOutcome outcome = RunInChild([&w](std::string& report) {
            alarm(10);
            const int first = Reading(w, Behind::Pipe);
            const int firstWriting = dup(w.fd);
            w.write("a");
            std::string path = TempPattern("qvlog");
            const int file = mkstemp(path.data());
            if (first < 0 || file < 0) return 2;
            unlink(path.c_str());
            dup2(file, w.fd);
            w.write("b");
            const int second = Reading(w, Behind::Pipe);
            w.write("c");
            const int socket = Reading(w, Behind::Socket);
            w.write("d");
            dup2(firstWriting, w.fd);
            w.write("e");
            std::string inFile(static_cast<size_t>(lseek(file, 0, SEEK_END)), '\0');
            if (pread(file, inFile.data(), inFile.size(), 0) != static_cast<ssize_t>(inFile.size()))
                return 3;
            report = DrainStream(first) + "|" + inFile + "|" + DrainStream(second) + "|" +
                     DrainStream(socket);
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << w.name;
        EXPECT_EQ(outcome.code, 0) << w.name;
        EXPECT_EQ(outcome.report, w.line("a") + w.line("e") + "|" + w.line("b") + "|" +
                                      w.line("c") + "|" + w.line("d"))
            << w.name;
    }
}

// Text that quotes a file or the user may hold control bytes: a picture's
// name that sets the terminal's title and clears its screen, a colour, C1
// characters, a byte that is no UTF-8. Every writer shows them escaped, and
// only its own line ends reach the stream; a line that the escapes make
// longer than a pipe takes in one piece still goes whole.
TEST(OneWriter, ControlBytesInALineAreShownEscaped)
{
    const std::string picture = "\x1b]0;PWNED\x07\x1b[2J.png";
    const std::string text = "picture " + picture + ", red \x1b[31m, C1 \xc2\x9b, Latin-1 \x9b" +
                             ", tab\t, DEL \x7f, Größe";
    const std::string shown =
        "picture \\x1b]0;PWNED\\x07\\x1b[2J.png, red \\x1b[31m, C1 \\x9b, "
        "Latin-1 \\x9b, tab\\x09, DEL \\x7f, Größe";
    std::string longText;
    std::string longShown;
    for (int i = 0; i < 600; ++i) {
        longText += "ab\x1b";
        longShown += "ab\\x1b";
    }
    for (const Writer& w : kWriters) {
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            alarm(10);
            const int reading = Reading(w, Behind::Pipe);
            if (reading < 0) return 2;
            w.write(text);
            w.write(longText);
            report = DrainStream(reading);
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << w.name;
        EXPECT_EQ(outcome.report, w.line(shown) + w.line(longShown)) << w.name;
    }
    // Several lines of one message: the line ends between them are the
    // message's own, what they quote is escaped.
    const ChildOutcome outcome = RunInChild([&](std::string& report) {
        alarm(10);
        const int reading = PipeAs(STDOUT_FILENO);
        if (reading < 0) return 2;
        WriteCrLfLines(Stream::Output, {"Fehler: " + picture, "Grund: a\r\nb", "Ende"});
        report = DrainStream(reading);
        return 0;
    });
    EXPECT_EQ(outcome.report,
              "Fehler: \\x1b]0;PWNED\\x07\\x1b[2J.png\r\nGrund: a\\x0d\\x0ab\r\nEnde\r\n\n");
}

// A library's message of several lines (the toolkit's reason for not
// starting, say) is shown as lines of the terminal: each line a line feed
// or CR LF ends is a line of its own, the empty ones in the middle kept, and
// every other control byte stays escaped. Where all its lines are dropped,
// the first says what it was about, and is the one kept.
TEST(OneWriter, ALibrarysMessageOfSeveralLinesIsWrittenAsItsLines)
{
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"one line", "one", "one\n"},
        {"a line feed at its end", "one\n", "one\n"},
        {"an empty line between", "one\n\nthree\n", "one\n\nthree\n"},
        {"CR LF", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"other control bytes", "a\rb\x1b[2J\n\tc\n\r", "a\\x0db\\x1b[2J\n\\x09c\n\\x0d\n"},
        {"empty", "", "\n"},
        {"only a line feed", "\n", "\n"},
    };
    for (const auto& c : cases) {
        const ChildOutcome outcome = RunInChild([&c](std::string& report) {
            alarm(10);
            const int reading = PipeAs(STDERR_FILENO);
            if (reading < 0) return 2;
            WriteMessageLines(Stream::Error, c.text);
            report = DrainStream(reading);
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << c.name;
        EXPECT_EQ(outcome.report, c.expected) << c.name;
    }
    const ChildOutcome outcome = RunInChild([](std::string& report) {
        alarm(10);
        const int reading = PipeAs(STDERR_FILENO);
        if (reading < 0) return 2;
        FillStream(STDERR_FILENO);
        WriteMessageLines(Stream::Error, "\nwhy it failed\nwhat may help\n", LineKind::Error);
        DrainStream(reading);
        WriteLine(Stream::Error, "again");
        report = DrainStream(reading);
        return 0;
    });
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.report,
              "warning: 2 lines to standard error were dropped: nobody read them\n"
              "why it failed\nagain\n");
}

namespace {

// Whoever reads the pipe of standard error.
enum class Reader { Late, Never, Gone };

// What a child that wrote lines and then ended through exit() left.
struct EndRun {
    std::string read;        // what its standard error gave, once it said it ended
    double seconds = -1;     // from when it was let end to its end
    double ownSeconds = -1;  // the same of its own time (QueuedSpan)
    int code = -1;
};

// Runs lines in a child whose standard error is a pipe, then ends it with
// exit(1), as a return from main would, once the test has begun to time its
// end. The pipe is read only once the child says it ends (a reader that
// comes late), or never (held open unread), or its reader is gone from the
// start.
// The leak sanitizer's, where a sanitizer build has it.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

EndRun RunToItsEnd(const std::function<void()>& lines, Reader reader)
{
    EndRun run;
    int err[2];
    int said[2];
    int go[2];
    if (pipe2(err, O_CLOEXEC) != 0 || pipe2(said, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        // A sanitizer build scans the heap for leaks after the last exit
        // handler, for a time that grows with the test program's heap and is
        // no part of the end measured here: the scan is done now, which
        // leaves none for the end.
        if (__lsan_do_leak_check) __lsan_do_leak_check();
        dup2(err[1], STDERR_FILENO);
        if (reader == Reader::Gone) close(err[0]);
        lines();
        [[maybe_unused]] ssize_t n = write(said[1], "e", 1);
        close(go[1]);
        char word = 0;
        n = read(go[0], &word, 1);
        exit(1);
    }
    if (child < 0) return run;
    close(err[1]);
    close(said[1]);
    close(go[0]);
    if (reader == Reader::Gone) close(err[0]);
    char word = 0;
    pollfd saying{said[0], POLLIN, 0};
    if (poll(&saying, 1, 60000) != 1 || read(said[0], &word, 1) != 1) kill(child, SIGKILL);
    QueuedSpan span(child);
    close(go[1]);
    if (reader == Reader::Late) {
        char bytes[4096];
        pollfd ready{err[0], POLLIN, 0};
        while (poll(&ready, 1, 5000) == 1) {
            const ssize_t n = read(err[0], bytes, sizeof bytes);
            if (n <= 0) break;
            run.read.append(bytes, static_cast<size_t>(n));
        }
    }
    int status = 0;
    if (AwaitEnd(child, 60)) {
        span.Stop();
        run.seconds = span.WallMillis() / 1000;
        run.ownSeconds = span.OwnSeconds();
    } else {
        kill(child, SIGKILL);
    }
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
    if (reader != Reader::Gone) close(err[0]);
    close(said[0]);
    return run;
}

// Three thousand lines that fill the pipe many times over, then the line
// that says why the program fails, a moment later.
void ManyLinesThenTheReason()
{
    for (int i = 1; i <= 3000; ++i) LogWarning("line " + std::to_string(i) + std::string(50, '.'));
    usleep(50000);
    LogError("the reason the program fails");
}

}  // namespace

// A program whose standard error nobody reads while it runs drops most of
// its lines, its failure reason among them. At its end, the stream gets one
// last wait: a reader that comes then gets the count of what was dropped
// and the reason, which was kept.
TEST(OneWriter, AtTheEndTheCountAndTheLastErrorLineReachAReaderThatComesLate)
{
    const EndRun run = RunToItsEnd(ManyLinesThenTheReason, Reader::Late);
    EXPECT_EQ(run.code, 1);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = run.read.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(run.read.substr(at, end - at));
    ASSERT_GE(lines.size(), 3u) << run.read.substr(0, 300);
    const size_t numbered = lines.size() - 2;
    EXPECT_EQ(lines[numbered - 1],
              "warning: line " + std::to_string(numbered) + std::string(50, '.'));
    EXPECT_EQ(lines[numbered], "warning: " + std::to_string(3000 - numbered) +
                                   " lines to standard error were dropped: nobody read them");
    EXPECT_EQ(lines[numbered + 1], "error: the reason the program fails");
    RecordProperty("lines that went before", std::to_string(numbered));
}

// The last wait is bounded: a program whose stream nobody ever reads still
// ends within half a second of its last line, and one whose reader is gone,
// or whose stream owes nothing, ends at once.
TEST(OneWriter, AtTheEndAStreamNobodyReadsHoldsTheProgramHalfASecondAtMost)
{
    const struct {
        const char* name;
        Reader reader;
        std::function<void()> lines;
        double least, most;
    } cases[] = {
        {"nobody reads", Reader::Never, ManyLinesThenTheReason, kEndWaitMillis / 1000.0 * 0.9, 2.0},
        {"the reader gone", Reader::Gone, ManyLinesThenTheReason, 0, 0.3},
        {"nothing owed", Reader::Never, [] { LogError("one line, which goes"); }, 0, 0.3},
    };
    for (const auto& c : cases) {
        const EndRun run = RunToItsEnd(c.lines, c.reader);
        EXPECT_EQ(run.code, 1) << c.name;
        EXPECT_GE(run.seconds, c.least) << c.name;
        EXPECT_LE(run.ownSeconds, c.most)
            << c.name << ": " << run.seconds << " s on the wall clock";
        RecordProperty(std::string("seconds to the end, ") + c.name,
                       std::to_string(run.ownSeconds));
    }
}

// Both streams owe their reader and nobody reads either: they wait
// together, half a second in all, and an end request's promise cuts the wait
// shorter.
TEST(OneWriter, TheLastWaitOfBothStreamsIsHalfASecondInAll)
{
    const struct {
        const char* name;
        int64_t endIn;  // ms from now an end request promises the end; -1 for none
        double least, most;
    } cases[] = {
        {"no end request", -1, kEndWaitMillis * 0.9, kEndWaitMillis * 1.6},
        {"an end promised in 100 ms", 100, 90, 400},
    };
    for (const auto& c : cases) {
        const ChildOutcome outcome = RunInChild([&c](std::string& report) {
            alarm(10);
            const int out = PipeAs(STDOUT_FILENO);
            const int err = PipeAs(STDERR_FILENO);
            if (out < 0 || err < 0) return 2;
            FillStream(STDOUT_FILENO);
            FillStream(STDERR_FILENO);
            PrintLine("dropped");
            LogError("dropped");
            // The promise is made within the time taken: a wait it cuts
            // short is never measured shorter than it was.
            const Took took = TimeOf([&c] {
                if (c.endIn >= 0) EndAtTheLatest(MonotonicMillis() + c.endIn);
                GiveOwedLines();
            });
            report = std::to_string(took.wall) + " " + std::to_string(took.own);
            return 0;
        });
        ASSERT_EQ(outcome.code, 0) << c.name;
        double ms = -1, own = -1;
        ASSERT_EQ(std::sscanf(outcome.report.c_str(), "%lf %lf", &ms, &own), 2) << outcome.report;
        EXPECT_GE(ms, c.least) << c.name;
        EXPECT_LE(own, c.most) << c.name << ": " << ms << " ms on the wall clock";
        RecordProperty(std::string("ms of the last wait, ") + c.name, std::to_string(own));
    }
}
