#include <gtest/gtest.h>

#include "city/time/TTimeSystem.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/city/CityMapSupport.h"

using namespace citymap_test;

namespace {

struct FrameFixture : ::testing::Test {
    CityState state;
    platform::ManualClock clock{1000};
    TFastRandom random;
    std::shared_ptr<TLayer> map;

    void SetUp() override
    {
        platform::Timer::SetManualMode(true);
        TLayer::Init(320, 240);
        AddPlainPlugins();
        map = TLayer::Create(8, 8, &random);
        UseMoneyRule(*map);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y) map->_SetGround(x, y, 0, nullptr);
        map->midPosition(0);
    }
    void TearDown() override
    {
        map = nullptr;
        platform::Timer::SetManualMode(false);
    }
    // n ticks of the game clock, delivered as the main loop would.
    void tick(int n)
    {
        for (int i = 0; i < n; ++i) map->timeSystem->timer->FireTick();
        platform::PollSystem();
    }
    struct Date {
        int weekDay, day, month, year;
    };
    Date date() const { return {map->dateWeekDay, map->dateDay, map->dateMonth, map->dateYear}; }
};

}  // namespace

TEST_F(FrameFixture, TheFirstFrameStartsDayOneOfYearOne)
{
    EXPECT_EQ(map->currentDay, -1);
    EXPECT_EQ(map->dateDay, 0);
    map->_updateTime();
    EXPECT_EQ(map->currentDay, 0);
    EXPECT_FLOAT_EQ(map->currentDayPart, 0);
    const Date d = date();
    EXPECT_EQ(d.weekDay, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.year, 1);
}

TEST_F(FrameFixture, DaysMonthsAndYearsFollowTheClock)
{
    map->_updateTime();
    // 8 ticks a second of 4.8 / 8 hours: a day is 40 ticks, five seconds.
    EXPECT_FLOAT_EQ(map->timeSystem->getSpeedPerSecond(), 4.8f);
    tick(20);
    map->_updateTime();
    EXPECT_EQ(map->currentDay, 0);
    EXPECT_NEAR(map->currentDayPart, 0.5f, 1e-4);
    EXPECT_EQ(map->dateDay, 1);
    tick(20);
    map->_updateTime();
    EXPECT_EQ(map->currentDay, 1);
    EXPECT_EQ(date().day, 2);
    EXPECT_EQ(date().weekDay, 2);

    // Several days within one frame count as one new day: the date jumps.
    tick(40 * 30 + 1);  // one tick more keeps the sum clear of the day's border
    map->_updateTime();
    EXPECT_EQ(map->currentDay, 31);
    EXPECT_EQ(date().day, 1);
    EXPECT_EQ(date().month, 2);
    EXPECT_EQ(date().year, 1);

    map->timeSystem->SetHour(8766.0f + 1);
    map->_updateTime();
    EXPECT_EQ(date().year, 2);
    EXPECT_NEAR(map->hour, 8767.0f, 1e-2);
}

TEST_F(FrameFixture, GameSpeedScalesTheClockAndZeroStopsIt)
{
    map->_updateTime();
    map->setGameSpeed(0);
    EXPECT_FLOAT_EQ(map->getGameSpeed(), 0);
    tick(400);
    map->_updateTime();
    EXPECT_EQ(map->currentDay, 0);
    EXPECT_FLOAT_EQ(map->hour, 0);

    map->setGameSpeed(4);
    EXPECT_FLOAT_EQ(map->timeSystem->getSpeedPerSecond(), 19.2f);
    tick(11);  // a little over 1.25 seconds at speed 4: one day
    map->_updateTime();
    EXPECT_EQ(map->currentDay, 1);
    map->setGameSpeed(0.5f);
    EXPECT_FLOAT_EQ(map->timeSystem->getSpeedPerSecond(), 2.4f);
}

