// The end of the process meeting a write (StopOtherWrites): every step of a
// write that must not be cut passes one gate, which the thread that ends
// the process takes and keeps once the other writers are out of it; and the
// moments of a write that a test may act at.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/FilesInternal.h"

namespace platform {

namespace {

struct StopState {
    // Held around each step that must not be cut.
    std::timed_mutex gate;
    // The thread that stopped the others' writes (0: none did), whose own
    // writes go on.
    std::atomic<pid_t> stopper{0};
    // Whether the stopper took the gate for good.
    std::atomic<bool> kept{false};
    std::mutex temporariesLock;
    std::vector<std::string> temporaries;
    std::function<void(WriteMoment)> hook;
};

// Never destroyed: writers may still wait at the gate while the process
// ends.
StopState& State()
{
    static StopState* const state = new StopState;
    return *state;
}

bool StoppedByAnother()
{
    const pid_t stopper = State().stopper.load();
    return stopper != 0 && stopper != gettid();
}

[[noreturn]] void WaitForEver()
{
    detail::AtMoment(WriteMoment::Stopped);
    for (;;) pause();
}

}  // namespace

void StopOtherWrites()
{
    pid_t none = 0;
    State().stopper.compare_exchange_strong(none, gettid());
}

bool OtherWritesStopped(int64_t until)
{
    StopOtherWrites();
    StopState& state = State();
    if (state.stopper.load() != gettid()) return false;
    if (state.kept.load()) return true;
    const auto left = std::chrono::milliseconds(std::max<int64_t>(until - MonotonicMillis(), 0));
    if (!state.gate.try_lock_until(std::chrono::steady_clock::now() + left)) return false;
    state.kept.store(true);
    const std::lock_guard lock(state.temporariesLock);
    for (const std::string& temporary : state.temporaries) unlink(temporary.c_str());
    state.temporaries.clear();
    return true;
}

void detail::StopIfStopped()
{
    if (StoppedByAnother()) WaitForEver();
}

detail::WriteStep::WriteStep()
{
    StopState& state = State();
    // The ending thread's own writes (its rescues) never wait for another's,
    // not even one stuck in a write that did not let the gate go in time.
    if (state.stopper.load() == gettid()) return;
    // Once the gate is kept, a writer would wait at it for ever anyway.
    if (state.kept.load()) WaitForEver();
    state.gate.lock();
    held_ = true;
}

detail::WriteStep::~WriteStep()
{
    if (held_) State().gate.unlock();
}

bool detail::WriteStep::Stopped() const
{
    return StoppedByAnother();
}

void detail::WriteStep::WaitForTheEnd()
{
    if (held_) State().gate.unlock();
    held_ = false;
    WaitForEver();
}

void detail::AddTemporary(const std::string& path)
{
    StopState& state = State();
    const std::lock_guard lock(state.temporariesLock);
    state.temporaries.push_back(path);
}

void detail::DropTemporary(const std::string& path)
{
    StopState& state = State();
    const std::lock_guard lock(state.temporariesLock);
    const auto found = std::find(state.temporaries.begin(), state.temporaries.end(), path);
    if (found != state.temporaries.end()) state.temporaries.erase(found);
}

void SetWriteMomentHookForTests(std::function<void(WriteMoment)> hook)
{
    State().hook = std::move(hook);
}

void detail::AtMoment(WriteMoment moment)
{
    if (const auto& hook = State().hook) hook(moment);
}

}  // namespace platform
