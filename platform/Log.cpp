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

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/AtomicValue.h"
#include "platform/Clock.h"
#include "platform/PlatformState.h"
#include "platform/Text.h"

namespace platform {
namespace {

// What a stream lost while nobody read it.
struct StreamLosses {
    // Lines dropped since the stream last took one (the kept one among them).
    AtomicValue<uint32_t> dropped = 0;
    // The last bytes that went end inside a line.
    AtomicValue<bool> cut = false;
    // The last error line dropped, as its text was given (without its line
    // end): most often why the program fails, so it is given to the stream
    // with the count, and at the program's end. Whoever sets `keeping` has
    // it, without waiting: a line that finds it taken is not kept.
    AtomicValue<bool> keeping = false;
    AtomicValue<uint32_t> keptSize = 0;
    char kept[PIPE_BUF] = {};

    bool operator==(const StreamLosses&) const = default;
};

// Read and written on any thread, and by signal handlers.
struct LogState {
    AtomicValue<LogLevel> level = LogLevel::Info;
    StreamLosses output;
    StreamLosses error;
    // When an end request promises the end (EndAtTheLatest); -1 for none.
    AtomicValue<int64_t> endBy = -1;

    bool operator==(const LogState&) const = default;
};

void GiveOwedLinesAtExit()
{
    GiveOwedLines();
}

LogState& State()
{
    static LogState state;
    // A return from main and exit() run the exit handlers: the streams get
    // their last wait there, whatever way the program took to its end.
    [[maybe_unused]] static const bool atExit = std::atexit(GiveOwedLinesAtExit) == 0;
    return state;
}

const char* const kLevelNames[] = {"debug", "info", "warning", "error"};

bool Wanted(LogLevel level)
{
    return level >= State().level && level != LogLevel::Off;
}

// A line's bytes in pieces, put together without a copy. Text is escaped
// as it is written (EscapeControls): whatever it quotes from outside, no
// control byte reaches the stream. Only the bytes the writer adds itself
// (line ends, the line about drops) go as they are.
class Line {
public:
    void Add(std::string_view text) { Push(text, false); }
    void AddOwn(std::string_view bytes) { Push(bytes, true); }
    // The other line's bytes after these (none of it written yet).
    void Append(const Line& other)
    {
        for (int i = 0; i < other.count_; ++i) Push(other.pieces_[i].bytes, other.pieces_[i].own);
    }

    // The next bytes of the line into out, whole characters and escapes
    // only; how many, 0 at its end.
    size_t Next(char* out, size_t room)
    {
        size_t size = 0;
        while (at_ < count_) {
            const Piece& piece = pieces_[at_];
            const std::string_view rest = piece.bytes.substr(offset_);
            size_t read = 0;
            if (piece.own) {
                read = std::min(rest.size(), room - size);
                std::memcpy(out + size, rest.data(), read);
                size += read;
            } else {
                const EscapeStep step = EscapeControlsInto(rest, out + size, room - size);
                read = step.read;
                size += step.written;
            }
            offset_ += read;
            if (offset_ < piece.bytes.size()) break;
            ++at_;
            offset_ = 0;
        }
        return size;
    }

