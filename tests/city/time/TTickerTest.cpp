#include <vector>

#include <gtest/gtest.h>

#include "city/time/TTicker.h"
#include "city/time/TWaiter.h"
#include "platform/Clock.h"

TEST(TTicker, EightPerSecondPolledEveryFiftyMilliseconds)
{
    platform::ManualClock clock(5000);
    auto ticker = TTicker::Create(8.0f);
    std::vector<int> got;
    int total = 0;
    for (int i = 0; i < 20; ++i) {
        clock.Advance(50);
        got.push_back(ticker->Get());
        total += got.back();
    }
    EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + 6), (std::vector<int>{0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(total, 8);  // 1000 ms: the fractions carried over
    EXPECT_EQ(ticker->lastms, 6000);

    for (int i = 0; i < 40; ++i) {
        clock.Advance(50);
        total += ticker->Get();
    }
    EXPECT_EQ(total, 24);

    // A long pause delivers all its ticks at once.
    clock.Advance(10000);
    EXPECT_EQ(ticker->Get(), 80);
    EXPECT_EQ(ticker->Get(), 0);

    ticker->Reset();
    clock.Advance(124);
    EXPECT_EQ(ticker->Get(), 0);
    clock.Advance(1);
    EXPECT_EQ(ticker->Get(), 1);
}

TEST(TTicker, FractionalTicksPeekAndConsume)
{
    platform::ManualClock clock;
    auto ticker = TTicker::Create(10.0f);  // one tick per 100 ms
    clock.Advance(50);
    EXPECT_FLOAT_EQ(ticker->GetF(1), 0.5f);
    clock.Advance(100);
    EXPECT_FLOAT_EQ(ticker->GetF(1), 1.5f);  // peeking consumes nothing
    EXPECT_FLOAT_EQ(ticker->GetF(0), 1.5f);
    EXPECT_EQ(ticker->GetF(0), 0.0f);
    EXPECT_EQ(ticker->GetF(1), 0.0f);  // nothing beyond what was consumed yet
    clock.Advance(20);
    EXPECT_FLOAT_EQ(ticker->GetF(1), 1.7f);  // the total again, not the difference
    EXPECT_FLOAT_EQ(ticker->GetF(0), 0.2f);
    // Get after GetF: the whole count 2 passes the consumed 1.7, the 0.3
    // between them truncates to no tick, and the count moves on to 2.
    clock.Advance(30);
    EXPECT_EQ(ticker->Get(), 0);
    EXPECT_EQ(ticker->lasttick, 2.0f);
    clock.Advance(100);
    EXPECT_EQ(ticker->Get(), 1);
}

TEST(TWaiter, CountsTowardsTheEndOfItsInterval)
{
    platform::ManualClock clock;
    auto waiter = TWaiter::Create(1000);
    EXPECT_EQ(waiter->Get(), -1000);
    clock.Advance(400);
    EXPECT_EQ(waiter->Get(), -600);
    clock.Advance(600);
    EXPECT_EQ(waiter->Get(), 0);
    clock.Advance(250);
    EXPECT_EQ(waiter->Get(), 250);
    EXPECT_EQ(waiter->Reset(-1), 0);  // same length, new start
    EXPECT_EQ(waiter->Get(), -1000);
    waiter->Reset(300);
    clock.Advance(100);
    EXPECT_EQ(waiter->Get(), -200);
}
