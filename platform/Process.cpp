#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/Error.h"
#include "platform/Log.h"

namespace platform {

namespace {

const char* const kStandardStreams[] = {"standard input", "standard output", "standard error"};

// Puts on the standard descriptor fd one that reads and writes nothing
// (EBADF), as the closed one did, and raises no signal: a path-only
// descriptor of the root folder, which every process can open. 0, or the
// error.
int HoldNumber(int fd)
{
    const int held = open("/", O_PATH);
    if (held < 0) return errno;
    if (held == fd) return 0;
    const int error = dup2(held, fd) == fd ? 0 : errno;
    close(held);
    return error;
}

}  // namespace

void PrepareProcess()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The descriptors below are open by now, so the lowest free number
        // is this one; dup2 only where something else took it meanwhile.
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        const char* failed = "opened";
        int error = null < 0 ? errno : 0;
        if (null >= 0 && null != fd) {
            failed = "put";
            if (dup2(null, fd) != fd) error = errno;
            close(null);
        }
        if (error == 0) continue;
        // Still, no file the program opens later may take the number: the
        // stream's lines would go into it.
        const int held = HoldNumber(fd);
        std::string line = std::string(kStandardStreams[fd]) +
                           " was closed, and /dev/null cannot be " + failed +
                           " in its place: " + std::strerror(error);
        if (held != 0)
            line += "; nothing else holds its number: " + std::string(std::strerror(held));
        LogWarning(line);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

int RunToTheEnd(const char* program, const std::function<int()>& body)
{
    // Put together without allocating: memory may have run out.
    char line[1024];
    try {
        return body();
    } catch (const RuntimeError& e) {
        WriteLine(Stream::Error, e.what(), LineKind::Error);
        return -1;
    } catch (const std::bad_alloc& e) {
        std::snprintf(line, sizeof line, "%s: out of memory (%s)", program, e.what());
    } catch (const std::exception& e) {
        std::snprintf(line, sizeof line, "%s: internal error: %s", program, e.what());
    } catch (...) {
        std::snprintf(line, sizeof line, "%s: internal error: an exception of no known kind",
                      program);
    }
    WriteLine(Stream::Error, line, LineKind::Error);
    return -1;
}

}  // namespace platform
