#pragma once

#include <limits.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// The one logging facility, and the one writer of every line the programs
// put on their streams. Messages go to standard error, so standard output
// carries only what the programs are meant to print.
//
// Every line is written with its control characters escaped
// (EscapeControls in platform/Text.h), whatever it quotes: a file's name, a
// value from a file, a library's message. No caller can let one through; only
// the line ends the writer puts itself go as they are.
//
// No line waits on a stream for more than a short while (kLineWaitMillis): a
// pipe nobody reads (a launcher, a service manager), a terminal on hold or a
// stuck socket must not hold a program, whose end requests and saves would
// then never run. A regular file or a device other than a terminal is
// written as ever. A pipe or socket is written by a call that does not
// wait; a terminal (and a pipe where the kernel has no such call) through a
// description of its own, opened anew without blocking and kept while the
// stream stays what it was. A stream the program cannot open anew (another
// user's terminal after su, no /proc, no descriptor left) is written on its
// own descriptor once it has room, its flags untouched, and a terminal so
// only a little at a time. What the writer learnt of a stream is looked at
// again where a call fails, or with each line where no call would: a
// descriptor replaced between lines (dup2) is written as what it is then. A
// reader gone never ends the program: the writer handles SIGPIPE (unless the
// program ignores or handles it itself) and lets its own go, while anyone
// else's ends the program as by default.
// So a line to a pipe is one call into the kernel. A line that cannot go
// whole in time is dropped; one cut short is ended by a line end before the
// stream's next bytes, so it never runs into the next line. After a drop the
// stream is taken as stuck until it takes a whole line again: later lines go
// only where it takes them at once, so a thousand lines, however long, do
// not cost a thousand waits. In front of the line it takes go, in the same
// calls, a line that names how many were dropped and the last error line
// among them, which is kept: most often it says why the program fails. Into
// a pipe a line of up to PIPE_BUF bytes goes whole with them or not at all,
// so a stream nobody reads gets no count line until it takes lines again.
// A program that ends while a stream owes these gives it one last, short
// wait for them (GiveOwedLines). Nothing here takes a lock or allocates, so
// that any thread and what ends the program may write.
namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// The streams every line of the programs goes to.
enum class Stream { Output, Error };

// How long one line may wait for a stream to take it.
constexpr int kLineWaitMillis = 100;
// How long a program's end may wait, in all, for streams that owe their
// reader a line.
constexpr int kEndWaitMillis = 500;

// Whether a line says why something failed: the last such line a stream
// drops is kept and given to it later.
enum class LineKind { Plain, Error };

void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
void Log(LogLevel level, std::string_view message);
inline void LogWarning(std::string_view message)
{
    Log(LogLevel::Warning, message);
}
inline void LogError(std::string_view message)
{
    Log(LogLevel::Error, message);
}

// Writes the text and a line end on the stream, as a line of its own (no
// level, no prefix), within the bounded wait above.
void WriteLine(Stream stream, std::string_view text, LineKind kind = LineKind::Plain);
// Writes a library's message (SDL's, the toolkit's) as the lines its line
// feeds end (a carriage return before one goes with it), each written as
// WriteLine writes a line; a line feed at its end makes no empty line. Only
// its first line with text is of the kind given: that is the one kept when
// all are dropped, and it says what the message is about.
void WriteMessageLines(Stream stream, std::string_view text, LineKind kind = LineKind::Plain);
// Writes the texts as one message of several lines, each ended by a
// carriage return and a line feed (the form of the game's messages on its
// plugins), then a line end, as WriteLine does (at most 7 of them).
void WriteCrLfLines(Stream stream, std::initializer_list<std::string_view> lines);

// At the program's end: each stream that owes its reader the count of the
// lines it dropped, or an error line it kept, gets one last wait for them,
// both streams together at most kEndWaitMillis, never past until (a time of
// MonotonicMillis, -1 for none) nor past the time an end request promises
// the end (EndAtTheLatest). A stream that owes nothing costs no wait. A
// return from main and exit() run this by themselves; the ways out through
// _exit call it first. Safe in a signal's handler.
void GiveOwedLines(int64_t until = -1);
// The time (MonotonicMillis) by which an end request promises the end, -1
// for none: the end's wait for owed lines never goes past it. Safe in a
// signal's handler.
void EndAtTheLatest(int64_t time);

// One message put together without allocating, for what ends the program
// (a signal's handler included) and threads other than the main one: the
// line is built in a buffer of at most PIPE_BUF bytes (longer text is cut)
// and goes to standard error through the writer above.
class LogLineWithoutWaiting {
public:
    explicit LogLineWithoutWaiting(LogLevel level);
    LogLineWithoutWaiting(const LogLineWithoutWaiting&) = delete;
    LogLineWithoutWaiting& operator=(const LogLineWithoutWaiting&) = delete;

    LogLineWithoutWaiting& operator<<(const char* text);
    // Tries to write the line; once.
    void Write();
    // The same, its wait for room ending by until (a time of MonotonicMillis)
    // at the latest: past it, the line goes only where the stream takes it at
    // once. An end's last lines name what it kept however late they come.
    void WriteBy(int64_t until);

private:
    char text_[PIPE_BUF];
    size_t size_ = 0;
    bool wanted_;
    bool error_;
};

}  // namespace platform
