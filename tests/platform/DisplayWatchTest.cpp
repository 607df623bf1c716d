#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/SystemInternal.h"
#include "tests/platform/ChildProcess.h"

using namespace platform;

// The game wrote to its display's connection as the server went away: the
// write raised SIGPIPE, which ended the game at once, before Xlib could say
// the connection was lost, and without the layout being saved. Once the
// video system runs, a write to a connection whose other end is gone fails
// instead, and the program goes on to end in order.
TEST(DisplayWatch, AWriteToAConnectionWhosePeerIsGoneFailsInsteadOfEndingTheProgram)
{
    const ChildOutcome outcome = RunInChild([](std::string& report) {
        alarm(10);
        if (!detail::StartSdl(SDL_INIT_VIDEO)) return 2;
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 3;
        close(ends[1]);
        const ssize_t n = write(ends[0], "x", 1);
        const int error = errno;
        report = std::to_string(n) + " " + std::to_string(error);
        detail::StopSdl(SDL_INIT_VIDEO);
        return 0;
    });
    EXPECT_EQ(outcome.signal, 0) << "ended by signal " << outcome.signal;
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.report, "-1 " + std::to_string(EPIPE));
}