TEST_F(FrameFixture, FrameTimeFactorCountsSixtiethsOfASecond)
{
    platform::StartRecording(320, 240);
    EXPECT_FLOAT_EQ(map->getTimeSpeed(), 1.0f);
    clock.Advance(1000 / 30);
    map->Update(0, 0, 0, 0);
    EXPECT_NEAR(map->getTimeSpeed(), 2.0f, 0.05f);
    clock.Advance(1000 / 60);
    map->Update(0, 0, 0, 0);
    EXPECT_NEAR(map->getTimeSpeed(), 1.0f, 0.07f);
    EXPECT_FLOAT_EQ(map->pr, map->Time);
    // A frame runs the clock check too: the first one started day 0.
    EXPECT_EQ(map->currentDay, 0);
    EXPECT_EQ(map->dateYear, 1);
    // The drawing state is left reset: white, opaque, unrotated, at the zoom.
    int r = 0, g = 0, b = 0;
    platform::GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 1);
    platform::StopRecording();
    EXPECT_EQ(map->optRender, 0);  // two frames
}

TEST_F(FrameFixture, DateAndMoneyCallbacks)
{
    citymap_test::MoneyLedger game(100);
    map->setGetRealDateFunc({[](platform::Object*, int w, int d, int m, int y) {
                                 return std::to_string(w) + "|" + std::to_string(d) + "." +
                                        std::to_string(m) + "." + std::to_string(y);
                             },
                             &game});
    map->setGetRealMoneyFunc(
        {[](platform::Object*, float amount) { return std::to_string(static_cast<int>(amount)); },
         &game});
    game.TakeMoneyFor(*map);

    EXPECT_EQ(map->getRealDate(3, 14, 7, 2), "3|14.7.2");
    // Day 40 of year 0: 10 February, a Saturday in the game's week.
    EXPECT_EQ(map->getRealDateOfDay(40), "6|10.2.1");
    EXPECT_EQ(map->getRealMoney(-120.5f), "-120");
    EXPECT_EQ(map->enoughMoneyToBuy(100), 1);
    EXPECT_EQ(map->enoughMoneyToBuy(101), 0);
    EXPECT_EQ(map->expendMoney(101), 0);
    EXPECT_EQ(map->expendMoney(60), 1);
    EXPECT_FLOAT_EQ(game.money, 40);
    EXPECT_EQ(map->expendMoney(-50), 1);  // credits
    EXPECT_FLOAT_EQ(game.money, 90);

    // Unset, the show-money callback is skipped; set, it gets the thing and
    // the amount first and its object last.
    EXPECT_EQ(map->_callShowMoneyFunc(map.get(), 5), 0);
    game.WatchShownMoney(*map);
    map->_callShowMoneyFunc(map.get(), -120);
    ASSERT_EQ(game.shown.size(), 1u);
    EXPECT_EQ(game.shown[0].first, map.get());
    EXPECT_FLOAT_EQ(game.shown[0].second, -120);

    map->setMoney(1234.5f);
    EXPECT_FLOAT_EQ(map->getMoney(), 1234.5f);
    map->setCityName("Quarvale");
    map->setMayorName("Frau Ilse");
    EXPECT_EQ(map->getCityName(), "Quarvale");
    EXPECT_EQ(map->getMayorName(), "Frau Ilse");
}

TEST_F(FrameFixture, FormattingCallbacksMustBeSet)
{
    EXPECT_THROW(map->getRealMoney(1), platform::RuntimeError);
    EXPECT_THROW(map->getRealDate(1, 1, 1, 1), platform::RuntimeError);
    // So must the money rule, which the frames here have set.
    map->setEnoughMoneyToBuyFunc({});
    map->setExpendMoneyFunc({});
    EXPECT_THROW(map->expendMoney(1), platform::RuntimeError);
    EXPECT_THROW(map->enoughMoneyToBuy(1), platform::RuntimeError);
    EXPECT_THROW(map->Update(0, 0, 0, 0), platform::RuntimeError);
}
