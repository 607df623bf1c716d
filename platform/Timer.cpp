#include "platform/Timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/PlatformState.h"
#include "platform/SystemInternal.h"

namespace platform {
namespace {

// Ticks posted by the timer thread, waiting for the main thread's pump. The
// thread only touches this table; the timers themselves are main-thread objects.
struct Posted {
    Timer* timer = nullptr;
    int pending = 0;
    double periodMs = 0;
    double nextDueMs = 0;
    bool threadStarted = true;  // false until the first pump after the timer was made
};

// Never destroyed: SDL's timer thread may still post a tick while the
// program's static objects are torn down at exit.
std::mutex& TableMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<int, Posted>& Table()
{
    static auto* table = new std::map<int, Posted>;
    return *table;
}

// The id of the next timer, and whether timers tick only when a test fires them.
struct TimerSettings {
    int nextId = 1;
    bool manualMode = false;

    bool operator==(const TimerSettings&) const = default;
};

TimerSettings& Settings()
{
    static TimerSettings settings;
    return settings;
}
// Told when a tick is posted; guarded by the table's mutex.
std::condition_variable& TickPosted()
{
    static auto* posted = new std::condition_variable;
    return *posted;
}

// How often the system's events are handled while a wait sleeps.
constexpr int kEventPollMs = 5;

// A thread that falls this far behind (a suspended machine) starts afresh
// instead of firing the missed ticks in a burst.
constexpr double kMaxLagMs = 1000;

// Runs on SDL's timer thread: counts one tick and schedules the next one
// from the ideal time, so the rate does not drift with the thread's lateness.
Uint32 OnSdlTimer(Uint32, void* param)
{
    int id = static_cast<int>(reinterpret_cast<intptr_t>(param));
    Uint32 next = 0;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        auto it = Table().find(id);
        if (it == Table().end()) return 0;
        Posted& p = it->second;
        ++p.pending;
        double now = static_cast<double>(SDL_GetTicks64());
        p.nextDueMs += p.periodMs;
        if (now - p.nextDueMs > kMaxLagMs) p.nextDueMs = now + p.periodMs;
        next = static_cast<Uint32>(std::max(1.0, p.nextDueMs - now + 0.5));
    }
    TickPosted().notify_all();
    return next;
}

}  // namespace

struct Timer::Impl {
    int id = 0;
    SDL_TimerID sdlTimer = 0;
    bool running = false;  // a thread posts ticks
};

Timer::Timer(double hz, bool emitEvents)
    : hz_(hz), emit_(emitEvents), impl_(std::make_shared<Impl>())
{
}

std::shared_ptr<Timer> Timer::Create(double hz, bool emitEvents)
{
    if (!(hz > 0)) return nullptr;
    std::shared_ptr<Timer> timer(new Timer(hz, emitEvents));
    Impl& impl = *timer->impl_;
    // The period in whole milliseconds, as the system's timers count; rates
    // too slow for their 32-bit count wait as long as it holds (~24 days).
    constexpr double kLongestPeriod = 2147483647.0;
    double period = std::clamp(std::floor(1000.0 / hz), 1.0, kLongestPeriod);
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        impl.id = Settings().nextId++;
        Table()[impl.id] = Posted{timer.get(), 0, period, 0};
    }
    if (Settings().manualMode) return timer;

    // The events start now, so end signals are heard from here on. The thread
    // that posts the ticks waits for the next pump (StartThread): a program
    // makes its frame timer just before it opens its window, and the window
    // system starts a third faster while the process has one thread only:
    // the C library takes no locks then, and that start reads its input
    // method's tables a character at a time.
    static bool eventsStarted = false;
    if (!eventsStarted) eventsStarted = detail::StartSdl(SDL_INIT_EVENTS);
    if (!eventsStarted) {
        timer->Stop();
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        Posted& p = Table()[impl.id];
        p.nextDueMs = static_cast<double>(SDL_GetTicks64()) + period;
        p.threadStarted = false;
    }
    impl.running = true;
    return timer;
}

