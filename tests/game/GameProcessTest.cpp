// The game program as a player runs it: started as a process from a program
// folder of its own, ended by signals, with what it leaves behind checked.
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Pixmap.h"
#include "platform/Text.h"
#include "tests/game/GameProcess.h"
#include "tests/platform/FullStreams.h"
#include "tests/platform/ProcessSignals.h"
#include "tests/platform/XServer.h"

using namespace platform;

namespace {

// Seconds a start-up (with the sanitizers' slower run) gets to reach the game.
constexpr double kStartSeconds = 60;
// Seconds on the wall clock after which an end counts as none. The bounds on
// an end hold the game's own time (QueuedSpan), which a machine busy with
// other work does not draw out.
constexpr double kStillRunsSeconds = 60;

const GameProcess::Environment kHeadless = {{"SDL_VIDEODRIVER", "dummy"}};

// The panel placements as the game reads them back: key line, value line.
std::vector<std::string> LayoutLines(const std::string& path)
{
    auto bytes = ReadWholeFile(path);
    return bytes ? SplitFileLines(*bytes) : std::vector<std::string>{};
}

// Starts the game, waits until it plays, ends it with the signal and returns
// once it has ended.
void RunAndEndWith(GameProcess& game, int signal)
{
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.WaitUntilPlaying(kStartSeconds))
        << "the game did not get to show the map: " << game.Stderr();
    game.Signal(signal);
    ASSERT_TRUE(game.WaitForEnd(kStartSeconds)) << "the game did not end after the signal";
}

// A plugin folder whose middle file of 200,000 scopes (5 MB) takes a while
// to read even where reading is fast, so that a signal sent when it is
// reached lands while it is read. The two small files around it each hold a scope of
// a kind the game does not know, which it names on standard output as it
// reads them: the first says when the big one is reached, the second
// whether the loading went on after it.
constexpr const char* kBeforeTheBigPlugin = kMarkerPlugin;
constexpr const char* kAfterTheBigPlugin = "data/plugins/zz/c.ini";

void AddABigPluginBetweenTwoMarkers(const ProgramCopy& folder)
{
    ASSERT_EQ(mkdir((folder / "data/plugins/zz").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileAtomic(folder / kBeforeTheBigPlugin, kUnknownPlugin));
    ASSERT_TRUE(WriteFileAtomic(folder / kAfterTheBigPlugin, kUnknownPlugin));
    std::string big = "- title\r\nBig\r\n";
    for (int i = 0; i < 200000; ++i) big += ">\r\n- plugintyp\r\nsound\r\n<\r\n";
    ASSERT_TRUE(WriteFileAtomic(folder / "data/plugins/zz/b.ini", big));
}

// The lines of standard error that say the display was lost.
size_t LossLines(const std::string& err, const std::string& display)
{
    const std::string line = "the connection to the display \"" + display +
                             "\" was lost (the X server closed the connection)";
    size_t n = 0;
    for (size_t at = 0; (at = err.find(line, at)) != std::string::npos; at += line.size()) ++n;
    return n;
}

// What of the bytes would act on a terminal: a control character other than
// a line end (a line feed, or a carriage return before one), DEL, a C1
// character in UTF-8, or a byte that is no UTF-8; empty when none does.
std::string RawControlIn(const std::string& text)
{
    if (!IsUtf8(text)) return "bytes that are no UTF-8";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((c < 0x20 && c != '\n' && !(c == '\r' && next == '\n')) || c == 0x7f ||
            (c == 0xc2 && next >= 0x80 && next <= 0x9f))
            return "byte " + std::to_string(c) + " at " + std::to_string(i);
    }
    return "";
}

}  // namespace

