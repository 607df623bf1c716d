// An end signal (a logout, a service stop, Ctrl-C) that comes while a
// program of the program folder is still starting ends it as one that comes
// later does, with exit code 0, where it once ended it by default (143 from
// a shell): the programs handle the signals from the first thing in main.
// Before main, while the system loads the program and its libraries, the
// signal still ends it by default, as it does any program.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Pixmap.h"
#include "tests/game/GameProcess.h"
#include "tests/platform/ProcessSignals.h"
#include "tests/platform/XServer.h"

namespace {

// Seconds a start (with the sanitizers' slower run) may take.
constexpr double kStartSeconds = 30;
// Seconds until a program handles the end signals: it does first thing, but
// a test that shows the fault sends the signal all the same once these are
// over.
constexpr double kHandledSeconds = 10;
// Seconds an end signal's end may take at most, in the program's own time
// (QueuedSpan), which a machine busy with other work does not draw out; far
// beyond them, on the wall clock, an end counts as none.
constexpr double kEndSeconds = 5;
constexpr double kStillRunsSeconds = 60;

// The bytes the process has read so far (its "rchar"), or -1 when the system
// does not show them.
int64_t BytesRead(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    int64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// Waits until the program runs and handles the signal; false when it ended
// first or did not within the start's seconds.
bool WaitUntilItHandles(GameProcess& program, int signal)
{
    return program.WaitFor([&] { return CatchesSignal(program.pid(), signal); }, kHandledSeconds);
}

// The exit code, or what else ended the program, for a failure's message.
std::string HowItEnded(const GameProcess& program)
{
    if (program.TermSignal() != 0)
        return "killed by signal " + std::to_string(program.TermSignal());
    return "exit code " + std::to_string(program.ExitCode());
}

// The editor's own files copied into the folder, all but those named.
void CopyEditor(const ProgramCopy& folder, const std::vector<std::string>& without = {})
{
    const std::string bin = QV_BIN_DIR;
    for (const char* name : {"orvendel", "plugin_parameter.def", "icons.png", "help"}) {
        if (std::find(without.begin(), without.end(), name) != without.end()) continue;
        ASSERT_EQ(std::system(("cp -r " + bin + "/" + name + " " + folder.path()).c_str()), 0)
            << name;
    }
}

}  // namespace

// The display does not answer as the editor connects to it, before its
// toolkit stands (a stopped server holds it there for good): each end
// signal ends it all the same, at once and with code 0.
TEST(EarlyEndSignal, EndsTheEditorWhoseToolkitWaitsForTheDisplay)
{
    if (platform::FileType(std::string(QV_BIN_DIR) + "/orvendel") != platform::FILETYPE_FILE)
        GTEST_SKIP() << "the editor is not built";
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    CopyEditor(folder);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(server.Stop()) << "Xvfb did not stop";
        GameProcess editor(folder / "orvendel", folder.path(),
                           {{"DISPLAY", server.display()},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"ASAN_OPTIONS", SanitizerOptionsWith("detect_leaks=0")}});
        ASSERT_TRUE(editor.started());
        // Before, it handled no signal here: it is sent all the same.
        WaitUntilItHandles(editor, signal);
        QueuedSpan toEnd(editor.pid());
        editor.Signal(signal);
        const bool ended = editor.WaitForEnd(kStillRunsSeconds, &toEnd);
        server.Resume();
        ASSERT_TRUE(ended) << "the editor still runs " << kStillRunsSeconds
                           << " s after the signal";
        EXPECT_EQ(editor.ExitCode(), 0) << HowItEnded(editor) << "\n" << editor.Stderr();
        // Within the second promised, with room for the sanitizers.
        EXPECT_LT(toEnd.OwnSeconds(), 2.0) << toEnd.Told();
    }
}

