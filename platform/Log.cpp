#include "platform/Log.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/AtomicValue.h"
#include "platform/PlatformState.h"

namespace platform {
namespace {

// How long a line written without waiting may wait for room all the same.
constexpr int kRoomMillis = 100;

struct LogSettings {
    // Read by the lines written without waiting, on any thread.
    AtomicValue<LogLevel> level = LogLevel::Info;

    bool operator==(const LogSettings&) const = default;
};

LogSettings& Settings()
{
    static LogSettings settings;
    return settings;
}

const char* const kLevelNames[] = {"debug", "info", "warning", "error"};

// A write that a reader gone does not turn into the end of the program: the
// SIGPIPE it raises is held back and taken again, unless one was waiting
// already (that one stays for whoever it was meant for).
void WriteWithoutSigpipe(int fd, const char* bytes, size_t size)
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t waiting;
    sigpending(&waiting);
    const bool waitingBefore = sigismember(&waiting, SIGPIPE) == 1;
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    if (write(fd, bytes, size) < 0 && errno == EPIPE && !waitingBefore) {
        const timespec none{};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void SetLogLevel(LogLevel level)
{
    Settings().level = level;
}
LogLevel GetLogLevel()
{
    return Settings().level;
}

void Log(LogLevel level, std::string_view message)
{
    if (level < Settings().level || level == LogLevel::Off) return;
    std::cerr << kLevelNames[static_cast<int>(level)] << ": " << message << '\n';
}

LogLineWithoutWaiting::LogLineWithoutWaiting(LogLevel level)
    : wanted_(level >= Settings().level && level != LogLevel::Off)
{
    if (wanted_) *this << kLevelNames[static_cast<int>(level)] << ": ";
}

LogLineWithoutWaiting& LogLineWithoutWaiting::operator<<(const char* text)
{
    // One byte stays free for the line's end.
    for (; text && *text && size_ < sizeof text_ - 1; ++text) text_[size_++] = *text;
    return *this;
}

void LogLineWithoutWaiting::Write()
{
    if (!wanted_) return;
    wanted_ = false;
    text_[size_++] = '\n';
    pollfd room{STDERR_FILENO, POLLOUT, 0};
    if (poll(&room, 1, kRoomMillis) != 1 || (room.revents & (POLLERR | POLLHUP | POLLNVAL)) ||
        !(room.revents & POLLOUT))
        return;
    struct stat st {};
    const bool known = fstat(STDERR_FILENO, &st) == 0;
    if (known && S_ISSOCK(st.st_mode)) {
        [[maybe_unused]] ssize_t sent =
            send(STDERR_FILENO, text_, size_, MSG_DONTWAIT | MSG_NOSIGNAL);
        return;
    }
    // A pipe or a terminal is opened anew, without blocking, as a
    // description of its own: another writer may fill it between the poll
    // and the write (a terminal on hold takes only part of a line), and the
    // flags of standard error's description are shared with the main thread
    // and with other processes.
    const bool terminal = known && S_ISCHR(st.st_mode) && isatty(STDERR_FILENO);
    if (known && (S_ISFIFO(st.st_mode) || terminal)) {
        const int fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            WriteWithoutSigpipe(fd, text_, size_);
            close(fd);
        }
        // When it cannot be opened so (nobody reads the pipe any more, or it
        // belongs to another user), it is not written to in a way that could
        // wait.
        return;
    }
    WriteWithoutSigpipe(STDERR_FILENO, text_, size_);
}

namespace detail {

StatePiece LogStatePiece()
{
    return WholeState("log level", Settings);
}

}  // namespace detail

}  // namespace platform