// A plugin's picture name that would set the terminal's title and clear its
// screen (with a byte that is a control on a terminal of 8-bit characters),
// a settings value that would turn the text red: both streams name them,
// with their control bytes escaped, and no control byte reaches either.
TEST(GameProcess, ControlBytesFromItsFilesReachNeitherStream)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(mkdir((folder / "data/plugins/zz").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileAtomic(folder / "data/plugins/zz/a.ini",
                                "- title\r\nT\r\n>\r\n- plugintyp\r\npicture\r\n"
                                "- structuretyp\r\npublicbuilding\r\n- id1\r\nesc\r\n"
                                "- picture1\r\n\x1b]0;PWNED\x07\x1b[2J\x9b.png\r\n"
                                "- Size-x1\r\n1\r\n- Size-y1\r\n1\r\n<\r\n"));
    ASSERT_TRUE(WriteFileAtomic(folder / "cfg/options.cfg", "- Sound\r\n\x1b[31m\r\n"));
    GameProcess game(folder, kHeadless);
    RunAndEndWith(game, SIGTERM);
    const std::string shown = "\\x1b]0;PWNED\\x07\\x1b[2J\\x9b.png";
    const std::string out = game.Stdout();
    const std::string err = game.Stderr();
    EXPECT_EQ(RawControlIn(out), "") << out;
    EXPECT_EQ(RawControlIn(err), "") << err;
    EXPECT_NE(out.find("Es konnte kein Primärbild geladen werden! (" + shown + ")\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(err.find("the first picture \"" + shown + "\""), std::string::npos) << err;
    EXPECT_NE(err.find("the value of \"Sound\", \"\\x1b[31m\" holds no number"), std::string::npos)
        << err;
}

TEST(GameProcess, WithoutAReachableDisplayTheGameEndsAtOnceWithTheReason)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    // No display at all, and one whose server is not there: SDL's fallback
    // would run the game unseen. Only a headless driver asked for by name may.
    const GameProcess::Environment cases[] = {
        {{"DISPLAY", std::nullopt},
         {"WAYLAND_DISPLAY", std::nullopt},
         {"SDL_VIDEODRIVER", std::nullopt}},
        {{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}},
    };
    for (const auto& environment : cases) {
        GameProcess game(folder, environment);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.WaitForEnd(kStartSeconds)) << "the game runs without a display";
        EXPECT_EQ(game.ExitCode(), 1);
        EXPECT_NE(game.Stderr().find("the display could not be opened"), std::string::npos)
            << game.Stderr();
        EXPECT_NE(game.Stderr().find("no display can be reached"), std::string::npos)
            << game.Stderr();
        EXPECT_EQ(game.Stdout(), "");
    }
}

TEST(GameProcess, AHeadlessDriverAskedForByNameRuns)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    // The offscreen driver loads system graphics libraries that unload with
    // allocations the leak checker cannot attribute; leaks are not the point here.
    const std::string options = SanitizerOptionsWith("detect_leaks=0");
    for (const char* driver : {"dummy", "OFFSCREEN", "wayland,offscreen"}) {
        GameProcess game(folder, {{"DISPLAY", std::nullopt},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"SDL_VIDEODRIVER", driver},
                                  {"ASAN_OPTIONS", options}});
        RunAndEndWith(game, SIGTERM);
        EXPECT_EQ(game.ExitCode(), 0) << driver << ": " << game.Stderr();
    }
}

TEST(GameProcess, EndSignalsEndAPlayingGameLikeACloseRequestAndSaveTheLayout)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(std::remove((folder / "cfg/gadgets.cfg").c_str()), 0) << signal;
        GameProcess game(folder, kHeadless);
        RunAndEndWith(game, signal);
        EXPECT_EQ(game.ExitCode(), 0) << signal << ": ended by signal " << game.TermSignal();
        const std::string layout = ReadWholeFile(folder / "cfg/gadgets.cfg").value_or("");
        EXPECT_EQ(LayoutLines(folder / "cfg/gadgets.cfg").size(), 60u) << signal;
        size_t crlf = 0;
        for (size_t at = 0; (at = layout.find("\r\n", at)) != std::string::npos; at += 2) ++crlf;
        EXPECT_EQ(crlf, 60u) << signal << ": every line ends in CR LF";
    }
}

