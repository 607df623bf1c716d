#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "platform/Error.h"
#include "platform/Log.h"

namespace platform {

void PrepareProcess()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The descriptors below are open by now, so the lowest free number
        // is this one; dup2 only where something else took it meanwhile.
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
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
