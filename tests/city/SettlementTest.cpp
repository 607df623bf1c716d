#include <gtest/gtest.h>

#include <vector>

#include "platform/Error.h"
#include "tests/city/BuildingFixture.h"

using building_test::CityFixture;
using building_test::Home;
using building_test::Shop;

namespace {

struct SettlementFixture : CityFixture {
    // The game's money rule: an expense is taken only when the money covers it
    // or it is not positive.
    citymap_test::MoneyLedger game;

    void SetUp() override
    {
        CityFixture::SetUp();
        game.TakeMoneyFor(*map);
        game.WatchShownMoney(*map);
    }

    std::shared_ptr<TBuilding> WithUpkeep(int upkeep, int x)
    {
        auto p = Shop();
        p->alimony = upkeep;
        return Finished(p, x, 2);
    }
};

}  // namespace

TEST_F(SettlementFixture, UpkeepOfFinishedBuildingsWithAMoneyTextEach)
{
    game.money = 1000;
    const auto a = WithUpkeep(10, 2);
    const auto b = WithUpkeep(20, 4);
    const auto c = WithUpkeep(30, 6);
    auto unfinished = Shop();
    unfinished->alimony = 500;
    Place(unfinished, 8, 2);
    EXPECT_FLOAT_EQ(layer->getAlimony(), 60.0f);
    map->_updateNewMonth();
    EXPECT_FLOAT_EQ(game.money, 940.0f);
    ASSERT_EQ(game.shown.size(), 3u);
    EXPECT_EQ(game.shown[0].first, a.get());
    EXPECT_FLOAT_EQ(game.shown[0].second, -10.0f);
    EXPECT_EQ(game.shown[1].first, b.get());
    EXPECT_FLOAT_EQ(game.shown[1].second, -20.0f);
    EXPECT_EQ(game.shown[2].first, c.get());
    EXPECT_FLOAT_EQ(game.shown[2].second, -30.0f);
}

TEST_F(SettlementFixture, TaxesAreCreditedEvenWhenTheUpkeepIsRefused)
{
    game.money = 50;
    WithUpkeep(60, 2);
    // Five employed residents at tech level 3: 5 x 3.2 in taxes.
    const auto home = Finished(Home(8, 3), 10, 10);
    for (int i = 0; i < 5; ++i) MoveIn(home)->job = std::make_shared<TJob>();
    MoveIn(home);  // unemployed: pays nothing
    EXPECT_NEAR(layer->getHabitantTaxes(), 16.0f, 1e-4);
    map->_updateNewMonth();
    EXPECT_NEAR(game.money, 66.0f, 1e-4);
    ASSERT_EQ(game.shown.size(), 2u);
    EXPECT_NEAR(game.shown[1].second, 16.0f, 1e-4);

    game.money = 100;
    map->_updateNewMonth();
    EXPECT_NEAR(game.money, 56.0f, 1e-4);
}

TEST_F(SettlementFixture, SettlingWithoutTheGamesMoneyRuleIsAnError)
{
    // The game registers its money rule before the first frame; a map updated
    // without it must not pass its months silently without upkeep or taxes.
    game.money = 1000;
    WithUpkeep(10, 2);
    map->setExpendMoneyFunc({});
    EXPECT_THROW(map->_updateNewMonth(), platform::RuntimeError);
    EXPECT_FLOAT_EQ(game.money, 1000.0f);
}