TEST(GameProcess, EndSignalsWhileLoadingEndTheGameAtOnceAndWriteNothing)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    AddABigPluginBetweenTwoMarkers(folder);
    ASSERT_EQ(std::remove((folder / "cfg/gadgets.cfg").c_str()), 0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        GameProcess game(folder, kHeadless);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.WaitForStdout(kBeforeTheBigPlugin, kStartSeconds))
            << signal << ": the game did not get to the plugins: " << game.Stderr();
        game.Signal(signal);
        // Bounded for a loaded machine: that the loading stopped shows in the
        // plugin after the big one, which is never read.
        ASSERT_TRUE(game.WaitForEnd(60)) << signal << ": the game still loads";
        EXPECT_EQ(game.ExitCode(), 0) << signal << ": ended by signal " << game.TermSignal();
        EXPECT_EQ(game.Stdout().find(kAfterTheBigPlugin), std::string::npos)
            << signal << ": the plugins after the big one were read";
        EXPECT_EQ(FileType(folder / "cfg/gadgets.cfg"), FILETYPE_NONE) << signal;
        EXPECT_EQ(game.Stdout().find("Error, Game could not be loaded!"), std::string::npos);
    }
}

TEST(GameProcess, LinkedAndReadOnlyLayoutsStayWhatTheyAre)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    // A layout kept elsewhere and linked in, with the status panel hidden.
    const std::string mine = folder / "layouts/mine.cfg";
    ASSERT_EQ(mkdir((folder / "layouts").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileAtomic(mine, "- maintool visible\r\n0\r\n"));
    ASSERT_EQ(std::remove((folder / "cfg/gadgets.cfg").c_str()), 0);
    ASSERT_EQ(symlink("../layouts/mine.cfg", (folder / "cfg/gadgets.cfg").c_str()), 0);
    {
        GameProcess game(folder, kHeadless);
        RunAndEndWith(game, SIGTERM);
        EXPECT_EQ(game.ExitCode(), 0);
    }
    EXPECT_TRUE(IsSymbolicLink(folder / "cfg/gadgets.cfg"));
    std::vector<std::string> lines = LayoutLines(mine);
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(lines[40], "- maintool visible");
    EXPECT_EQ(lines[41], "0");

    // A read-only layout keeps its mode.
    ASSERT_EQ(std::remove((folder / "cfg/gadgets.cfg").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomic(folder / "cfg/gadgets.cfg", "- hidetool visible\r\n1\r\n"));
    ASSERT_EQ(chmod((folder / "cfg/gadgets.cfg").c_str(), 0444), 0);
    {
        GameProcess game(folder, kHeadless);
        RunAndEndWith(game, SIGTERM);
        EXPECT_EQ(game.ExitCode(), 0);
    }
    struct stat st {};
    ASSERT_EQ(stat((folder / "cfg/gadgets.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    lines = LayoutLines(folder / "cfg/gadgets.cfg");
    ASSERT_EQ(lines.size(), 60u);
    EXPECT_EQ(lines[46], "- hidetool visible");
    EXPECT_EQ(lines[47], "1");
}

TEST(GameProcess, TheFrameTimeLogGivesTheStartsWallAndProcessorTime)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    GameProcess game(folder, {{"SDL_VIDEODRIVER", "dummy"}, {"QUARVALE_FRAME_TIMES", "1"}});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.WaitForStderr("ms after the start", kStartSeconds)) << game.Stderr();
    const std::string err = game.Stderr();
    const size_t at = err.find("first map frame ");
    ASSERT_NE(at, std::string::npos) << err;
    long wall = -1, processor = -1;
    ASSERT_EQ(
        std::sscanf(err.c_str() + at, "first map frame %ld ms after the start (processor %ld ms)",
                    &wall, &processor),
        2)
        << err.substr(at);
    // Loading the content takes the processor a while, and one process
    // cannot use more than every core of the machine all the time.
    EXPECT_GT(processor, 0);
    EXPECT_LE(processor, (wall + 10) * static_cast<long>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST(GameProcess, AHugeMapIsRefusedWithTheReasonUnderAMemoryCap)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    // 4096 x 4096 tiles of plain ground: a 60 KB file for a map of tens of gigabytes.
    auto huge = Pixmap::Create(4096, 4096);
    ASSERT_TRUE(huge);
    huge->Fill(MakeARGB(255, 90, 160, 60));
    ASSERT_TRUE(huge->SavePNG(folder / "data/maps/128/001r.png", 9));
    // 2 GiB: several times what the game needs with its own map. The
    // sanitizers reserve far more address space than prlimit would allow, so
    // that build caps the memory in use instead.
#if defined(__SANITIZE_ADDRESS__)
    GameProcess game(folder, {{"SDL_VIDEODRIVER", "dummy"},
                              {"ASAN_OPTIONS", SanitizerOptionsWith("hard_rss_limit_mb=2048")}});
#else
    GameProcess game(folder, kHeadless, {"prlimit", "--as=2147483648", "--"});
#endif
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.WaitForEnd(kStartSeconds)) << "the game still runs";
    EXPECT_EQ(game.ExitCode(), 1) << "ended by signal " << game.TermSignal() << ": "
                                  << game.Stderr();
    EXPECT_EQ(game.Stdout(), "Error, Game could not be loaded!\n");
    EXPECT_NE(game.Stderr().find("The map data/maps/128/001r.png cannot be loaded: 4096 x 4096 "
                                 "tiles, more than the 512 x 512 the game can hold"),
              std::string::npos)
        << game.Stderr();
}

// A program that cannot make its game has failed and ends with code 1; the
// map is named on standard error with what stands there or what it holds.
TEST(GameProcess, AMapThatCannotBeLoadedEndsTheGameWithCodeOneAndTheReason)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    const std::string map = folder / "data/maps/128/001r.png";
    const struct {
        std::string what;
        // Puts it in the map's place; false when it cannot be made here.
        std::function<bool()> make;
        std::string reason;
    } cases[] = {
        {"missing", [] { return true; }, "it does not exist"},
        {"pipe", [&] { return mkfifo(map.c_str(), 0644) == 0; },
         "it is a named pipe, not a regular file"},
        // A private node of the null device, where this user may make one.
        {"device", [&] { return mknod(map.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "it is a device, not a regular file"},
        {"folder", [&] { return mkdir(map.c_str(), 0755) == 0; },
         "it is a folder, not a regular file"},
        // Read as a picture's header, these letters once gave "26740 x 29545 tiles".
        {"words",
         [&] { return WriteFileAtomic(map, "Dear mayor, this letter holds no map of the city."); },
         "not a PNG, JPEG, BMP or TGA image that can be read"},
    };
    for (const auto& c : cases) {
        const std::string& what = c.what;
        std::system(("rm -rf " + map).c_str());
        const bool made = c.make();
        if (!made && what == "device") continue;
        ASSERT_TRUE(made) << what;
        GameProcess game(folder, kHeadless);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.WaitForEnd(kStartSeconds)) << what << ": the game still runs";
        EXPECT_EQ(game.ExitCode(), 1) << what << ": ended by signal " << game.TermSignal();
        EXPECT_EQ(game.Stdout(), "Error, Game could not be loaded!\n") << what;
        EXPECT_NE(
            game.Stderr().find("The map data/maps/128/001r.png cannot be loaded: " + c.reason),
            std::string::npos)
            << what << ": " << game.Stderr();
    }
}

// The process may start no thread (a limit of its user's processes, or too
// little address space left for a thread's stack): the game neither aborts
// nor plays on with its time frozen, but ends with code 1 and names what
// could not start, on the window system's display and headless alike.
TEST(GameProcess, AThreadThatCannotStartEndsTheGameWithCodeOneAndTheLineSaysWhich)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    const std::vector<std::string> limited = WithNoThreadToSpare(folder);
    ASSERT_FALSE(limited.empty());
    // The leak checker at the end needs a thread of its own (OnDisplay
    // turns it off too).
    const std::string options = SanitizerOptionsWith("detect_leaks=0");
    const struct {
        const char* where;
        bool onDisplay;
        const char* line;
    } cases[] = {
        {"headless", false,
         "error: the timer thread could not start (Not enough resources to create thread); the "
         "program ends\n"},
        {"on a display", true,
         "error: the thread that watches the display could not start (Resource temporarily "
         "unavailable); the program ends\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::optional<XServer> server;
        GameProcess::Environment environment = {{"SDL_VIDEODRIVER", "dummy"},
                                                {"ASAN_OPTIONS", options}};
        if (c.onDisplay) {
            server.emplace();
            ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
            environment = OnDisplay(*server);
        }
        GameProcess game(folder, environment, limited);
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.WaitForEnd(kStartSeconds)) << "the game runs on: " << game.Stderr();
        EXPECT_EQ(game.ExitCode(), 1) << "ended by signal " << game.TermSignal();
        const std::string err = game.Stderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_EQ(err.find("terminate called"), std::string::npos) << err;
        EXPECT_EQ(err.find("SDL could not start"), std::string::npos) << err;
    }
}

// A file size limit smaller than the layout (ulimit -f): the layout written
// at the end fails as a full disk would, instead of SIGXFSZ ending the game
// in the middle of it; the layout there stays as it was and the game ends
// normally.
TEST(GameProcess, AFileSizeLimitKeepsTheOldLayoutAndEndsTheGameNormally)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    const std::string before = ReadWholeFile(folder / "cfg/gadgets.cfg").value_or("");
    ASSERT_GT(before.size(), 512u);
    // Standard error is a pipe, which the limit does not reach.
    TestPipe err;
    ASSERT_TRUE(err.ok());
    GameProcess game(folder, kHeadless, {"prlimit", "--fsize=512", "--"}, err.writing());
    err.CloseWriting();
    ASSERT_TRUE(game.started());
    std::string read;
    ASSERT_TRUE(ReadUntil(err.reading(), "first map frame", kStartSeconds, read)) << read;
    game.Signal(SIGTERM);
    ReadUntil(err.reading(), "Layout not saved", kStartSeconds, read);
    ASSERT_TRUE(game.WaitForEnd(kStartSeconds)) << "the game did not end after the signal";
    EXPECT_EQ(game.ExitCode(), 0) << "ended by signal " << game.TermSignal();
    EXPECT_NE(read.find("Layout not saved to cfg/gadgets.cfg: "), std::string::npos) << read;
    EXPECT_EQ(ReadWholeFile(folder / "cfg/gadgets.cfg").value_or(""), before);
}

