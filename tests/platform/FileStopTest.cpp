#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/platform/ChildProcess.h"
#include "tests/platform/FileFixtures.h"

// The end of the process meeting a write of another thread: the write is
// finished or undone, never cut, and leaves no temporary.

using namespace platform;

namespace {

// Where the writing thread is, for the thread that ends the process: held
// at one moment of its write until that thread lets it go on, stopped for
// good, or returned.
struct Writer {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false, goOn = false, stopped = false, returned = false;

    void Set(bool Writer::*flag)
    {
        const std::lock_guard guard(lock);
        this->*flag = true;
        changed.notify_all();
    }
    // On the writing thread.
    void Hold()
    {
        std::unique_lock guard(lock);
        held = true;
        changed.notify_all();
        changed.wait(guard, [&] { return goOn; });
    }
    // True once the flag is set; false when half a minute passes first, as it
    // does only where the write never gets there.
    bool Await(const bool Writer::*flag)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return this->*flag; });
    }
    bool Ended()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30),
                                [&] { return stopped || returned; });
    }
};

enum class Way { Replacing, InPlace, New };

// When the end comes: the writer held at its moment goes on once writes are
// stopped and stops itself; the ending thread takes the gate while the
// writer is held outside it; the end's time passes while the writer holds
// the gate, the ending thread writes its rescues all the same, and the
// writer then stops itself; the writes were stopped before it began.
enum class Order { ThenGoOn, WhileHeld, TooLate, Before };

// What the file holds: "old", "new", "none", or "other" bytes.
std::string Holds(const std::string& path, const std::string& old, const std::string& made)
{
    if (!Exists(path)) return "none";
    const auto bytes = ReadWholeFile(path);
    return bytes == old ? "old" : bytes == made ? "new" : "other";
}

}  // namespace

// The editor's watch of the end writes its rescues and ends the process
// while the main thread may be saving: a write cut there left the file
// half new, or a temporary beside it. Stopped, another thread's write
// finishes or undoes what it began at its next point where nothing is cut,
// removes its temporary, and never returns; the ending thread's own writes
// go on. Each case runs in a child that ends as the editor does, with the
// writer still waiting.
TEST(Files, AWriteThatTheEndMeetsIsFinishedOrUndoneAndLeavesNoTemporary)
{
    constexpr size_t kMebibyte = size_t{1} << 20;
    const std::string old(3 * kMebibyte + 5, 'o'), made(3 * kMebibyte + 7, 'n');
    const struct {
        std::string what;
        Way way;
        WriteMoment moment;
        int nth;  // the moment's nth time
        Order order;
        std::string holds;
    } cases[] = {
        {"replacing, once the temporary is whole", Way::Replacing, WriteMoment::TemporaryWritten, 1,
         Order::ThenGoOn, "old"},
        {"replacing, before the look and the rename", Way::Replacing, WriteMoment::Naming, 1,
         Order::ThenGoOn, "old"},
        {"replacing, the gate taken while the temporary is written", Way::Replacing,
         WriteMoment::TemporaryWritten, 1, Order::WhileHeld, "old"},
        {"replacing, begun once the writes were stopped", Way::Replacing, WriteMoment::Naming, 1,
         Order::Before, "old"},
        {"in place, after its first piece", Way::InPlace, WriteMoment::PieceWritten, 1,
         Order::ThenGoOn, "old"},
        {"in place, after its last piece", Way::InPlace, WriteMoment::PieceWritten, 4,
         Order::ThenGoOn, "new"},
        {"in place, the end's time passed during a piece", Way::InPlace, WriteMoment::PieceWritten,
         2, Order::TooLate, "old"},
        {"a new file, before it takes its name", Way::New, WriteMoment::Naming, 1, Order::ThenGoOn,
         "none"},
        {"a new file, the gate taken while it is written", Way::New, WriteMoment::Naming, 1,
         Order::WhileHeld, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = MakeTempDir();
        const std::string path = dir + "/p.ini";
        if (c.way != Way::New) Touch(path, old);
        if (c.way == Way::InPlace) {
            ASSERT_EQ(link(path.c_str(), (dir + "/q.ini").c_str()), 0);
        }
        // Left by a process killed long ago: a write that begins by a
        // temporary removes it.
        const std::string stale = ".p.ini.tmp" + std::to_string(EndedProcess());
        if (c.order == Order::Before) Touch(dir + "/" + stale);
        const ChildOutcome outcome = RunInChild([&](std::string& report) {
            // A write that waits for ever where it must not (a rescue at the
            // gate) ends the case instead of holding it up.
            alarm(60);
            // Left to the writer, which outlives this function.
            auto* writer = new Writer;
            int times = 0;
            SetWriteMomentHookForTests([&c, writer, times](WriteMoment moment) mutable {
                if (moment == WriteMoment::Stopped) writer->Set(&Writer::stopped);
                if (moment == c.moment && ++times == c.nth) writer->Hold();
            });
            if (c.order == Order::Before) StopOtherWrites();
            std::thread([&c, writer, path, made] {
                if (c.way == Way::New)
                    WriteNewFile(path, made);
                else
                    WriteFileAtomicOrInPlace(path, made);
                writer->Set(&Writer::returned);
            }).detach();
            const auto later = [] { return MonotonicMillis() + 60000; };
            // The ending thread's own writes go on.
            const auto rescue = [&] {
                return WriteNewFile(dir + "/rescue.ini", "rescue") == NewFileResult::Written &&
                       WriteFileAtomicOrInPlace(dir + "/rescue.ini", "rescued");
            };
            bool inTime = true, rescued = false;
            report = "the writer never came to its moment";
            if (c.order != Order::Before && !writer->Await(&Writer::held)) return 2;
            if (c.order != Order::Before) StopOtherWrites();
            if (c.order == Order::WhileHeld) {
                inTime = OtherWritesStopped(later());
                // Taken from the writer, which cannot name it now.
                report = "a temporary stayed once the gate was taken";
                if (HiddenNames(dir) != std::vector<std::string>{}) return 3;
            }
            report = "the writes stopped while one held the gate";
            if (c.order == Order::TooLate) {
                if (OtherWritesStopped(MonotonicMillis() - 1)) return 4;
                rescued = rescue();
            }
            writer->Set(&Writer::goOn);
            report = "the writer neither stopped nor returned";
            if (!writer->Ended()) return 5;
            if (c.order != Order::WhileHeld) inTime = OtherWritesStopped(later());
            if (c.order != Order::TooLate) rescued = rescue();
            report = std::string(writer->stopped ? "stopped" : "") +
                     (writer->returned ? " returned" : "") + (inTime ? "" : ", not in time") +
                     (rescued ? "" : ", no rescue");
            return 0;
        });
        ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal;
        ASSERT_EQ(outcome.code, 0) << outcome.report;
        EXPECT_EQ(outcome.report, "stopped");
        EXPECT_EQ(Holds(path, old, made), c.holds);
        if (c.way == Way::InPlace) {
            EXPECT_EQ(Holds(dir + "/q.ini", old, made), c.holds);
        }
        EXPECT_EQ(ReadWholeFile(dir + "/rescue.ini"), "rescued");
        // Nothing touched by a write begun once the writes were stopped.
        EXPECT_EQ(HiddenNames(dir), c.order == Order::Before ? std::vector<std::string>{stale}
                                                             : std::vector<std::string>{});
        std::system(("rm -rf " + dir).c_str());
    }
}
