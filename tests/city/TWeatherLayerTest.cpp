/*
 * Tests the weather layer's daily step against a second generator seeded the same way. Each
 * expected draw is repeated on expected in the same order the layer takes it from random, so a
 * test checks both the drawn values and that no extra numbers were used. The fixture gives the map
 * only a day counter and a generator pointer. A test sets currentDay, calls nextDay and reads the
 * mode and the three day markers lastDay, untilChangeDay and nextUpdateDay.
 */
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "city/TLayer.h"
#include "city/TWeatherLayer.h"
#include "datautil/TFastRandom.h"

namespace {

// A bare map carrying only what the weather reads: the day and the generator.
struct WeatherDays : ::testing::Test {
    TFastRandom random;
    // Never handed to the layer: it replays the layer's draws to predict their values.
    TFastRandom expected;
    std::shared_ptr<TLayer> map = std::make_shared<TLayer>();
    std::shared_ptr<TWeatherLayer> weather;

    void SetUp() override
    {
        random.setSeed(4711);
        expected.setSeed(4711);
        map->random = &random;
        weather = TWeatherLayer::_create(map.get());
    }
};

}  // namespace

TEST_F(WeatherDays, ANewLayerHoldsModeThree)
{
    EXPECT_EQ(weather->currentMode, 3);
    EXPECT_EQ(weather->lastMode, 0);
    EXPECT_EQ(weather->lastDay, 0);
    EXPECT_EQ(weather->untilChangeDay, 0);
    EXPECT_EQ(weather->nextUpdateDay, 0);
    EXPECT_EQ(weather->layer, map.get());
}

TEST_F(WeatherDays, TheFirstDayStartsAChangeAndLaterDaysWaitForTheNext)
{
    map->currentDay = 0;
    weather->nextDay();
    // These three draws must come in the layer's own order (length, hold, mode), or the predicted
    // values belong to the wrong draws.
    int length = expected.GetIntIn(1, 3);
    int hold = expected.GetIntIn(1, 4);
    int mode = expected.GetIntIn(0, 6);
    EXPECT_EQ(weather->lastMode, 3);
    EXPECT_EQ(weather->lastDay, 0);
    EXPECT_EQ(weather->untilChangeDay, length);
    // On day 0 the change lasts length days, then holds for hold more; for example, length 2 and
    // hold 3 give untilChangeDay 2 and nextUpdateDay 5.
    EXPECT_EQ(weather->nextUpdateDay, length + hold);
    EXPECT_EQ(weather->currentMode, mode);

    // The days before the next change draw nothing.
    for (int day = 1; day < length + hold; ++day) {
        map->currentDay = day;
        weather->nextDay();
        EXPECT_EQ(weather->lastDay, 0);
        EXPECT_EQ(weather->currentMode, mode);
    }
    // Drawing once from copies compares the two generator states without moving either, which
    // shows the waiting days used up no numbers.
    TFastRandom probe = random;
    EXPECT_EQ(probe.GetInt(), TFastRandom(expected).GetInt());

    // Days may be skipped: the change comes on the first new day at or after.
    int day = length + hold + 3;
    map->currentDay = day;
    weather->nextDay();
    int length2 = expected.GetIntIn(1, 3);
    int hold2 = expected.GetIntIn(1, 4);
    int mode2 = expected.GetIntIn(0, 6);
    EXPECT_EQ(weather->lastMode, mode);
    EXPECT_EQ(weather->lastDay, day);
    // The markers count from the day the update actually ran, so skipping three days shifts the
    // whole next cycle by three.
    EXPECT_EQ(weather->untilChangeDay, day + length2);
    EXPECT_EQ(weather->nextUpdateDay, day + length2 + hold2);
    EXPECT_EQ(weather->currentMode, mode2);
}

TEST_F(WeatherDays, ChangesLastOneToThreeDaysAndHoldOneToFour)
{
    std::set<int> lengths;
    std::set<int> holds;
    std::set<int> modes;
    // 2000 days give hundreds of changes, enough for every value of each range to appear.
    for (int day = 0; day < 2000; ++day) {
        map->currentDay = day;
        int before = weather->nextUpdateDay;
        weather->nextDay();
        // Days before the previous nextUpdateDay draw nothing, so they are skipped and the sets
        // collect only fresh changes.
        if (day < before) continue;
        EXPECT_EQ(weather->lastDay, day);
        lengths.insert(weather->untilChangeDay - weather->lastDay);
        holds.insert(weather->nextUpdateDay - weather->untilChangeDay);
        modes.insert(weather->currentMode);
    }
    EXPECT_EQ(lengths, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(holds, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(modes, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(WeatherDays, WithoutAGeneratorTheWeatherStays)
{
    // With no generator, nextDay draws nothing and the values of a new layer stay.
    map->random = nullptr;
    weather->nextDay();
    EXPECT_EQ(weather->currentMode, 3);
    EXPECT_EQ(weather->nextUpdateDay, 0);
}
