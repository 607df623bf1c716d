// The two programs of the program folder as a user starts them by hand, in a
// window: without the leak checker's options the tests are given, a normal
// end (the window closed) reports no leak of the system libraries and exits
// with 0, in a sanitizer build as in any other; and the leak list that
// makes it so hides no leak of our own.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/city/TempDir.h"
#include "tests/content/TopLevelWindows.h"
#include "tests/game/GameProcess.h"
#include "tests/platform/XServer.h"

namespace {

// Seconds a start (with the sanitizers' slower run) or an end may take.
constexpr double kSeconds = 60;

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
        // Its standard output and error go to files in its folder.
        GameProcess program(c.program, c.folder,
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

// Started with standard output, standard error or both closed (>&-, 2>&-),
// the programs find /dev/null there, so that no connection they open takes
// those numbers (the game's lines once went into its display's connection,
// which never drew again), and run and end as ever: once it stands, a
// program ends when its window is closed, the game after it saved its
// layout; the game without its map ends at once, with code 1 and its line
// on the stream that is open.
TEST(ProgramFolder, ItsProgramsStartedWithClosedStreamsRunAndEndAsEver)
{
    ProgramCopy game;
    ASSERT_TRUE(game.ok());
    const std::string map = game / "data/maps/128/001r.png";
    const std::string hidden = game / "map.png";
    const std::string editor = std::string(QV_BIN_DIR) + "/orvendel";
    struct Case {
        std::string program;
        bool stands;         // the game has its map
        const char* closes;  // the shell's redirections
        bool output, error;  // which of the two it closes
    };
    std::vector<Case> cases;
    for (bool stands : {true, false}) {
        cases.push_back({game / "quarvale", stands, ">&-", true, false});
        cases.push_back({game / "quarvale", stands, "2>&-", false, true});
        cases.push_back({game / "quarvale", stands, ">&- 2>&-", true, true});
    }
    if (platform::FileType(editor) == platform::FILETYPE_FILE) {
        cases.push_back({editor, true, ">&-", true, false});
        cases.push_back({editor, true, "2>&-", false, true});
        cases.push_back({editor, true, ">&- 2>&-", true, true});
    }
    for (const Case& c : cases) {
        const bool isGame = c.program != editor;
        SCOPED_TRACE((isGame ? c.stands ? "game" : "game without its map" : "editor") +
                     std::string(", ") + c.closes);
        std::remove((game / "cfg/gadgets.cfg").c_str());
        if (!c.stands) {
            ASSERT_EQ(std::rename(map.c_str(), hidden.c_str()), 0);
        }
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        GameProcess program(c.program, game.path(),
                            {{"DISPLAY", server.display()},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"QT_QPA_PLATFORM", "xcb"},
                             {"ASAN_OPTIONS", SanitizerOptionsWith("detect_leaks=0")}},
                            {"sh", "-c", std::string("exec \"$0\" ") + c.closes});
        ASSERT_TRUE(program.started());
        if (c.stands) {
            ASSERT_TRUE(program.WaitFor(
                [&] { return top_level_windows::Shown(server.display()) > 0; }, kSeconds))
                << "it never showed its window: " << program.Stderr();
            for (int fd : {1, 2}) {
                if (!(fd == 1 ? c.output : c.error)) continue;
                std::error_code error;
                const std::filesystem::path link =
                    "/proc/" + std::to_string(program.pid()) + "/fd/" + std::to_string(fd);
                EXPECT_EQ(std::filesystem::read_symlink(link, error).string(), "/dev/null") << fd;
            }
            ASSERT_GT(top_level_windows::AskToClose(server.display()), 0);
        }
        const bool ended = program.WaitForEnd(kSeconds);
        if (!c.stands) {
            ASSERT_EQ(std::rename(hidden.c_str(), map.c_str()), 0);
        }
        ASSERT_TRUE(ended) << "it still runs";
        EXPECT_EQ(program.ExitCode(), c.stands ? 0 : 1)
            << "ended by signal " << program.TermSignal();
        const std::string layout = platform::ReadWholeFile(game / "cfg/gadgets.cfg").value_or("");
        EXPECT_EQ(platform::SplitFileLines(layout).size(), isGame && c.stands ? 60u : 0u);
        if (!c.stands && !c.output) {
            EXPECT_EQ(program.Stdout(), "Error, Game could not be loaded!\n");
        }
        if (!c.stands && !c.error) {
            EXPECT_NE(program.Stderr().find("cannot be loaded"), std::string::npos)
                << program.Stderr();
        }
    }
}

// The process may start no thread (a limit of its user's processes): the
// window toolkit goes on without the thread it asked for and then waits for
// its work for ever, deaf to the end signals. The editor ends instead, with
// code 1 and a line that says so, as the game does.
TEST(ProgramFolder, TheEditorThatCannotStartAThreadEndsWithCodeOneAndSaysSo)
{
    const std::string bin = QV_BIN_DIR;
    if (platform::FileType(bin + "/orvendel") != platform::FILETYPE_FILE)
        GTEST_SKIP() << "the editor is not built";
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    // Its help page, drawn at the start, is where the toolkit asks for threads.
    ASSERT_EQ(std::system(("cp -r " + bin + "/orvendel " + bin + "/plugin_parameter.def " + bin +
                           "/icons.png " + bin + "/help " + folder.path() + "/")
                              .c_str()),
              0);
    const std::vector<std::string> limited = WithNoThreadToSpare(folder);
    ASSERT_FALSE(limited.empty());
    GameProcess editor(folder / "orvendel", folder.path(),
                       {{"QT_QPA_PLATFORM", "offscreen"},
                        {"ASAN_OPTIONS", SanitizerOptionsWith("detect_leaks=0")}},
                       limited);
    ASSERT_TRUE(editor.started());
    // It stood waiting for ever before; a start takes a few seconds at most.
    ASSERT_TRUE(editor.WaitForEnd(20)) << "the editor runs on: " << editor.Stderr();
    EXPECT_EQ(editor.ExitCode(), 1) << "ended by signal " << editor.TermSignal();
    const std::string err = editor.Stderr();
    const std::string line = "\nerror: the toolkit could not start a thread (";
    const size_t at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.substr(err.find(')', at)), "); the program ends\n") << err;
}

