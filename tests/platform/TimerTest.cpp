#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/Timer.h"

using namespace platform;

namespace {

struct TickLog : Object {
    std::vector<int> data;
    std::vector<Object*> sources;
    std::vector<std::thread::id> threads;
};

void OnTick(const Event& e, Object* ctx)
{
    if (e.id != EVENT_TIMERTICK) return;
    auto* log = static_cast<TickLog*>(ctx);
    log->data.push_back(e.data);
    log->sources.push_back(e.source);
    log->threads.push_back(std::this_thread::get_id());
}

class ManualTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearHooks();
        Timer::SetManualMode(true);
        AddHook(OnTick, &log, 0);
    }
    void TearDown() override
    {
        Timer::SetManualMode(false);
        ClearHooks();
    }
    TickLog log;
};

}  // namespace

TEST_F(ManualTimerTest, EveryTickIsOneEventNeverMerged)
{
    auto clock = Timer::Create(8, true);
    ASSERT_TRUE(clock);
    clock->FireTick();
    clock->FireTick();
    clock->FireTick();
    EXPECT_TRUE(log.data.empty()) << "ticks wait for the main thread's pump";
    PollSystem();
    EXPECT_EQ(log.data, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.sources, (std::vector<Object*>(3, clock.get())));
    EXPECT_EQ(clock->Ticks(), 3);
}

TEST_F(ManualTimerTest, WaitAbsorbsTicksAndSilentTimersEmitNothing)
{
    auto frame = Timer::Create(60);
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->Hz(), 60);
    frame->FireTick();
    frame->FireTick();
    EXPECT_EQ(frame->Wait(), 2);
    EXPECT_EQ(frame->Ticks(), 2);
    // No tick since the last wait, and nothing will tick in manual mode.
    EXPECT_EQ(frame->Wait(), 0);
    frame->FireTick();
    EXPECT_EQ(frame->Wait(), 1);
    EXPECT_TRUE(log.data.empty());
}

TEST_F(ManualTimerTest, StopDropsPendingTicksAndIsSafeTwice)
{
    auto t = Timer::Create(10, true);
    t->FireTick();
    t->Stop();
    t->Stop();
    t->FireTick();
    PollSystem();
    EXPECT_TRUE(log.data.empty());
    EXPECT_EQ(t->Ticks(), 0);
    EXPECT_EQ(t->Wait(), 0);
}

TEST_F(ManualTimerTest, RateMustBePositive)
{
    EXPECT_FALSE(Timer::Create(0));
    EXPECT_FALSE(Timer::Create(-8));
}

namespace {

// Releases the timer it holds when that timer's tick arrives, and stops another one.
struct Releaser : Object {
    TimerPtr own;
    TimerPtr other;
    int ticks = 0;
};

void ReleaseOnTick(const Event& e, Object* ctx)
{
    auto* r = static_cast<Releaser*>(ctx);
    if (e.id != EVENT_TIMERTICK || e.source != r->own.get()) return;
    ++r->ticks;
    r->other->Stop();
    r->own.reset();
}

}  // namespace

TEST_F(ManualTimerTest, TimersMayBeReleasedAndStoppedFromInsideTheirHooks)
{
    Releaser r;
    r.own = Timer::Create(10, true);
    r.other = Timer::Create(10, true);
    AddHook(ReleaseOnTick, &r, 100);
    Object* own = r.own.get();
    r.own->FireTick();
    r.own->FireTick();
    r.other->FireTick();
    PollSystem();
    EXPECT_EQ(r.ticks, 1);
    EXPECT_FALSE(r.own);
    // The released timer's second tick and the stopped timer's pending tick are dropped.
    EXPECT_EQ(log.sources, (std::vector<Object*>{own}));
}

TEST(RealTimerTest, TicksArriveOnTheMainThreadDuringWait)
{
    ClearHooks();
    TickLog log;
    AddHook(OnTick, &log, 0);
    auto t = Timer::Create(200, true);  // every 5 ms
    ASSERT_TRUE(t);
    int total = 0;
    while (total < 3) {
        int n = t->Wait();
        EXPECT_GE(n, 1);
        total += n;
    }
    t->Stop();
    EXPECT_EQ(t->Ticks(), total);
    ASSERT_EQ(static_cast<int>(log.data.size()), total);
    for (size_t i = 0; i < log.data.size(); ++i) {
        EXPECT_EQ(log.data[i], static_cast<int>(i) + 1);
        EXPECT_EQ(log.threads[i], std::this_thread::get_id());
    }
    ClearHooks();
}

namespace {

// The number of this process's threads.
size_t ThreadCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Ends the process with 0 when a real timer starts no thread before the next
// pump and one at it; with the number of the failed step otherwise.
void CheckTheThreadWaitsForThePump()
{
    const size_t threads = ThreadCount();
    auto stopped = Timer::Create(1000);
    if (!stopped) std::_Exit(1);
    stopped->Stop();
    PollSystem();
    // A timer stopped before the pump needs no thread.
    if (ThreadCount() != threads) std::_Exit(2);
    auto t = Timer::Create(1000);
    if (!t) std::_Exit(3);
    if (ThreadCount() != threads) std::_Exit(4);
    PollSystem();
    if (ThreadCount() != threads + 1) std::_Exit(5);
    if (t->Wait() < 1) std::_Exit(6);
    std::_Exit(0);
}

}  // namespace

// The window is opened right after the frame timer is made; it starts much
// faster in a process with one thread, so the timer's thread waits for the
// next pump.
TEST(RealTimerTest, TheTickThreadStartsAtTheNextPump)
{
    // In a process of its own: SDL keeps one timer thread for all timers,
    // which earlier tests may have started.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckTheThreadWaitsForThePump(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(RealTimerTest, RatesTooSlowForTheSystemsTimersNeverTick)
{
    ClearHooks();
    // Periods beyond what the system's millisecond timers hold (and the
    // division's overflow for the slowest rates) must not wrap to short ones.
    std::vector<TimerPtr> slow;
    for (double hz : {1e-300, 1e-12, 1e-7}) {
        slow.push_back(Timer::Create(hz));
        ASSERT_TRUE(slow.back()) << hz;
        EXPECT_DOUBLE_EQ(slow.back()->Hz(), hz);
    }
    auto reference = Timer::Create(200);  // every 5 ms
    ASSERT_TRUE(reference);
    int total = 0;
    while (total < 4) total += reference->Wait();
    for (const TimerPtr& t : slow) {
        EXPECT_EQ(t->Ticks(), 0) << t->Hz();
        t->Stop();
    }
    reference->Stop();
}

namespace {

struct Waiter : Object {
    TimerPtr timer;
    int result = -1;
};

void WaitInHook(const Event& e, Object* ctx)
{
    auto* w = static_cast<Waiter*>(ctx);
    if (e.id == EVENT_TIMERTICK && e.source != w->timer.get()) w->result = w->timer->Wait();
}

}  // namespace

TEST(RealTimerTest, WaitingInsideAHookReturnsAtOnce)
{
    ClearHooks();
    Waiter w;
    // A real, running timer, too slow to tick during the test (a faster one
    // may have a tick delivered before the hook runs, which Wait then counts).
    w.timer = Timer::Create(1);
    ASSERT_TRUE(w.timer);
    AddHook(WaitInHook, &w, 0);
    Timer::SetManualMode(true);
    auto trigger = Timer::Create(10, true);
    Timer::SetManualMode(false);
    trigger->FireTick();
    PollSystem();
    EXPECT_EQ(w.result, 0);
    ClearHooks();
}
