// The two programs of the program folder as a user starts them by hand, in a
// window: without the leak checker's options the tests are given, a normal
// end (the window closed) reports no leak of the system libraries and exits
// with 0, in a sanitizer build as in any other.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/content/TopLevelWindows.h"
#include "tests/game/GameProcess.h"
#include "tests/platform/XServer.h"

namespace {

// Seconds a start (with the sanitizers' slower run) or an end may take.
constexpr double kSeconds = 60;

// The program started as a child on the display, in the folder, with the
// variables given set (or, without a value, removed) and its standard error
// in a file. Killed at the end of the test if it still runs. Waiting polls;
// nothing waits for time to pass.
class ByHand {
public:
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

    ByHand(const std::string& program, const std::string& folder, const Environment& environment)
        : err_(folder + "/stderr.txt")
    {
        pid_ = fork();
        if (pid_ != 0) return;
        for (const auto& [name, value] : environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(folder.c_str()) != 0 || err < 0) _exit(126);
        dup2(err, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ~ByHand()
    {
        if (pid_ > 0 && !Ended()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
    }
    ByHand(const ByHand&) = delete;
    ByHand& operator=(const ByHand&) = delete;

    bool Ended()
    {
        if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    // True once the condition holds; false when the program ended first or
    // it did not hold within about the given seconds.
    template <class Condition>
    bool WaitFor(Condition condition, double seconds)
    {
        for (int i = 0; i <= seconds * 20; ++i) {
            if (Ended()) return false;
            if (condition()) return true;
            usleep(50000);
        }
        return false;
    }
    bool WaitForEnd(double seconds)
    {
        for (int i = 0; !Ended() && i <= seconds * 20; ++i) usleep(50000);
        return ended_;
    }
    int ExitCode() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    std::string Stderr() const { return platform::ReadWholeFile(err_).value_or(""); }

private:
    std::string err_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

}  // namespace

TEST(ProgramFolder, ItsProgramsStartedByHandEndCleanlyWhenTheirWindowIsClosed)
{
    // The game writes its layout at the end: it runs in a copy of the folder.
    ProgramCopy game;
    ASSERT_TRUE(game.ok());
    struct Case {
        const char* name;
        std::string program;
        std::string folder;
        // What it writes to standard error once it stands; empty: its window
        // shown is enough.
        const char* ready;
    };
    std::vector<Case> cases = {{"game", game / "quarvale", game.path(), "first map frame"}};
    // The editor works in its own folder whatever it is started in, and
    // writes nothing there when it ends with no page open.
    if (platform::FileType(std::string(QV_BIN_DIR) + "/orvendel") == platform::FILETYPE_FILE)
        cases.push_back({"editor", std::string(QV_BIN_DIR) + "/orvendel", game.path(), ""});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        ByHand program(c.program, c.folder,
                       {{"LSAN_OPTIONS", std::nullopt},
                        {"DISPLAY", server.display()},
                        {"WAYLAND_DISPLAY", std::nullopt},
                        {"SDL_VIDEODRIVER", "x11"},
                        {"QT_QPA_PLATFORM", "xcb"},
                        {"QUARVALE_FRAME_TIMES", "1"}});
        const std::string ready = c.ready;
        ASSERT_TRUE(program.WaitFor(
            [&] {
                return top_level_windows::Shown(server.display()) > 0 &&
                       program.Stderr().find(ready) != std::string::npos;
            },
            kSeconds))
            << "it never stood: " << program.Stderr();
        ASSERT_GT(top_level_windows::AskToClose(server.display()), 0);
        ASSERT_TRUE(program.WaitForEnd(kSeconds)) << "it did not end when its window was closed";
        EXPECT_EQ(program.ExitCode(), 0) << program.Stderr();
        EXPECT_EQ(program.Stderr().find("LeakSanitizer"), std::string::npos) << program.Stderr();
    }
}

// The leak list hides leaks wherever a frame's module path, source file or
// function name holds one of its patterns: an entry that matched the
// project's own code would hide the project's own leaks. Each entry names a
// system library, which no path of the project and no function of its
// programs holds.
TEST(ProgramFolder, TheLeakListNamesNothingOfTheProjectsOwn)
{
    const auto list = platform::ReadWholeFile(std::string(QV_SOURCE_DIR) + "/tests/lsan.supp");
    ASSERT_TRUE(list);
    std::vector<std::string> patterns;
    for (const std::string& line : platform::SplitFileLines(*list)) {
        if (line.empty() || line[0] == '#') continue;
        ASSERT_EQ(line.rfind("leak:", 0), 0u) << line;
        patterns.push_back(line.substr(5));
        ASSERT_FALSE(patterns.back().empty()) << line;
    }
    ASSERT_FALSE(patterns.empty());

    std::vector<std::string> ours = {QV_SOURCE_DIR, QV_BIN_DIR};
    for (const char* program : {"quarvale", "orvendel"}) {
        const std::string path = std::string(QV_BIN_DIR) + "/" + program;
        if (platform::FileType(path) != platform::FILETYPE_FILE) continue;
        ours.push_back(path);
        const std::string command = "nm --defined-only --demangle '" + path + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> symbols(popen(command.c_str(), "r"), pclose);
        ASSERT_TRUE(symbols) << command;
        char line[4096];
        size_t count = 0;
        while (std::fgets(line, sizeof line, symbols.get())) {
            ours.emplace_back(line);
            ++count;
        }
        ASSERT_GT(count, 1000u) << command << " listed no functions";
    }
    for (const std::string& pattern : patterns) {
        for (const std::string& name : ours)
            if (name.find(pattern) != std::string::npos)
                ADD_FAILURE() << "leak:" << pattern << " hides " << name;
    }
}
