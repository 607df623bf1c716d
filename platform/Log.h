#pragma once

#include <limits.h>

#include <cstddef>
#include <string_view>

// The one logging facility. Messages go to standard error, so standard output
// carries only what the programs are meant to print.
namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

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

// One message for code that must never wait on standard error: threads
// other than the main one, and what ends the program. The main thread may
// hold the stream's lock while it waits on a pipe nobody reads, so this
// takes no lock and allocates nothing: the line is put together in a buffer
// of at most PIPE_BUF bytes (longer text is cut) and written in one piece,
// only when standard error can take it within a short while; otherwise it
// is dropped, never waited for.
class LogLineWithoutWaiting {
public:
    explicit LogLineWithoutWaiting(LogLevel level);
    LogLineWithoutWaiting(const LogLineWithoutWaiting&) = delete;
    LogLineWithoutWaiting& operator=(const LogLineWithoutWaiting&) = delete;

    LogLineWithoutWaiting& operator<<(const char* text);
    // Tries to write the line; once.
    void Write();

private:
    char text_[PIPE_BUF];
    size_t size_ = 0;
    bool wanted_;
};

}  // namespace platform