void Timer::StartThread()
{
    // SDL's timer thread, started once here, leaves the end signals to the
    // main thread. Without it no timer ticks: the program cannot go on.
    static bool sdlTried = false;
    static bool sdlStarted = false;
    if (!sdlTried) {
        sdlTried = true;
        std::string why;
        {
            detail::EndSignalsBlocked blocked;
            sdlStarted = detail::StartSdl(SDL_INIT_TIMER, &why);
        }
        if (!sdlStarted) detail::CannotStart("timer thread", why);
    }
    Uint32 delay = 0;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        auto it = Table().find(impl_->id);
        if (it == Table().end() || it->second.threadStarted) return;
        Posted& p = it->second;
        p.threadStarted = true;
        // The ticks that fell due since the timer was made count as the
        // thread would have posted them.
        double now = static_cast<double>(SDL_GetTicks64());
        if (now >= p.nextDueMs) {
            double missed = std::floor((now - p.nextDueMs) / p.periodMs) + 1;
            p.pending += static_cast<int>(missed);
            p.nextDueMs += missed * p.periodMs;
        }
        delay = static_cast<Uint32>(std::max(1.0, p.nextDueMs - now + 0.5));
    }
    if (sdlStarted) {
        // And again here, where SDL starts its thread anew should it have ended.
        detail::EndSignalsBlocked blocked;
        impl_->sdlTimer = SDL_AddTimer(delay, OnSdlTimer,
                                       reinterpret_cast<void*>(static_cast<intptr_t>(impl_->id)));
    }
    // Without its thread the timer never ticks, and a wait for it returns at once.
    if (impl_->sdlTimer == 0) {
        if (sdlStarted) detail::CannotStart("timer", SDL_GetError());
        Stop();
    }
}

Timer::~Timer()
{
    Stop();
}

void Timer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        Table().erase(impl_->id);
    }
    // The thread finds no entry any more and ends the SDL timer itself should
    // it be running the callback right now.
    if (impl_->sdlTimer != 0) SDL_RemoveTimer(impl_->sdlTimer);
    impl_->sdlTimer = 0;
    impl_->running = false;
}

int Timer::Wait()
{
    for (;;) {
        PollSystem();
        if (ticks_ != waited_) {
            int n = ticks_ - waited_;
            waited_ = ticks_;
            return n;
        }
        // Nothing will tick: a stopped timer, or manual mode without a fired
        // tick; inside a hook nothing is pumped, so nothing would arrive.
        if (!impl_->running || detail::Pumping() || detail::DisplayGone()) return 0;
        // Sleeps until a tick is posted, waking every few milliseconds so the
        // system's events are still handled meanwhile. Not SDL's wait for
        // events: its wake-up from the timer thread is a call to the window
        // system off the main thread, which a lost display makes fatal there.
        std::unique_lock<std::mutex> lock(TableMutex());
        TickPosted().wait_for(lock, std::chrono::milliseconds(kEventPollMs), [] {
            for (const auto& entry : Table())
                if (entry.second.pending > 0) return true;
            return false;
        });
    }
}

void Timer::SetManualMode(bool on)
{
    Settings().manualMode = on;
}

void Timer::FireTick()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(impl_->id);
    if (it != Table().end()) ++it->second.pending;
}

void Timer::DeliverTick()
{
    ++ticks_;
    if (!emit_) return;
    Event e;
    e.id = EVENT_TIMERTICK;
    e.data = ticks_;
    e.source = this;
    // Nothing of this timer is touched after the hooks: one of them may release it.
    EmitEvent(e);
}

namespace detail {

void DeliverPostedTicks()
{
    std::vector<Timer*> unstarted;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        for (const auto& entry : Table())
            if (!entry.second.threadStarted) unstarted.push_back(entry.second.timer);
    }
    for (Timer* timer : unstarted) timer->StartThread();
    // Only the ticks posted before this call; ticks posted while the hooks run
    // wait for the next pump.
    std::vector<std::pair<int, int>> due;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        for (auto& [id, p] : Table())
            if (p.pending > 0) {
                due.emplace_back(id, p.pending);
                p.pending = 0;
            }
    }
    for (auto [id, count] : due) {
        for (int i = 0; i < count; ++i) {
            Timer* timer = nullptr;
            {
                std::lock_guard<std::mutex> lock(TableMutex());
                auto it = Table().find(id);
                if (it == Table().end()) break;  // stopped meanwhile: its ticks are dropped
                timer = it->second.timer;
            }
            timer->DeliverTick();
        }
    }
}

}  // namespace detail

namespace detail {

StatePiece TimerStatePiece()
{
    // Only with no timer alive: ids would be given out again.
    return WholeState("timer settings", Settings);
}

}  // namespace detail

}  // namespace platform