// The layout written at the end goes only where a regular file or nothing
// stands: a named pipe as cfg/gadgets.cfg, or a link there to a device,
// stays as it was, and standard error says why the layout was not saved.
TEST(GameProcess, TheLayoutAtTheEndReplacesNoPipeAndNoDevice)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    const std::string layout = folder / "cfg/gadgets.cfg";
    ASSERT_EQ(mkdir((folder / "nodes").c_str(), 0755), 0);
    // A private node of the null device, where this user may make one.
    const bool device = mknod((folder / "nodes/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const struct {
        const char* what;
        std::string node;
        mode_t type;
        std::string why;
    } cases[] = {
        {"pipe", layout, S_IFIFO, "cfg/gadgets.cfg is a named pipe, not a regular file"},
        {"link to a device", folder / "nodes/null", S_IFCHR,
         "cfg/gadgets.cfg is a link to cfg/../nodes/null, which is a device, not a regular file"},
    };
    for (const auto& c : cases) {
        if (c.type == S_IFCHR && !device) continue;
        std::remove(layout.c_str());
        if (c.type == S_IFIFO)
            ASSERT_EQ(mkfifo(layout.c_str(), 0644), 0);
        else
            ASSERT_EQ(symlink("../nodes/null", layout.c_str()), 0);
        GameProcess game(folder, kHeadless);
        RunAndEndWith(game, SIGTERM);
        EXPECT_EQ(game.ExitCode(), 0) << c.what << ": ended by signal " << game.TermSignal();
        EXPECT_NE(game.Stderr().find("Layout not saved to cfg/gadgets.cfg: " + c.why),
                  std::string::npos)
            << c.what << ": " << game.Stderr();
        struct stat st {};
        ASSERT_EQ(lstat(c.node.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.what;
        if (c.type == S_IFCHR) {
            EXPECT_EQ(st.st_rdev, makedev(1, 3));
            EXPECT_TRUE(IsSymbolicLink(layout));
        }
    }
}

// A window size no display can have (it used to end the game with "Window is
// too large") is named with its file and line, and the game opens its
// built-in size and plays.
TEST(GameProcess, AWindowSizeNoDisplayCanHaveIsNamedAndTheBuiltInSizeOpens)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(WriteFileAtomic(folder / "cfg/options.cfg",
                                "- Resolution horizontal\r\n100000\r\n"
                                "- Resolution vertical\r\n99999999999999999999\r\n"));
    GameProcess game(folder, kHeadless);
    RunAndEndWith(game, SIGTERM);
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    EXPECT_NE(game.Stderr().find(
                  "cfg/options.cfg: what may be typing slips: line 2: the value of \"Resolution "
                  "horizontal\", \"100000\" must be from 1 to 16384; the built-in value 640 is "
                  "kept; line 4: the value of \"Resolution vertical\", \"99999999999999999999\" "
                  "must be from 1 to 16384; the built-in value 480 is kept\n"),
              std::string::npos)
        << game.Stderr();
    EXPECT_EQ(game.Stderr().find("the display could not be opened"), std::string::npos)
        << game.Stderr();
}

// The display's server ends at several moments: while the plugins load
// (there is no layout yet), as the first frame of the map shows, and once
// the map's frames have run for a while (the frame time log reports them
// every 2 s). Xlib learns of the loss inside whatever call it is in, or not
// at all until the next one: each moment is a different race.
TEST(GameProcess, LosingTheDisplayEndsTheGameWithCodeOneAndSavesTheLayoutWhenThereIsOne)
{
    enum class Moment { Loading, FirstFrame, Playing };
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    for (Moment moment : {Moment::FirstFrame, Moment::Playing, Moment::Loading}) {
        const bool playing = moment != Moment::Loading;
        SCOPED_TRACE(static_cast<int>(moment));
        if (!playing) AddABigPluginBetweenTwoMarkers(folder);
        std::remove((folder / "cfg/gadgets.cfg").c_str());
        ASSERT_EQ(FileType(folder / "cfg/gadgets.cfg"), FILETYPE_NONE);
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        GameProcess game(folder, OnDisplay(server));
        ASSERT_TRUE(game.started());
        if (moment == Moment::Loading)
            ASSERT_TRUE(game.WaitForStdout(kBeforeTheBigPlugin, kStartSeconds)) << game.Stderr();
        else if (moment == Moment::FirstFrame)
            ASSERT_TRUE(game.WaitUntilPlaying(kStartSeconds)) << game.Stderr();
        else
            ASSERT_TRUE(game.WaitForStderr("frame times", kStartSeconds, "first map frame"))
                << game.Stderr();
        server.End();
        ASSERT_TRUE(game.WaitForEnd(30)) << "the game outlives its display";
        EXPECT_EQ(game.ExitCode(), 1) << "ended by signal " << game.TermSignal();
        const std::string err = game.Stderr();
        EXPECT_EQ(LossLines(err, server.display()), 1u) << err;
        EXPECT_EQ(err.find("X connection to"), std::string::npos) << "Xlib's own end: " << err;
        if (playing) {
            EXPECT_EQ(LayoutLines(folder / "cfg/gadgets.cfg").size(), 60u);
        } else {
            EXPECT_EQ(FileType(folder / "cfg/gadgets.cfg"), FILETYPE_NONE);
            // Seen while no call went to the display: the loading stopped.
            EXPECT_EQ(game.Stdout().find(kAfterTheBigPlugin), std::string::npos);
        }
    }
}

// A standard error nobody reads (a launcher, a service manager, a terminal on
// hold): the game names each of 3,000 dangling plugin links there while it
// loads and fills the pipe. A display lost then must still end it within a
// few seconds.
TEST(GameProcess, LosingTheDisplayEndsTheGameWhileItsStandardErrorIsStuck)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(mkdir((folder / "data/plugins/links").c_str(), 0755), 0);
    for (int i = 0; i < 3000; ++i) {
        const std::string link = folder / ("data/plugins/links/" + std::to_string(i) + ".ini");
        ASSERT_EQ(symlink("gone.ini", link.c_str()), 0);
    }
    TestPipe err;
    ASSERT_TRUE(err.ok());
    XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    GameProcess game(folder, OnDisplay(server), {}, err.writing());
    err.CloseWriting();
    ASSERT_TRUE(game.started());
    bool full = false;
    for (int i = 0; i < kStartSeconds * 20 && !(full = PipeFull(err.reading())); ++i) usleep(50000);
    ASSERT_TRUE(full) << "the game never filled its standard error";
    QueuedSpan toEnd(game.pid());
    server.End();
    const bool ended = game.WaitForEnd(kStillRunsSeconds, &toEnd);
    ASSERT_TRUE(ended) << "the game still runs " << kStillRunsSeconds
                       << " s after its display was lost";
    EXPECT_EQ(game.ExitCode(), 1) << "ended by signal " << game.TermSignal();
    EXPECT_LT(toEnd.OwnSeconds(), 8.0) << toEnd.Told();
    RecordProperty("seconds_to_end", std::to_string(toEnd.OwnSeconds()));
    std::printf("the game ended after its display was lost: %s\n", toEnd.Told().c_str());
}

