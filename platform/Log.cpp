#include "platform/Log.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/AtomicValue.h"
#include "platform/Clock.h"
#include "platform/PlatformState.h"

namespace platform {
namespace {

// What a stream lost while nobody read it.
struct StreamLosses {
    // Lines dropped since the stream last took one.
    AtomicValue<uint32_t> dropped = 0;
    // The last bytes that went end inside a line.
    AtomicValue<bool> cut = false;

    bool operator==(const StreamLosses&) const = default;
};

// Read and written on any thread, and by signal handlers.
struct LogState {
    AtomicValue<LogLevel> level = LogLevel::Info;
    StreamLosses output;
    StreamLosses error;

    bool operator==(const LogState&) const = default;
};

LogState& State()
{
    static LogState state;
    return state;
}

const char* const kLevelNames[] = {"debug", "info", "warning", "error"};

bool Wanted(LogLevel level)
{
    return level >= State().level && level != LogLevel::Off;
}

// The bytes of a line in up to four pieces, so that the line is put
// together without a copy and still goes in one call.
class Pieces {
public:
    void Add(const char* bytes, size_t size)
    {
        if (size > 0 && count_ < kMost) parts_[count_++] = {const_cast<char*>(bytes), size};
    }
    size_t Size() const
    {
        size_t size = 0;
        for (int i = first_; i < count_; ++i) size += parts_[i].iov_len;
        return size;
    }
    // Forgets the first n bytes, which went.
    void Skip(size_t n)
    {
        while (n > 0 && first_ < count_) {
            iovec& part = parts_[first_];
            const size_t taken = n < part.iov_len ? n : part.iov_len;
            part.iov_base = static_cast<char*>(part.iov_base) + taken;
            part.iov_len -= taken;
            n -= taken;
            if (part.iov_len == 0) ++first_;
        }
    }
    // The first bytes, at most most of them.
    Pieces First(size_t most) const
    {
        Pieces first;
        for (int i = first_; i < count_ && most > 0; ++i) {
            const size_t size = parts_[i].iov_len < most ? parts_[i].iov_len : most;
            first.Add(static_cast<const char*>(parts_[i].iov_base), size);
            most -= size;
        }
        return first;
    }
    const iovec* parts() const { return parts_ + first_; }
    int count() const { return count_ - first_; }

private:
    static constexpr int kMost = 4;
    iovec parts_[kMost] = {};
    int count_ = 0;
    int first_ = 0;
};

// How a stream is written without waiting, by what stands behind it.
enum class Way {
    // A regular file or a device other than a terminal: as ever.
    Direct,
    Socket,
    // A pipe or terminal opened anew without blocking, as a description of
    // this write alone.
    OwnDescription,
    // A pipe or terminal that could not be opened so: the call's own flag
    // not to wait, where the kernel has it for the stream.
    NoWaitCall,
    // Where it has not: the stream is written once poll finds room, a piece
    // of at most PIPE_BUF bytes at a time. A pipe then takes the piece at
    // once; a terminal not on hold takes a short line at once, and only a
    // long one could still wait for its reader.
    AfterRoom,
};

// A write that a reader gone does not turn into the end of the program: the
// SIGPIPE it raises is held back and taken again, unless one was waiting
// already (that one stays for whoever it was meant for).
ssize_t WriteWithoutSigpipe(int fd, const Pieces& bytes, Way way)
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t waiting;
    sigpending(&waiting);
    const bool waitingBefore = sigismember(&waiting, SIGPIPE) == 1;
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    // A description that could not be opened anew is written with a flag of
    // this call alone, or after poll, never with one of the description,
    // which is shared.
    const ssize_t n = way == Way::NoWaitCall
                          ? pwritev2(fd, bytes.parts(), bytes.count(), -1, RWF_NOWAIT)
                          : writev(fd, bytes.parts(), bytes.count());
    const int error = errno;
    if (n < 0 && error == EPIPE && !waitingBefore) {
        const timespec none{};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

// One try at the bytes, without waiting where the stream could make it wait.
ssize_t TryOnce(Way way, int fd, const Pieces& bytes)
{
    switch (way) {
        case Way::Direct:
            return writev(fd, bytes.parts(), bytes.count());
        case Way::Socket: {
            msghdr message{};
            message.msg_iov = const_cast<iovec*>(bytes.parts());
            message.msg_iovlen = static_cast<size_t>(bytes.count());
            return sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        case Way::AfterRoom:
            return WriteWithoutSigpipe(fd, bytes.First(PIPE_BUF), way);
        case Way::OwnDescription:
        case Way::NoWaitCall:
            break;
    }
    return WriteWithoutSigpipe(fd, bytes, way);
}

// Whether the stream has room for bytes by the deadline (or at once, when
// it is past).
bool RoomBy(int fd, int64_t deadline)
{
    for (;;) {
        const int64_t left = deadline - MonotonicMillis();
        pollfd room{fd, POLLOUT, 0};
        const int ready = poll(&room, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR) continue;
        return ready == 1 && (room.revents & POLLOUT);
    }
}

// Writes what the stream takes of the bytes by the deadline; how many went.
// A pipe takes a write of at most PIPE_BUF bytes whole or not at all, so
// such a line is never cut there.
size_t WriteBy(int stream, const Pieces& line, int64_t deadline)
{
    Pieces bytes = line;
    struct stat st {};
    const bool known = fstat(stream, &st) == 0;
    Way way = Way::Direct;
    if (known && S_ISSOCK(st.st_mode))
        way = Way::Socket;
    else if (known && (S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(stream))))
        way = Way::OwnDescription;
    int fd = stream;
    if (way == Way::OwnDescription) {
        // A pipe or a terminal is opened anew, without blocking, as a
        // description of its own: the flags of the stream's description are
        // shared with the rest of the program and with other processes, and
        // a terminal on hold takes only part of a line.
        const int opened = open(stream == STDOUT_FILENO ? "/proc/self/fd/1" : "/proc/self/fd/2",
                                O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // Nobody reads a pipe that cannot be opened so: ENXIO.
        if (opened < 0 && errno == ENXIO && S_ISFIFO(st.st_mode)) return 0;
        // A stream of another user (su, sudo -u), one without /proc or a
        // program out of descriptors is still written, on the stream itself.
        if (opened >= 0)
            fd = opened;
        else
            way = Way::NoWaitCall;
    }
    size_t went = 0;
    while (bytes.count() > 0) {
        if (way == Way::AfterRoom && !RoomBy(fd, deadline)) break;
        const ssize_t n = TryOnce(way, fd, bytes);
        if (n > 0) {
            went += static_cast<size_t>(n);
            bytes.Skip(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A terminal, a named pipe, and on older kernels any pipe, know no
        // write that does not wait.
        if (n < 0 && errno == EOPNOTSUPP && way == Way::NoWaitCall) {
            way = Way::AfterRoom;
            continue;
        }
        if (n == 0 || way == Way::Direct || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
        if (deadline - MonotonicMillis() <= 0 || !RoomBy(fd, deadline)) break;
    }
    if (fd != stream) close(fd);
    return went;
}

// "warning: 12 lines to standard error were dropped: nobody read them" and
// its end, into the buffer; its length.
size_t DroppedLine(char* out, size_t room, uint32_t dropped, const char* stream)
{
    char digits[12] = {};
    std::to_chars(digits, digits + sizeof digits - 1, dropped);
    const bool one = dropped == 1;
    size_t size = 0;
    auto put = [&](const char* text) {
        for (; *text && size < room; ++text) out[size++] = *text;
    };
    put(kLevelNames[static_cast<int>(LogLevel::Warning)]);
    put(": ");
    put(digits);
    put(one ? " line to " : " lines to ");
    put(stream);
    put(one ? " was dropped: nobody read it\n" : " were dropped: nobody read them\n");
    return size;
}

// The one writer: the line goes to the stream, after what the stream still
// owes its reader (the end of a line cut short, the number dropped).
void Put(Stream which, const Pieces& line)
{
    StreamLosses& losses = which == Stream::Output ? State().output : State().error;
    const int stream = which == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
    // A stuck stream gets no wait: only what it takes at once.
    const bool stuck = losses.dropped > 0 || losses.cut;
    int64_t deadline = MonotonicMillis() + (stuck ? 0 : kLineWaitMillis);
    uint32_t named = 0;
    if (stuck) {
        const bool cut = losses.cut.exchange(false);
        named = losses.dropped.exchange(0);
        char owed[160];
        size_t size = 0;
        if (cut) owed[size++] = '\n';
        if (named > 0 && Wanted(LogLevel::Warning))
            size += DroppedLine(owed + size, sizeof owed - size, named,
                                which == Stream::Output ? "standard output" : "standard error");
        if (size > 0) {
            Pieces bytes;
            bytes.Add(owed, size);
            const size_t went = WriteBy(stream, bytes, deadline);
            if (went < size) {
                // Still stuck: this line is dropped too, and what went of
                // these bytes is a line cut short.
                losses.dropped += named + 1;
                if (cut || went > 0) losses.cut = true;
                return;
            }
            // The stream takes lines again: this one gets the whole wait.
            named = 0;
            deadline = MonotonicMillis() + kLineWaitMillis;
        }
    }
    const size_t size = line.Size();
    const size_t went = WriteBy(stream, line, deadline);
    if (went < size) {
        losses.dropped += named + 1;
        if (went > 0) losses.cut = true;
    }
}

}  // namespace

void SetLogLevel(LogLevel level)
{
    State().level = level;
}
LogLevel GetLogLevel()
{
    return State().level;
}

void Log(LogLevel level, std::string_view message)
{
    if (!Wanted(level)) return;
    Pieces line;
    line.Add(kLevelNames[static_cast<int>(level)],
             std::strlen(kLevelNames[static_cast<int>(level)]));
    line.Add(": ", 2);
    line.Add(message.data(), message.size());
    line.Add("\n", 1);
    Put(Stream::Error, line);
}

void WriteLine(Stream stream, std::string_view text)
{
    Pieces line;
    line.Add(text.data(), text.size());
    line.Add("\n", 1);
    Put(stream, line);
}

LogLineWithoutWaiting::LogLineWithoutWaiting(LogLevel level) : wanted_(Wanted(level))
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
    Pieces line;
    line.Add(text_, size_);
    Put(Stream::Error, line);
}

namespace detail {

StatePiece LogStatePiece()
{
    return WholeState("log", State);
}

}  // namespace detail

}  // namespace platform
