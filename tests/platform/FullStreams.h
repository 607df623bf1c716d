#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

// Streams nobody reads, for the tests of what writes to them.

// A pipe for a stream of a program under test: the test keeps the reading
// end, closed with the object; the writing end goes to the program, and the
// test lets go of it once the program has it.
class TestPipe {
public:
    TestPipe()
    {
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~TestPipe()
    {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    TestPipe(const TestPipe&) = delete;
    TestPipe& operator=(const TestPipe&) = delete;

    bool ok() const { return fds_[0] >= 0; }
    int reading() const { return fds_[0]; }
    int writing() const { return fds_[1]; }
    void CloseWriting()
    {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

// Makes the descriptor the writing end of a new pipe in this process; the
// reading end, or -1.
inline int PipeAs(int fd)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    if (dup2(fds[1], fd) < 0) return -1;
    close(fds[1]);
    return fds[0];
}

// Fills the pipe or socket through the descriptor until it takes no more.
// The descriptor's description is made non-blocking for that alone: only a
// caller that shares it with nobody else may use this.
inline void FillStream(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    fcntl(fd, F_SETFL, flags);
}

// Fills the pipe whose reading end this is, through a writing description of
// its own: the writer's (another process's) stays as it is. False when the
// pipe cannot be opened so.
inline bool FillPipeFromItsReadingEnd(int reading)
{
    const std::string path = "/proc/self/fd/" + std::to_string(reading);
    const int filler = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (filler < 0) return false;
    FillStream(filler);
    close(filler);
    return true;
}

// Everything the reading end of a pipe or socket holds now, without waiting.
inline std::string DrainStream(int fd)
{
    std::string bytes;
    int available = 0;
    while (ioctl(fd, FIONREAD, &available) == 0 && available > 0) {
        std::string chunk(static_cast<size_t>(available), '\0');
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n <= 0) break;
        bytes.append(chunk.data(), static_cast<size_t>(n));
    }
    return bytes;
}

// True once the pipe whose reading end this is takes no more: not even a
// byte of the test's own, written without waiting, fits.
inline bool PipeFull(int reading)
{
    const std::string path = "/proc/self/fd/" + std::to_string(reading);
    const int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const bool full = probe >= 0 && write(probe, "x", 1) < 0 && errno == EAGAIN;
    if (probe >= 0) close(probe);
    return full;
}