namespace {

// Where the display's server stops answering.
enum class Moment { Connecting, Loading, Playing };

const char* MomentName(Moment moment)
{
    switch (moment) {
        case Moment::Connecting:
            return "stopped as the game connects";
        case Moment::Loading:
            return "stopped while the plugins load";
        case Moment::Playing:
            return "stopped while the game plays";
    }
    return "";
}

// Blocks the realtime signals in the calling thread while it lives: a game
// started meanwhile inherits the mask, as from a parent that blocks them.
class RealtimeSignalsBlocked {
public:
    RealtimeSignalsBlocked()
    {
        sigset_t realtime;
        sigemptyset(&realtime);
        for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&realtime, s);
        pthread_sigmask(SIG_BLOCK, &realtime, &saved_);
    }
    ~RealtimeSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    RealtimeSignalsBlocked(const RealtimeSignalsBlocked&) = delete;
    RealtimeSignalsBlocked& operator=(const RealtimeSignalsBlocked&) = delete;

private:
    sigset_t saved_;
};

// The signal mask the game starts with.
enum class Mask { AsItIs, RealtimeSignalsBlocked };

// A display server that no longer answers (a suspended remote session, a hung
// compositor): each end signal ends the game within 4 s all the same, with
// code 0, and says why. The layout is written by the main thread or not at
// all, and the line says which.
void EndEachSignalWhileTheDisplayDoesNotAnswer(
    Moment moment, std::initializer_list<int> signals = {SIGTERM, SIGINT, SIGHUP},
    Mask mask = Mask::AsItIs)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    if (moment == Moment::Loading) AddABigPluginBetweenTwoMarkers(folder);
    for (int signal : signals) {
        SCOPED_TRACE(std::string(MomentName(moment)) + ", signal " + std::to_string(signal));
        std::remove((folder / "cfg/gadgets.cfg").c_str());
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        if (moment == Moment::Connecting) {
            ASSERT_TRUE(server.Stop()) << "Xvfb did not stop";
        }
        std::optional<RealtimeSignalsBlocked> blocked;
        if (mask == Mask::RealtimeSignalsBlocked) blocked.emplace();
        GameProcess game(folder, OnDisplay(server));
        blocked.reset();
        ASSERT_TRUE(game.started());
        if (moment == Moment::Connecting) {
            // From here on the game hears the signal; the display it
            // opens next does not answer.
            bool catches = CatchesSignal(game.pid(), signal);
            for (int i = 0; i < kStartSeconds * 20 && !catches; ++i) {
                usleep(50000);
                catches = CatchesSignal(game.pid(), signal);
            }
            ASSERT_TRUE(catches) << "the game never caught the signal: " << game.Stderr();
        } else {
            const bool there = moment == Moment::Loading
                                   ? game.WaitForStdout(kBeforeTheBigPlugin, kStartSeconds)
                                   : game.WaitUntilPlaying(kStartSeconds);
            ASSERT_TRUE(there) << game.Stderr();
            ASSERT_TRUE(server.Stop()) << "Xvfb did not stop";
        }
        QueuedSpan toEnd(game.pid());
        game.Signal(signal);
        const bool ended = game.WaitForEnd(kStillRunsSeconds, &toEnd);
        server.Resume();
        server.End();
        // Each case is told, not only the first one that fails.
        if (!ended) {
            ADD_FAILURE() << "the game still runs " << kStillRunsSeconds
                          << " s after the end signal";
            continue;
        }
        const double seconds = toEnd.OwnSeconds();
        EXPECT_EQ(game.ExitCode(), 0) << "ended by signal " << game.TermSignal();
        EXPECT_LT(seconds, 4.0) << toEnd.Told();
        const std::string err = game.Stderr();
        if (moment == Moment::Connecting) {
            EXPECT_NE(err.find("the display does not answer while it is opened"), std::string::npos)
                << err;
        } else {
            // Held inside the window system (a flip, a pump) the game
            // knows the display does not answer; held in another call,
            // that it may not.
            const std::string display = "the display \"" + server.display() + "\" ";
            EXPECT_TRUE(err.find(display + "does not answer") != std::string::npos ||
                        err.find(display + "may not answer") != std::string::npos)
                << err;
        }
        const bool written = FileType(folder / "cfg/gadgets.cfg") == FILETYPE_FILE;
        const bool saidUnwritten = err.find("cfg/gadgets.cfg was not written") != std::string::npos;
        if (moment == Moment::Playing) {
            EXPECT_NE(written, saidUnwritten) << err;
            if (written) {
                EXPECT_EQ(LayoutLines(folder / "cfg/gadgets.cfg").size(), 60u);
            }
        } else {
            // Nothing was built that a layout would keep.
            EXPECT_FALSE(written);
            EXPECT_FALSE(saidUnwritten) << err;
        }
        if (moment == Moment::Loading) {
            EXPECT_EQ(game.Stdout().find(kAfterTheBigPlugin), std::string::npos)
                << "the plugins after the big one were read";
        }
        testing::Test::RecordProperty("seconds_to_end_" + std::to_string(static_cast<int>(moment)) +
                                          "_" + std::to_string(signal),
                                      std::to_string(seconds));
        std::printf("%s, signal %d: the game ended after the end signal in %s (layout %s)\n",
                    MomentName(moment), signal, toEnd.Told().c_str(),
                    written ? "written" : "not written");
    }
}

}  // namespace