// A definition file that cannot be read, or holds no plugin type, stops the
// editor's start with a box that waits for an answer: an end signal ends it
// there, with code 0.
TEST(EarlyEndSignal, EndsTheEditorWhileItsStartErrorBoxStands)
{
    if (platform::FileType(std::string(QV_BIN_DIR) + "/orvendel") != platform::FILETYPE_FILE)
        GTEST_SKIP() << "the editor is not built";
    struct Case {
        const char* what;
        std::string definition;  // none: the file is missing
        const char* line;
    };
    const Case cases[] = {
        {"missing", "", "Die Datei plugin_parameter.def konnte nicht geladen werden!"},
        {"without a type", "Titel\ntitle\ntitle\n\n",
         "Die Datei plugin_parameter.def enthält keinen Plugintyp!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramCopy folder;
        ASSERT_TRUE(folder.ok());
        CopyEditor(folder, {"plugin_parameter.def"});
        if (!c.definition.empty()) {
            std::ofstream(folder / "plugin_parameter.def", std::ios::binary) << c.definition;
        }
        GameProcess editor(folder / "orvendel", folder.path(),
                           {{"QT_QPA_PLATFORM", "offscreen"},
                            {"ASAN_OPTIONS", SanitizerOptionsWith("detect_leaks=0")}});
        ASSERT_TRUE(editor.started());
        // The line comes just before the box.
        ASSERT_TRUE(editor.WaitForStderr(c.line, kStartSeconds)) << editor.Stderr();
        QueuedSpan toEnd(editor.pid());
        editor.Signal(SIGTERM);
        const bool ended = editor.WaitForEnd(kStillRunsSeconds, &toEnd);
        ASSERT_TRUE(ended) << "the editor still runs " << kStillRunsSeconds
                           << " s after the signal: " << editor.Stderr();
        EXPECT_EQ(editor.ExitCode(), 0) << HowItEnded(editor) << "\n" << editor.Stderr();
        EXPECT_LT(toEnd.OwnSeconds(), kEndSeconds) << toEnd.Told();
    }
}

// The game loads its first picture, the mouse pointer (made large here, so
// that its decoding takes a while), long before it opens its window: each
// end signal then ends it with code 0, once it has opened the window
// (its loading stops at its first look), and nothing is written.
TEST(EarlyEndSignal, EndsTheGameWhileItLoadsItsFirstPicture)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    const std::string mouse = folder / "data/gfx/gui/mouse.png";
    {
        // Noise, which no compression makes small: its bytes are many more
        // than anything else the start reads before it.
        constexpr int kSide = 3000;
        auto noise = platform::Pixmap::Create(kSide, kSide);
        std::mt19937 random(7);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) noise->WritePixel(x, y, random() | 0xFF000000u);
        ASSERT_TRUE(noise->SavePNG(mouse, 1));
    }
    const int64_t size = platform::FileSize(mouse);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        std::remove((folder / "cfg/gadgets.cfg").c_str());
        GameProcess game(folder, {{"SDL_VIDEODRIVER", "dummy"}});
        ASSERT_TRUE(game.started());
        // Until the picture's bytes are read: it is being decoded now.
        bool read = false;
        const auto start = std::chrono::steady_clock::now();
        while (!game.Ended() && SecondsSince(start) < kStartSeconds) {
            const int64_t bytes = BytesRead(game.pid());
            if (bytes < 0) GTEST_SKIP() << "the system does not show what a process reads";
            if ((read = bytes >= size)) break;
            usleep(2000);
        }
        ASSERT_TRUE(read) << "the game never read its mouse pointer: " << game.Stderr();
        game.Signal(signal);
        ASSERT_TRUE(game.WaitForEnd(kStartSeconds)) << "the game still runs: " << game.Stderr();
        EXPECT_EQ(game.ExitCode(), 0) << HowItEnded(game) << "\n" << game.Stderr();
        EXPECT_EQ(game.Stderr().find("first map frame"), std::string::npos) << game.Stderr();
        EXPECT_FALSE(platform::Exists(folder / "cfg/gadgets.cfg"));
    }
}
