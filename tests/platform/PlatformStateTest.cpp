#include <gtest/gtest.h>

#include "platform/Events.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlatformState.h"
#include "platform/Random.h"
#include "platform/Timer.h"
#include "platform/Touch.h"

namespace {

void IgnoreEvent(const platform::Event&, platform::Object*) {}
int SaveNothing(platform::Object*)
{
    return 0;
}

}  // namespace

// Every module is used once, which leaves something in each module's state;
// after the one reset each equals a freshly made one, as in a program that
// has just started, and the display is closed.
TEST(PlatformState, TheResetLeavesEveryModuleAsAtTheStart)
{
    using namespace platform;
    for (const StatePiece& piece : PlatformStates())
        ASSERT_TRUE(piece.fresh()) << piece.name << " at the start";

    SetLogLevel(LogLevel::Warning);
    SeedRnd(7);
    AddHook(IgnoreEvent, nullptr, 0);
    SetMaskColor(255, 0, 255);
    Timer::SetManualMode(true);
    Timer::Create(10).reset();
    SetTouchDeviceForTests(true);
    PostSystemEvent(Event{EVENT_KEYDOWN, 65});
    ASSERT_TRUE(OpenGraphics(64, 48)) << GraphicsError();
    SetColor(1, 2, 3);
    SetDisplayLostHook(Callback<int()>(SaveNothing, nullptr), "nothing");
    for (const StatePiece& piece : PlatformStates())
        ASSERT_FALSE(piece.fresh()) << piece.name << " was never set";

    ResetPlatformState();
    for (const StatePiece& piece : PlatformStates())
        EXPECT_TRUE(piece.fresh()) << piece.name << " survived the reset";
    EXPECT_FALSE(GraphicsOpen());
    EXPECT_EQ(KeyDown(65), 0);
    int r = 0, g = 0, b = 0;
    GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
}

// A hook removed by the reset while an event is being dispatched is not
// called for the rest of that dispatch, as with ClearHooks.
TEST(PlatformState, TheResetDropsHooksDuringADispatch)
{
    using namespace platform;
    static int later = 0;
    AddHook([](const Event&, Object*) { ResetPlatformState(); }, nullptr, 1);
    AddHook([](const Event&, Object*) { ++later; }, nullptr, 0);
    EmitEvent(Event{EVENT_KEYDOWN, 65});
    EXPECT_EQ(later, 0);
    EmitEvent(Event{EVENT_KEYDOWN, 65});
    EXPECT_EQ(later, 0);
}