// The leak list hides a leak when any frame of the block's allocation holds
// one of its patterns, and our code runs with library frames below it: in
// the editor's every slot, in SDL's callbacks, in the C library's sort. A
// probe loses a block of its own in each of those places and in plain main,
// with the list given as the tests give it and built in as the programs
// carry it: each loss is reported and named, and the probe that loses
// nothing ends cleanly, the libraries' own leaks hidden.
TEST(ProgramFolder, TheLeakListHidesNoLeakOfOurOwnWhicheverLibraryCalledUs)
{
#if !defined(QV_LEAK_PROBE)
    GTEST_SKIP() << "only the sanitizer build has the leak checker";
#else
    struct Probe {
        const char* name;
        const char* program;
        std::optional<std::string> options;
    };
    const Probe probes[] = {
        {"list given", QV_LEAK_PROBE, "suppressions=" QV_SOURCE_DIR "/tests/lsan.supp"},
        {"list built in", QV_LEAK_PROBE_BUILTIN, std::nullopt}};
    struct Case {
        const char* place;
        // The function that loses the block; none when nothing is lost.
        const char* function;
    };
    const Case cases[] = {{"none", nullptr},           {"main", "LeakInMain"},
                          {"qt-slot", "LeakInQtSlot"}, {"sdl-timer", "LeakInSdlTimer"},
                          {"sdl-log", "LeakInSdlLog"}, {"sort-comparator", "LeakInSortComparator"}};

    // All at once: each run is a few seconds of start and end under the
    // sanitizers.
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    struct Run {
        std::string trace;
        const Case* c;
        std::unique_ptr<GameProcess> program;
    };
    std::vector<Run> runs;
    for (const Probe& probe : probes) {
        for (const Case& c : cases) {
            const std::string trace = std::string(probe.name) + ", lost in " + c.place;
            const std::string dir = folder / std::to_string(runs.size());
            ASSERT_TRUE(std::filesystem::create_directory(dir)) << dir;
            runs.push_back({trace, &c,
                            std::make_unique<GameProcess>(
                                probe.program, dir,
                                GameProcess::Environment{{"LSAN_OPTIONS", probe.options},
                                                         {"ASAN_OPTIONS", "detect_leaks=1"},
                                                         {"LEAK_PROBE", c.place},
                                                         {"SDL_VIDEODRIVER", "dummy"},
                                                         {"SDL_AUDIODRIVER", "dummy"},
                                                         {"QT_QPA_PLATFORM", "offscreen"}})});
        }
    }
    for (Run& run : runs) {
        SCOPED_TRACE(run.trace);
        ASSERT_TRUE(run.program->WaitForEnd(kSeconds)) << "the probe did not end";
        const std::string err = run.program->Stderr();
        if (run.c->function) {
            EXPECT_NE(run.program->ExitCode(), 0) << err;
            EXPECT_NE(err.find("LeakSanitizer"), std::string::npos) << err;
            EXPECT_NE(err.find(run.c->function), std::string::npos) << err;
        } else {
            EXPECT_EQ(run.program->ExitCode(), 0) << err;
            EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << err;
        }
    }
#endif
}