// The server stopped before the game connects: the game waits on it as it
// opens the display, the signal heard as it started.
TEST(GameProcess, AnEndSignalEndsTheGameWhileTheDisplayDoesNotAnswerItsOpening)
{
    EndEachSignalWhileTheDisplayDoesNotAnswer(Moment::Connecting);
}

// The server stopped while the plugins load: the game takes the request up
// and is then held as it closes the display.
TEST(GameProcess, AnEndSignalEndsTheGameWhileTheDisplayDoesNotAnswerAsItLoads)
{
    EndEachSignalWhileTheDisplayDoesNotAnswer(Moment::Loading);
}

// The server stopped while the game plays: a flip or a pump holds it.
TEST(GameProcess, AnEndSignalEndsTheGameWhileTheDisplayDoesNotAnswer)
{
    EndEachSignalWhileTheDisplayDoesNotAnswer(Moment::Playing);
}

// Started by a parent that blocks the realtime signals, one of which the
// end's deadline is told by: the game still ends within 4 s.
TEST(GameProcess, AnEndSignalEndsTheGameStartedWithTheRealtimeSignalsBlocked)
{
    EndEachSignalWhileTheDisplayDoesNotAnswer(Moment::Connecting, {SIGTERM},
                                              Mask::RealtimeSignalsBlocked);
}
