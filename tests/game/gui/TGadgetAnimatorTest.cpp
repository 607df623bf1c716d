/*
 * Checks how TGadgetAnimator moves a gadget on a hand-set clock. Each getCurrentPos call hands
 * back only the offset change since the previous call, so the tests add the changes up to follow
 * the position. The cases are a spiral that closes to rest, a single late frame that jumps
 * straight back to rest, and timing that begins at the first position query.
 */
#include <gtest/gtest.h>

#include "game/gui/TGadgetAnimator.h"
#include "platform/Clock.h"

using platform::ManualClock;

TEST(GadgetAnimatorTest, PressAnimationSpiralsInAndItsStepsSumToRest)
{
    ManualClock clock(5000);
    // Trace parameters: 500 ms, three turns (1080 degrees at p 1) and radius 1.
    auto a = TGadgetAnimator::Create(500, 3.0f, 1.0f);
    ASSERT_TRUE(a);
    // Offsets worked out by hand: p = 1 - t / 500, angle = p * 1080 degrees,
    // radius = p * p.
    struct Step {
        int at;
        float x, y;
    };
    const Step steps[] = {
        {0, 1.0f, 0.0f},               // p 1: 1080 degrees, radius 1
        {100, -0.517771f, 0.376183f},  // p 0.8: 144 degrees, radius 0.64
        {250, -0.25f, 0.0f},           // p 0.5: 180 degrees, radius 0.25
        {500, 0.0f, 0.0f},
    };
    float sumX = 0, sumY = 0;
    for (const Step& s : steps) {
        clock.Set(5000 + s.at);
        float dx = 0, dy = 0;
        a->getCurrentPos(dx, dy);
        sumX += dx;
        sumY += dy;
        // The running sum is the position, since each query returns only the move made since the
        // last one.
        EXPECT_NEAR(sumX, s.x, 1e-5) << s.at;
        EXPECT_NEAR(sumY, s.y, 1e-5) << s.at;
        EXPECT_EQ(a->isValid(), 1) << s.at;
    }
    // The animation stays valid through t = 500 ms and ends one millisecond later.
    clock.Set(5501);
    EXPECT_EQ(a->isValid(), 0);
}

TEST(GadgetAnimatorTest, ALateFrameReturnsToRest)
{
    ManualClock clock(5000);
    auto a = TGadgetAnimator::Create(500, 4.0f, 4.0f);
    float dx = 0, dy = 0;
    a->getCurrentPos(dx, dy);
    EXPECT_NEAR(dx, 4.0f, 1e-5);
    // Four turns at radius 4 start at (4, 0); a query after the end returns the whole way back,
    // -4, in one step.
    clock.Advance(1000);
    a->getCurrentPos(dx, dy);
    EXPECT_NEAR(dx, -4.0f, 1e-5);
    EXPECT_NEAR(dy, 0.0f, 1e-5);
    EXPECT_EQ(a->last_x, 0);
    EXPECT_EQ(a->last_y, 0);
    EXPECT_EQ(a->isValid(), 0);
}

TEST(GadgetAnimatorTest, TheClockStartsAtTheFirstQuery)
{
    ManualClock clock(5000);
    auto a = TGadgetAnimator::Create(500, 3.0f, 1.0f);
    // Timing begins at the first position query, not at Create, so ten seconds later the animation
    // is still valid.
    EXPECT_EQ(a->startMS, -1);
    clock.Advance(10000);
    EXPECT_EQ(a->isValid(), 1);
    float dx = 0, dy = 0;
    a->getCurrentPos(dx, dy);
    EXPECT_EQ(a->startMS, 15000);
    EXPECT_NEAR(dx, 1.0f, 1e-5);
}
