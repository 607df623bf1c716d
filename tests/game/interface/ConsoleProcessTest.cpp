// The console as a player uses it in the whole program: the game started in a
// process of its own (the test program forked, running the game's main
// function in a program folder of its own), input played in through the
// event hooks on the ticks of the game's clock.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/TApplication.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "tests/game/interface/InterfaceFixture.h"

using namespace platform;

namespace {

// One step per tick of the game's clock (8 a second), so the steps lie
// frames apart: an empty step waits.
std::vector<std::vector<Event>>& Script()
{
    static std::vector<std::vector<Event>> steps;
    return steps;
}

void PlayOnTicks(const Event& event, Object*)
{
    static size_t next = 0;
    if (event.id != EVENT_TIMERTICK || next >= Script().size()) return;
    for (const Event& e : Script()[next++]) PostSystemEvent(e);
}

// The game's main function in a child process with its output in files;
// the exit code, or -1 when it did not end within about the seconds given.
int RunGameWithScript(double seconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        AddHook(&PlayOnTicks, nullptr, -1);
        const int code = TMain::Run({});
        fflush(stdout);
        _exit(code);
    }
    int status = 0;
    for (int i = 0; i <= seconds * 20; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::vector<Event> Wait()
{
    return {};
}

}  // namespace

TEST(ConsoleProcess, TheCommandWordTypedIntoTheConsoleIsAnsweredAndTheGameEndsCleanly)
{
    interface_test::LayoutFolder folder;
    // The layout as the repository holds it, with line feeds only; the game
    // writes its own.
    ASSERT_TRUE(WriteFileAtomic("cfg/gadgets.cfg", "- textfieldtool xpos\n0.5\n"));
    // The console's text field starts at the move button's edge: x + 20 + a
    // few pixels, in the middle of the screen.
    const int fieldX = 320 + 20 + 12;
    const int fieldY = 240;
    // Ticks come in real time and frames may be slow (sanitizers, a busy
    // machine): the waits leave room for several frames, and the typed
    // characters, which come out one per frame, all arrive before Return.
    std::vector<std::vector<Event>>& steps = Script();
    const auto wait = [&steps](int ticks) {
        for (int i = 0; i < ticks; ++i) steps.push_back(Wait());
    };
    wait(16);  // the fade-in
    steps.push_back({{EVENT_KEYDOWN, 112}, {EVENT_KEYUP, 112}});
    wait(16);  // the console's wobble
    steps.push_back(
        {{EVENT_MOUSEMOVE, 0, 0, fieldX, fieldY}, {EVENT_MOUSEDOWN, 1, 0, fieldX, fieldY}});
    steps.push_back({{EVENT_MOUSEUP, 1, 0, fieldX, fieldY}});
    wait(8);
    for (char c : std::string("gildwander")) steps.push_back({{EVENT_KEYCHAR, c}});
    wait(40);
    steps.push_back({{EVENT_KEYDOWN, 13}, {EVENT_KEYUP, 13}});
    wait(16);
    steps.push_back({{EVENT_APPTERMINATE}});

    EXPECT_EQ(RunGameWithScript(120), 0) << ReadWholeFile("stderr.txt").value_or("");
    EXPECT_EQ(ReadWholeFile("stdout.txt").value_or(""), "Donate you a little bit money...\n");
    const std::vector<std::string> layout =
        SplitFileLines(ReadWholeFile("cfg/gadgets.cfg").value_or(""));
    ASSERT_EQ(layout.size(), 60u);
    EXPECT_EQ(layout[0], "- textfieldtool xpos");
    EXPECT_EQ(layout[1], "0.500000000");
}
