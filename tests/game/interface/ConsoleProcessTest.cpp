// The console as a player uses it in the whole program: the game started in a
// process of its own (the test program forked, running the program's entry
// with the game's loop from the menu on, in a program folder of its own),
// input played in one step a frame on a hand-moved clock, as the interface
// tests play it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/TApplication.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "tests/game/interface/InputPlayer.h"
#include "tests/game/interface/InterfaceFixture.h"

using namespace platform;

namespace {

// The player of the child process, handed to the program by the body below.
std::shared_ptr<InputPlayer>& Player()
{
    static std::shared_ptr<InputPlayer> player;
    return player;
}

// The game's main function with the player as the first filter, so every
// frame plays one step and moves the clock on by a frame.
int MainWithPlayer(const std::vector<std::string>&)
{
    auto app = TApplication::Create();
    app->Init();
    app->InitWindow();
    if (!GraphicsOpen()) return 1;
    app->loadResources(1);
    if (!app->guiReady()) return 1;
    app->addFilter(Player());
    app->run();
    return 0;
}

// The program in a child process with its output in files, the script's steps
// played one a frame on a manual clock (the timers tick only by hand, so
// frames follow each other at once); the exit code, or -1 when it did not end
// within about the seconds given.
int RunGameWithScript(const std::function<void(InputPlayer&)>& script, double seconds)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        Timer::SetManualMode(true);
        ManualClock clock(100000);
        Player() = std::make_shared<InputPlayer>(clock);
        script(*Player());
        const int code = TMain::Run({}, &MainWithPlayer);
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
    const auto script = [&](InputPlayer& player) {
        player.Idle(16);  // a quarter of the fade-in
        player.Key(KEY_F1);
        player.Idle(16);  // the console's wobble
        player.Click(fieldX, fieldY);
        player.Idle(2);
        player.Type("gildwander");
        player.Idle(2);
        player.Key(KEY_RETURN);
        player.Idle(2);
        // After the last step the player asks the program to close.
    };

    EXPECT_EQ(RunGameWithScript(script, 120), 0) << ReadWholeFile("stderr.txt").value_or("");
    EXPECT_EQ(ReadWholeFile("stdout.txt").value_or(""), "Donate you a little bit money...\n");
    const std::vector<std::string> layout =
        SplitFileLines(ReadWholeFile("cfg/gadgets.cfg").value_or(""));
    ASSERT_EQ(layout.size(), 60u);
    EXPECT_EQ(layout[0], "- textfieldtool xpos");
    EXPECT_EQ(layout[1], "0.500000000");
}