    // The line's bytes as they were given, without its line end, into out;
    // how many. A character cut by the room is left out whole.
    size_t CopyText(char* out, size_t room) const
    {
        size_t size = 0;
        for (int i = 0; i < count_; ++i) {
            std::string_view bytes = pieces_[i].bytes;
            if (i == count_ - 1 && pieces_[i].own && bytes == "\n") break;
            const size_t n = std::min(bytes.size(), room - size);
            std::memcpy(out + size, bytes.data(), n);
            size += n;
            if (n < bytes.size()) {
                // Cut inside a character (the next byte continues one): the
                // bytes that went of it go, its lead among them.
                const auto continues = [&bytes](size_t at) {
                    return (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
                };
                if (continues(n)) {
                    size_t lead = n;
                    while (lead > 0 && n - lead < 3 && continues(lead - 1)) --lead;
                    if (lead > 0 && static_cast<unsigned char>(bytes[lead - 1]) >= 0xC0)
                        size -= n - (lead - 1);
                }
                break;
            }
        }
        return size;
    }

private:
    struct Piece {
        std::string_view bytes;
        bool own = false;
    };
    void Push(std::string_view bytes, bool own)
    {
        if (!bytes.empty() && count_ < kMost) pieces_[count_++] = {bytes, own};
    }

    // The most a line has (WriteCrLfLines: 15), and what its stream owes
    // in front of it (3).
    static constexpr int kMost = 20;
    Piece pieces_[kMost];
    int count_ = 0;
    int at_ = 0;
    size_t offset_ = 0;
};

// How a stream is written without waiting, by what stands behind it.
enum class Way {
    // A regular file or a device other than a terminal: as ever.
    Direct,
    Socket,
    // A pipe: the stream itself, with the call's own flag not to wait.
    NoWaitCall,
    // A terminal, or a pipe the kernel has no such call for: a description
    // of the stream's own, opened anew without blocking.
    OwnDescription,
    // A stream that could be neither: written on its own descriptor, which
    // waits, once poll finds room, a piece at a time that it then takes at
    // once: a pipe up to PIPE_BUF bytes, a terminal far less (TerminalPiece).
    AfterRoom,
    // A pipe that cannot be opened anew as nobody reads it (ENXIO).
    Unread,
};

// What stands behind a stream, as last looked at.
struct StreamLook {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    Way way = Way::Direct;
    // The stream's own description (Way::OwnDescription), kept across lines:
    // opening it anew cost four times the write itself.
    int own = -1;
    // The kernel has no write that does not wait for this pipe (older
    // kernels, some named pipes).
    bool noWaitRefused = false;
};

// The look at each stream, kept for the next line. Whoever writes a line
// takes it for that line alone, without waiting: a line of another thread,
// or of a signal's handler that interrupts a writer, looks at the stream
// anew and keeps what it opens for itself only. Never reset: what it holds
// is checked against the stream with every line.
struct StreamCache {
    std::atomic<bool> taken{false};
    StreamLook look;
};
static_assert(std::atomic<bool>::is_always_lock_free);
constinit StreamCache caches[2];

bool SameStream(const StreamLook& look, const struct stat& st)
{
    return look.known && look.device == st.st_dev && look.inode == st.st_ino &&
           look.type == (st.st_mode & S_IFMT);
}

// The descriptor a line is written on and the way, for one line.
class Target {
public:
    explicit Target(int stream) : stream_(stream)
    {
        StreamCache& cache = caches[stream == STDOUT_FILENO ? 0 : 1];
        if (!cache.taken.exchange(true, std::memory_order_acquire)) cache_ = &cache;
        look_ = cache_ ? &cache_->look : &ownLook_;
        // A pipe or socket is written on the stream itself, by a call that
        // fails where the stream is no longer one: no look is needed first.
        if (look_->known && (look_->way == Way::NoWaitCall || look_->way == Way::Socket)) return;
        LookAgain();
    }
    ~Target()
    {
        if (!cache_) {
            if (ownLook_.own >= 0) close(ownLook_.own);
        } else {
            cache_->taken.store(false, std::memory_order_release);
        }
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    Way way() const { return look_->way; }
    // A terminal: among the streams that are not opened anew, the only
    // devices that are not written as ever.
    bool terminal() const { return look_->type == S_IFCHR; }
    int fd() const { return look_->way == Way::OwnDescription ? look_->own : stream_; }

    // Looks at what stands behind the stream, once per line: true when it
    // is not what the line was being written to (the descriptor was
    // replaced), so that the line is tried again the new way.
    bool LookAgain()
    {
        if (looked_) return false;
        looked_ = true;
        struct stat st {};
        if (fstat(stream_, &st) != 0) {
            Forget();
            look_->known = true;
            look_->way = Way::Direct;
            return true;
        }
        if (SameStream(*look_, st)) {
            // A reader may have come to the pipe nobody read.
            if (look_->way == Way::Unread) {
                OpenOwn();
                return look_->way != Way::Unread;
            }
            // The description kept must still be the stream's: a descriptor
            // closed by someone else and its number taken by another file
            // would put lines into that file.
            struct stat own {};
            if (look_->way != Way::OwnDescription ||
                (fstat(look_->own, &own) == 0 && SameStream(*look_, own)))
                return false;
            // Not ours to close any more.
            look_->own = -1;
        }
        Forget();
        look_->known = true;
        look_->device = st.st_dev;
        look_->inode = st.st_ino;
        look_->type = st.st_mode & S_IFMT;
        if (S_ISSOCK(st.st_mode))
            look_->way = Way::Socket;
        else if (S_ISFIFO(st.st_mode))
            look_->way = Way::NoWaitCall;
        else if (S_ISCHR(st.st_mode) && isatty(stream_))
            OpenOwn();
        else
            look_->way = Way::Direct;
        return true;
    }

    // The call not to wait failed as unknown for the stream: a description
    // of its own takes its place.
    void RefuseNoWait()
    {
        look_->noWaitRefused = true;
        OpenOwn();
    }

private:
    void Forget()
    {
        if (look_->own >= 0) close(look_->own);
        *look_ = StreamLook{};
    }

    // A pipe or a terminal is opened anew, without blocking, as a
    // description of its own: the flags of the stream's description are
    // shared with the rest of the program and with other processes, and a
    // terminal on hold takes only part of a line.
    void OpenOwn()
    {
        const int opened = open(stream_ == STDOUT_FILENO ? "/proc/self/fd/1" : "/proc/self/fd/2",
                                O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (opened >= 0) {
            look_->own = opened;
            look_->way = Way::OwnDescription;
            return;
        }
        // Nobody reads a pipe that cannot be opened so: ENXIO. A stream of
        // another user (su, sudo -u), one without /proc or a program out of
        // descriptors is still written, on the stream itself.
        if (errno == ENXIO && look_->type == S_IFIFO)
            look_->way = Way::Unread;
        else
            look_->way = look_->noWaitRefused ? Way::AfterRoom : Way::NoWaitCall;
    }

    int stream_;
    StreamCache* cache_ = nullptr;
    StreamLook* look_;
    // The look of a line that could not take the cache.
    StreamLook ownLook_;
    bool looked_ = false;
};

// A write to a pipe or socket whose reader is gone raises SIGPIPE, which
// ends the program by default. Holding it back around each write cost two
// calls into the kernel per line, more than the write itself; so the writer
// handles SIGPIPE instead, where nobody else does: one of its own writes is
// let go (the write fails with EPIPE), and anyone else's ends the program as
// by default. A program that ignores SIGPIPE needs neither; one that handles
// it itself keeps its handler, and the writer holds the signal back there.
enum class SigpipeGuard { Unknown, Handled, Ignored, HeldBack };
std::atomic<SigpipeGuard> sigpipeGuard{SigpipeGuard::Unknown};
static_assert(std::atomic<SigpipeGuard>::is_always_lock_free);

// How many of the writer's writes this thread is inside (a signal's handler
// may write a line while it interrupts another).
thread_local int writingHere = 0;

extern "C" void OnSigpipe(int)
{
    if (writingHere > 0) return;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGPIPE, &byDefault, nullptr);
    raise(SIGPIPE);
}

SigpipeGuard Guard()
{
    SigpipeGuard guard = sigpipeGuard.load(std::memory_order_acquire);
    if (guard != SigpipeGuard::Unknown) return guard;
    struct sigaction old {};
    sigaction(SIGPIPE, nullptr, &old);
    const bool plain = !(old.sa_flags & SA_SIGINFO);
    if (plain && old.sa_handler == SIG_IGN) {
        guard = SigpipeGuard::Ignored;
    } else if (plain && old.sa_handler == SIG_DFL) {
        struct sigaction handled {};
        handled.sa_handler = OnSigpipe;
        sigemptyset(&handled.sa_mask);
        handled.sa_flags = SA_RESTART;
        // Another thread may do the same at once: the handler is the same.
        sigaction(SIGPIPE, &handled, &old);
        const bool replaced = !(old.sa_flags & SA_SIGINFO) &&
                              (old.sa_handler == SIG_DFL || old.sa_handler == OnSigpipe);
        guard = replaced ? SigpipeGuard::Handled : SigpipeGuard::HeldBack;
        if (!replaced) sigaction(SIGPIPE, &old, nullptr);
    } else {
        guard = SigpipeGuard::HeldBack;
    }
    sigpipeGuard.store(guard, std::memory_order_release);
    return guard;
}

ssize_t WriteOnce(int fd, const char* bytes, size_t size, Way way)
{
    // A pipe is written with a flag of this call alone, never with one of
    // its description, which is shared.
    if (way != Way::NoWaitCall) return write(fd, bytes, size);
    const iovec all{const_cast<char*>(bytes), size};
    return pwritev2(fd, &all, 1, -1, RWF_NOWAIT);
}

// A write that a reader gone does not turn into the end of the program.
// Where the thread holds SIGPIPE back (SDL's threads do), the one the write
// raised waits, and is taken again.
ssize_t WriteWithoutSigpipe(int fd, const char* bytes, size_t size, Way way)
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec none{};
    if (Guard() != SigpipeGuard::HeldBack) {
        ++writingHere;
        const ssize_t n = WriteOnce(fd, bytes, size, way);
        const int error = errno;
        --writingHere;
        if (n < 0 && error == EPIPE) {
            sigset_t held;
            pthread_sigmask(SIG_BLOCK, nullptr, &held);
            if (sigismember(&held, SIGPIPE) == 1) sigtimedwait(&pipe, nullptr, &none);
        }
        errno = error;
        return n;
    }
    // Held back around the write and taken again, unless one was waiting
    // already (that one stays for whoever it was meant for). A SIGPIPE
    // cannot wait while the thread takes it: only where the caller held it
    // back already is there one to look for.
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const bool heldBefore = sigismember(&old, SIGPIPE) == 1;
    bool waitingBefore = false;
    if (heldBefore) {
        sigset_t waiting;
        sigpending(&waiting);
        waitingBefore = sigismember(&waiting, SIGPIPE) == 1;
    }
    const ssize_t n = WriteOnce(fd, bytes, size, way);
    const int error = errno;
    if (n < 0 && error == EPIPE && !waitingBefore) sigtimedwait(&pipe, nullptr, &none);
    if (!heldBefore) pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

// One try at the bytes, without waiting where the stream could make it wait.
ssize_t TryOnce(Way way, int fd, const char* bytes, size_t size)
{
    switch (way) {
        case Way::Direct:
            return write(fd, bytes, size);
        case Way::Socket:
            return send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        case Way::Unread:
            errno = ENXIO;
            return -1;
        case Way::AfterRoom:
        case Way::OwnDescription:
        case Way::NoWaitCall:
            break;
    }
    return WriteWithoutSigpipe(fd, bytes, size, way);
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

// The first bytes that a terminal written on a descriptor that waits takes
// without waiting, once poll finds room: poll reports room from the last
// 256 bytes of its buffer on, and a line feed, which the terminal may turn
// into CR LF, needs room of its own. More would wait for its reader, for
// as long as the terminal is on hold or its window hangs.
size_t TerminalPiece(const char* bytes, size_t size)
{
    constexpr size_t kRoomReported = 256;
    if (bytes[0] == '\n') return 1;
    const size_t most = std::min(size, kRoomReported);
    const void* feed = std::memchr(bytes, '\n', most);
    return feed ? static_cast<size_t>(static_cast<const char*>(feed) - bytes) : most;
}

// Writes what the stream takes of the bytes by the deadline; how many went.
// A pipe takes a write of at most PIPE_BUF bytes whole or not at all, so
// such a piece is never cut there.
size_t WriteBy(Target& target, const char* bytes, size_t size, int64_t deadline)
{
    size_t went = 0;
    while (went < size) {
        const Way way = target.way();
        size_t piece = size - went;
        if (way == Way::AfterRoom) {
            if (!RoomBy(target.fd(), deadline)) break;
            if (target.terminal()) piece = TerminalPiece(bytes + went, piece);
        }
        const ssize_t n = TryOnce(way, target.fd(), bytes + went, piece);
        if (n > 0) {
            went += static_cast<size_t>(n);
            continue;
        }
        const int error = n < 0 ? errno : 0;
        if (n < 0 && error == EINTR) continue;
        // A call that does not fit what stands there: the descriptor may
        // have been replaced since the last line, else the way is wrong.
        if (n < 0 && error != EAGAIN && error != EWOULDBLOCK && error != EPIPE &&
            target.LookAgain())
            continue;
        // A terminal, a named pipe, and on older kernels any pipe, know no
        // write that does not wait.
        if (n < 0 && (error == EOPNOTSUPP || error == EINVAL || error == ENOSYS) &&
            way == Way::NoWaitCall) {
            target.RefuseNoWait();
            continue;
        }
        if (n == 0 || way == Way::Direct || (error != EAGAIN && error != EWOULDBLOCK)) break;
        // What looks full may be a file that took the place of the pipe.
        if (way == Way::NoWaitCall && target.LookAgain()) continue;
        if (deadline - MonotonicMillis() <= 0 || !RoomBy(target.fd(), deadline)) break;
    }
    return went;
}

// How much of a line went.
struct Sent {
    size_t bytes = 0;
    bool whole = false;
};

// Writes what the stream takes of the line by the deadline, escaped, in
// pieces of at most PIPE_BUF bytes: a line that is no longer escaped goes
// in one call, as ever. The line is read to where it stopped (its text and
// CopyText stay as they were), not copied first.
Sent WriteBy(int stream, Line& line, int64_t deadline)
{
    Target target(stream);
    char piece[PIPE_BUF];
    Sent sent;
    for (;;) {
        const size_t size = line.Next(piece, sizeof piece);
        if (size == 0) {
            sent.whole = true;
            return sent;
        }
        const size_t went = WriteBy(target, piece, size, deadline);
        sent.bytes += went;
        if (went < size) return sent;
    }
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

StreamLosses& LossesOf(Stream which)
{
    return which == Stream::Output ? State().output : State().error;
}

int Descriptor(Stream which)
{
    return which == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

// Whether the stream owes its reader something; it is stuck until it takes it.
bool Owes(const StreamLosses& losses)
{
    return losses.dropped > 0 || losses.cut || losses.keptSize > 0;
}

// The kept error line of a stream, while this holds it.
class KeptLine {
public:
    explicit KeptLine(StreamLosses& losses) : losses_(losses), held_(!losses.keeping.exchange(true))
    {
    }
    ~KeptLine()
    {
        if (held_) losses_.keeping = false;
    }
    KeptLine(const KeptLine&) = delete;
    KeptLine& operator=(const KeptLine&) = delete;

    std::string_view Text() const
    {
        return held_ ? std::string_view(losses_.kept, losses_.keptSize) : std::string_view();
    }
    void Keep(const Line& line)
    {
        if (held_) losses_.keptSize = static_cast<uint32_t>(line.CopyText(losses_.kept, PIPE_BUF));
    }
    void Forget()
    {
        if (held_) losses_.keptSize = 0;
    }

private:
    StreamLosses& losses_;
    bool held_;
};

// The line did not go whole: counted among the dropped, the end of what went
// of it owed, and the line kept when it is an error line none of which went.
void Drop(Stream which, const Line& line, bool error, bool cutShort)
{
    StreamLosses& losses = LossesOf(which);
    if (cutShort) {
        losses.cut = true;
    } else if (error) {
        KeptLine kept(losses);
        kept.Keep(line);
    }
    ++losses.dropped;
}

// How many bytes the text takes once escaped.
size_t EscapedSize(std::string_view text)
{
    char scratch[256];
    size_t size = 0;
    while (!text.empty()) {
        const EscapeStep step = EscapeControlsInto(text, scratch, sizeof scratch);
        size += step.written;
        text.remove_prefix(step.read);
    }
    return size;
}

enum class Owed { Nothing, Given, StillStuck };

// Gives the stream, by the deadline, what it owes its reader (the end of a
// line cut short, the line that names how many were dropped, the last error
// line among them), and the line after it when there is one, all in the
// same calls: into a pipe a line of up to PIPE_BUF bytes goes whole with
// what stands in front of it, or nothing does, so a stream nobody reads
// gets no count line without a line of the program's own. Whatever did not
// go is owed again, the line among the dropped.
Owed GiveOwed(Stream which, const Line* line, bool error, int64_t deadline)
{
    StreamLosses& losses = LossesOf(which);
    const bool cut = losses.cut.exchange(false);
    const uint32_t dropped = losses.dropped.exchange(0);
    KeptLine kept(losses);
    const bool keptOne = !kept.Text().empty();
    // The kept line is one of the dropped, and is given.
    const uint32_t named = keptOne && dropped > 0 ? dropped - 1 : dropped;
    char owed[160];
    size_t size = 0;
    if (cut) owed[size++] = '\n';
    const size_t lineEnded = size;
    if (named > 0 && Wanted(LogLevel::Warning))
        size += DroppedLine(owed + size, sizeof owed - size, named,
                            which == Stream::Output ? "standard output" : "standard error");
    if (size == 0 && !keptOne && !line) return Owed::Nothing;
    Line all;
    all.AddOwn({owed, size});
    if (keptOne) {
        all.Add(kept.Text());
        all.AddOwn("\n");
    }
    // Where each part ends in what is written.
    const size_t countEnd = size;
    const size_t keptEnd = keptOne ? countEnd + EscapedSize(kept.Text()) + 1 : countEnd;
    if (line) all.Append(*line);
    const Sent sent = WriteBy(Descriptor(which), all, deadline);
    const size_t went = sent.bytes;
    if (sent.whole) {
        kept.Forget();
        return Owed::Given;
    }
    uint32_t owedAgain = 0;
    if (went < countEnd) owedAgain += named;
    if (keptOne && went < keptEnd) {
        ++owedAgain;
        // Part of it went: it is lost with the rest.
        if (went > countEnd) kept.Forget();
    } else if (keptOne) {
        kept.Forget();
    }
    if (line) {
        ++owedAgain;
        if (error && went <= keptEnd) kept.Keep(*line);
    }
    losses.dropped += owedAgain;
    // What went ends inside a line unless it stopped where one ended.
    const bool atLineEnd =
        went == 0 ? !cut : went == lineEnded || went == countEnd || went == keptEnd;
    if (!atLineEnd) losses.cut = true;
    return Owed::StillStuck;
}

// The one writer: the line goes to the stream, after what the stream still
// owes its reader (the end of a line cut short, the number dropped, the last
// error line dropped). error: the line says why something failed.
void Put(Stream which, Line& line, bool error, int64_t deadline)
{
    // A stream that owes its reader has dropped a line since it last took
    // one whole: it waits for none until it takes one again, so a stream
    // nobody reads costs one wait, however long the lines.
    if (Owes(LossesOf(which))) {
        GiveOwed(which, &line, error, MonotonicMillis());
        return;
    }
    const Sent sent = WriteBy(Descriptor(which), line, deadline);
    if (!sent.whole) Drop(which, line, error, sent.bytes > 0);
}

void Put(Stream which, Line& line, bool error)
{
    Put(which, line, error, MonotonicMillis() + kLineWaitMillis);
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
    Line line;
    line.AddOwn(kLevelNames[static_cast<int>(level)]);
    line.AddOwn(": ");
    line.Add(message);
    line.AddOwn("\n");
    Put(Stream::Error, line, level == LogLevel::Error);
}

void WriteLine(Stream stream, std::string_view text, LineKind kind)
{
    Line line;
    line.Add(text);
    line.AddOwn("\n");
    Put(stream, line, kind == LineKind::Error);
}

void WriteMessageLines(Stream stream, std::string_view text, LineKind kind)
{
    bool first = true;
    for (;;) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        WriteLine(stream, line, first && !line.empty() ? kind : LineKind::Plain);
        if (!line.empty()) first = false;
        // A line feed at the end ends the last line; it starts no empty one.
        if (end == std::string_view::npos || end + 1 == text.size()) return;
        text.remove_prefix(end + 1);
    }
}

void WriteCrLfLines(Stream stream, std::initializer_list<std::string_view> lines)
{
    Line line;
    for (std::string_view text : lines) {
        line.Add(text);
        line.AddOwn("\r\n");
    }
    line.AddOwn("\n");
    Put(stream, line, false);
}

void GiveOwedLines(int64_t until)
{
    int64_t deadline = MonotonicMillis() + kEndWaitMillis;
    if (until >= 0) deadline = std::min(deadline, until);
    if (const int64_t endBy = State().endBy; endBy >= 0) deadline = std::min(deadline, endBy);
    const Stream streams[2] = {Stream::Error, Stream::Output};
    bool owing[2] = {Owes(LossesOf(streams[0])), Owes(LossesOf(streams[1]))};
    // Times a stream said it had room and then took nothing: a file that
    // fails its writes (a full disk) is given up.
    int refusals[2] = {0, 0};
    for (;;) {
        for (int i = 0; i < 2; ++i)
            if (owing[i])
                owing[i] =
                    GiveOwed(streams[i], nullptr, false, MonotonicMillis()) == Owed::StillStuck;
        const int64_t left = deadline - MonotonicMillis();
        if ((!owing[0] && !owing[1]) || left <= 0) return;
        // Both streams wait together: one whose reader comes late is not
        // left without a wait by one nobody reads.
        pollfd room[2];
        int index[2];
        nfds_t count = 0;
        for (int i = 0; i < 2; ++i) {
            if (!owing[i]) continue;
            index[count] = i;
            room[count++] = {Descriptor(streams[i]), POLLOUT, 0};
        }
        if (poll(room, count, static_cast<int>(left)) < 0 && errno != EINTR) return;
        for (nfds_t k = 0; k < count; ++k) {
            const int i = index[k];
            // Its reader is gone, or there is no stream at all.
            if (room[k].revents & (POLLERR | POLLHUP | POLLNVAL)) owing[i] = false;
            if ((room[k].revents & POLLOUT) && ++refusals[i] > 3) owing[i] = false;
        }
    }
}

void EndAtTheLatest(int64_t time)
{
    State().endBy = time;
}

LogLineWithoutWaiting::LogLineWithoutWaiting(LogLevel level)
    : wanted_(Wanted(level)), error_(level == LogLevel::Error)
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
    WriteBy(MonotonicMillis() + kLineWaitMillis);
}

void LogLineWithoutWaiting::WriteBy(int64_t until)
{
    if (!wanted_) return;
    wanted_ = false;
    Line line;
    line.Add({text_, size_});
    line.AddOwn("\n");
    Put(Stream::Error, line, error_, std::min(until, MonotonicMillis() + kLineWaitMillis));
}

namespace detail {

StatePiece LogStatePiece()
{
    return WholeState("log", State);
}

}  // namespace detail

}  // namespace platform
