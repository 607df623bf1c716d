// The game with a stream nobody reads (a launcher, a service manager, a
// terminal left on hold): no line it writes may hold it, so an end signal and
// the loss of its display still end it within a few seconds, and the line
// that says why it fails still arrives.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/game/GameProcess.h"
#include "tests/platform/FullStreams.h"
#include "tests/platform/XServer.h"

using namespace platform;

namespace {

constexpr double kStartSeconds = 60;
// How soon the game must end once it is asked to, or its display is gone:
// in its own time (QueuedSpan), which a machine busy with other work does
// not draw out. Far beyond it, on the wall clock, an end counts as none.
constexpr double kEndSeconds = 4;
constexpr double kStillRunsSeconds = 60;

enum class Moment { Loading, Playing };
enum class Ending { Signal, DisplayLost };

struct EndCase {
    const char* name;
    Moment moment;
    Ending ending;
    int code;
};

}  // namespace

// Standard error is a pipe nobody reads, full. The game is ended while it
// loads (the pipe filled before it starts), or once it plays: the pipe is
// then read from the start until the game shows its first frame of the map
// (no line of the game is dropped before, so the line that says so comes),
// and is filled then; the layout cannot be saved (a folder stands in its
// place), so its warning meets the full pipe as the game ends, and the lines
// the pipe owes its reader get their last wait.
TEST(GameOutput, AStandardErrorNobodyReadsNeverHoldsTheGame)
{
    const EndCase cases[] = {
        {"SIGTERM while loading", Moment::Loading, Ending::Signal, 0},
        {"display lost while loading", Moment::Loading, Ending::DisplayLost, 1},
        {"SIGTERM while playing", Moment::Playing, Ending::Signal, 0},
        {"display lost while playing", Moment::Playing, Ending::DisplayLost, 1},
    };
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(mkdir((folder / "data/plugins/zz").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileAtomic(folder / kMarkerPlugin, kUnknownPlugin));
    ASSERT_EQ(std::remove((folder / "cfg/gadgets.cfg").c_str()), 0);
    ASSERT_EQ(mkdir((folder / "cfg/gadgets.cfg").c_str(), 0755), 0);
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        TestPipe err;
        ASSERT_TRUE(err.ok());
        if (c.moment == Moment::Loading) {
            ASSERT_TRUE(FillPipeFromItsReadingEnd(err.reading()));
        }
        GameProcess game(folder, OnDisplay(server), {}, err.writing());
        err.CloseWriting();
        ASSERT_TRUE(game.started());
        if (c.moment == Moment::Playing) {
            // Read as it comes, whatever the pipe holds: for a user over the
            // kernel's soft limit on pipe buffers (parallel tests) a new pipe
            // holds 8 KiB and cannot be made larger.
            std::string read;
            ASSERT_TRUE(ReadUntil(err.reading(), "first map frame", kStartSeconds, read)) << read;
            EXPECT_EQ(read.find("dropped"), std::string::npos) << read;
            ASSERT_TRUE(FillPipeFromItsReadingEnd(err.reading()));
        }
        ASSERT_TRUE(game.WaitForStdout(kMarkerPlugin, kStartSeconds))
            << "the game did not get to its plugins";
        QueuedSpan toEnd(game.pid());
        if (c.ending == Ending::Signal)
            game.Signal(SIGTERM);
        else
            server.End();
        const bool ended = game.WaitForEnd(kStillRunsSeconds, &toEnd);
        ASSERT_TRUE(ended) << "the game still runs " << kStillRunsSeconds << " s later";
        EXPECT_EQ(game.ExitCode(), c.code) << "ended by signal " << game.TermSignal();
        EXPECT_LT(toEnd.OwnSeconds(), kEndSeconds) << toEnd.Told();
        EXPECT_EQ(FileType(folder / "cfg/gadgets.cfg"), FILETYPE_DIR);
        RecordProperty(std::string("seconds to end, ") + c.name,
                       std::to_string(toEnd.OwnSeconds()));
        RecordProperty(std::string("seconds to end on the wall clock, ") + c.name,
                       std::to_string(toEnd.WallMillis() / 1000));
    }
}

// A standard output nobody reads (full from the start) and no map: the line
// that says the game could not be loaded is dropped as it is written, kept
// as the last error line, and given at the end to a reader that comes once
// standard error has said why.
TEST(GameOutput, TheMapLoadErrorArrivesBehindAStuckStandardOutput)
{
    ProgramCopy folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(std::remove((folder / "data/maps/128/001r.png").c_str()), 0);
    TestPipe out;
    ASSERT_TRUE(out.ok());
    ASSERT_TRUE(FillPipeFromItsReadingEnd(out.reading()));
    GameProcess game(folder, {{"SDL_VIDEODRIVER", "dummy"}}, {}, -1, out.writing());
    out.CloseWriting();
    ASSERT_TRUE(game.started());
    // The game gives the line a last wait of half a second as it ends: the
    // reader looks often, and reads from the moment the reason is there.
    bool said = false;
    for (int i = 0; i < kStartSeconds * 200 && !said; ++i) {
        said = game.Stderr().find("cannot be loaded") != std::string::npos;
        if (!said) usleep(5000);
    }
    ASSERT_TRUE(said) << "the game never said why: " << game.Stderr();
    std::string read;
    ReadUntil(out.reading(), "\n", kStartSeconds, read);
    ASSERT_TRUE(game.WaitForEnd(kStartSeconds));
    EXPECT_EQ(game.ExitCode(), 1);
    // The filler has no line end: the line follows it.
    EXPECT_EQ(read.substr(std::min(read.size(), read.find_first_not_of('x'))),
              "Error, Game could not be loaded!\n");
}
