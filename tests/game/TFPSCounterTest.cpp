/*
 * Checks the FPS counter on a manual clock: the first update takes the raw rate, later ones blend
 * it in, and the minimum and maximum follow the raw rates.
 */
#include <gtest/gtest.h>

#include "game/TFPSCounter.h"
#include "platform/Clock.h"

TEST(TFPSCounter, FirstUpdateTakesTheRawRateThenSmooths)
{
    platform::ManualClock clock(10000);
    auto fps = TFPSCounter::Create();
    EXPECT_FLOAT_EQ(fps->getFPS(), -1);
    EXPECT_FLOAT_EQ(fps->getMinFPS(), 1000);
    clock.Advance(20);
    fps->Update();
    // 20 ms since creation gives 1000 / 20 = 50, reported as 50.5.
    EXPECT_FLOAT_EQ(fps->getFPS(), 50.5f);
    clock.Advance(10);
    fps->Update();
    // Keeps 95% of the old value and adds 5% of the new raw rate, 1000 / 10 + 0.5 = 100.5.
    EXPECT_FLOAT_EQ(fps->getFPS(), 0.95f * 50.5f + 0.05f * 100.5f);
    EXPECT_FLOAT_EQ(fps->getMaxFPS(), 100.5f);
    EXPECT_FLOAT_EQ(fps->getMinFPS(), 50.5f);
}

TEST(TFPSCounter, UpdatesWithinOneMillisecondCountAsOneApart)
{
    platform::ManualClock clock(500);
    auto fps = TFPSCounter::Create();
    fps->Update();
    // An update in the same millisecond counts as 1 ms, giving 1000 + 0.5.
    EXPECT_FLOAT_EQ(fps->getFPS(), 1000.5f);
    EXPECT_FLOAT_EQ(fps->getMaxFPS(), 1000.5f);
}
