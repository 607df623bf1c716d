#include <gtest/gtest.h>

#include "city/CityState.h"
#include "city/time/TWaiter.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/city/CityMapSupport.h"

using namespace citymap_test;

namespace {

constexpr int kWater = static_cast<int>(0xFF405779u);
constexpr int kBank = static_cast<int>(0xFFC2A890u);
constexpr int kLand = static_cast<int>(0xFF807D5Au);

struct GroundFixture : ::testing::Test {
    CityState state;
    TFastRandom random;
    std::shared_ptr<TLayer> map;

    void SetUp() override
    {
        TLayer::Init(640, 480);
        AddPlainPlugins();
    }
    // An all-land map of w x h.
    TGroundLayer& land(int w, int h)
    {
        map = TLayer::Create(w, h, &random);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) map->_SetGround(x, y, 0, nullptr);
        return *map->GroundLayer;
    }
};

}  // namespace

TEST_F(GroundFixture, BankFramesFollowTheWaterNeighbours)
{
    struct Case {
        int n, e, s, w, frame;
    };
    const Case cases[] = {
        {0, 0, 0, 0, -1}, {0, 0, 1, 0, 0},  {0, 1, 0, 0, 1},  {1, 0, 0, 0, 2},
        {0, 0, 0, 1, 3},  {1, 1, 1, 1, 4},  {0, 1, 1, 0, 5},  {1, 0, 0, 1, 6},
        {0, 0, 1, 1, 7},  {1, 1, 0, 0, 8},  {1, 0, 1, 1, 9},  {1, 1, 1, 0, 10},
        {0, 1, 1, 1, 11}, {1, 1, 0, 1, 12}, {1, 0, 1, 0, 13}, {0, 1, 0, 1, 14},
    };
    for (const Case& c : cases) {
        TGroundLayer& g = land(3, 3);
        // North is y - 1, east x + 1, south y + 1, west x - 1.
        if (c.n) map->_SetGround(1, 0, 1, nullptr);
        if (c.e) map->_SetGround(2, 1, 1, nullptr);
        if (c.s) map->_SetGround(1, 2, 1, nullptr);
        if (c.w) map->_SetGround(0, 1, 1, nullptr);
        const int frame = g._GetTile(1, 1)->waterframe;
        if (c.frame < 0) {
            EXPECT_EQ(frame, -1);
            EXPECT_EQ(g._GetTile(1, 1)->_IsNearWater(), 0);
        } else {
            EXPECT_TRUE(frame == c.frame || frame == c.frame + 15)
                << c.n << c.e << c.s << c.w << " gave " << frame;
            EXPECT_EQ(g._GetTile(1, 1)->_IsNearWater(), 1);
        }
        // Water tiles never show a bank.
        if (c.n) {
            EXPECT_EQ(g._GetTile(1, 0)->waterframe, -1);
        }
    }
}

TEST_F(GroundFixture, BothBankVariantsOccurAndOutsideCountsAsLand)
{
    TGroundLayer& g = land(9, 1);
    for (int x = 0; x < 9; x += 2) map->_SetGround(x, 0, 1, nullptr);
    // Land tiles at odd x have water east and west only: frame 14 or 29.
    // Off the map (north and south) counts as land.
    bool low = false, high = false;
    for (int round = 0; round < 20; ++round)
        for (int x = 1; x < 9; x += 2) {
            g._UpdateTile(x, 0);
            const int f = g._GetTile(x, 0)->waterframe;
            ASSERT_TRUE(f == 14 || f == 29) << f;
            low = low || f == 14;
            high = high || f == 29;
        }
    EXPECT_TRUE(low && high);
}

TEST_F(GroundFixture, MinimapColourFollowsTheBankFrame)
{
    TGroundLayer& g = land(4, 4);
    // Cached as land first...
    EXPECT_EQ(g._GetCol(1, 1), kLand);
    EXPECT_EQ(map->_RedrawMM(1, 1), kLand);
    // ...then a water neighbour makes the tile a bank; the cached land colour goes.
    map->_SetGround(1, 2, 1, nullptr);
    EXPECT_EQ(g._GetCol(1, 1), kBank);
    EXPECT_EQ(map->_RedrawMM(1, 1), kBank);
    EXPECT_EQ(g._GetCol(1, 2), kWater);
    EXPECT_EQ(g._GetCol(3, 3), kLand);
    // And back to land when the water goes.
    map->_SetGround(1, 2, 0, nullptr);
    EXPECT_EQ(g._GetCol(1, 1), kLand);
    // No tile, or off the map: 0.
    EXPECT_EQ(g._GetCol(4, 0), 0);
    EXPECT_EQ(g._GetCol(-1, 0), 0);
}

TEST_F(GroundFixture, WaterShareOfARectangle)
{
    TGroundLayer& g = land(6, 6);
    map->_SetGround(2, 2, 1, nullptr);  // banks at (2,1), (1,2), (3,2), (2,3)
    // Water, two banks and land: (1 + 0.5 + 0.5) / 4.
    EXPECT_FLOAT_EQ(g._WaterPercentage(2, 1, 2, 2), 0.5f);
    EXPECT_FLOAT_EQ(map->_WaterPercentage(2, 1, 2, 2), 0.5f);
    EXPECT_FLOAT_EQ(g._WaterPercentage(2, 2, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(g._WaterPercentage(2, 3, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(g._WaterPercentage(4, 4, 2, 2), 0.0f);
    // Tiles off the map count 0 but the area is the whole rectangle.
    map->_SetGround(0, 0, 1, nullptr);
    EXPECT_FLOAT_EQ(g._WaterPercentage(-1, -1, 2, 2), 0.25f);
    EXPECT_FLOAT_EQ(g._WaterPercentage(0, 0, 0, 3), 0.0f);

    // One water and one bank tile in a 2 x 2 footprint whose fourth tile
    // was never set: (1 + 0.5) / 4.
    map = TLayer::Create(4, 4, &random);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if (x != 2 || y != 1) map->_SetGround(x, y, x == 1 && y == 1 ? 1 : 0, nullptr);
    EXPECT_FLOAT_EQ(map->GroundLayer->_WaterPercentage(1, 0, 2, 2), 0.375f);
    auto plugin = TilePlugin("residentalbuilding", 0xFFFFFFFFu);
    plugin->SizeX[0] = 2;
    plugin->SizeY[0] = 2;
    EXPECT_FLOAT_EQ(map->GroundLayer->_PicturePluginWaterPercentage(*plugin, 1, 0), 0.375f);
}

TEST_F(GroundFixture, DeleteMarksLastOneFrame)
{
    TGroundLayer& g = land(3, 3);
    EXPECT_EQ(g.markTileForDelete(1, 1), 1);
    EXPECT_EQ(g.markTileForDelete(1, 1), 0);
    EXPECT_EQ(g.markTileForDelete(2, 1), 1);
    EXPECT_EQ(g.delMark, 1);
    g.setInfluenceMask(nullptr);
    g.EndDraw();
    EXPECT_EQ(g.delMark, 0);
    EXPECT_TRUE(g.delX.empty() && g.delY.empty());
    EXPECT_EQ(g.markTileForDelete(1, 1), 1);
}

TEST_F(GroundFixture, MissingPluginsFallBack)
{
    // No water plugin: water pixels become ground.
    ResetCityState();
    TGroundLayer::_AddGround(TilePlugin("ground", 0xFF00FF00u));
    map = TLayer::Create(2, 1, &random);
    map->_SetGround(0, 0, 1, nullptr);
    ASSERT_TRUE(map->GroundLayer->_GetTile(0, 0));
    EXPECT_EQ(map->GroundLayer->_IsFieldWater(0, 0, -1), 0);
    // No plugin at all: the tile stays empty, not water, colour 0.
    ResetCityState();
    map->_SetGround(1, 0, 1, nullptr);
    EXPECT_FALSE(map->GroundLayer->_GetTile(1, 0));
    EXPECT_EQ(map->GroundLayer->_IsFieldWater(1, 0, 7), 7);
    EXPECT_EQ(map->GroundLayer->_GetCol(1, 0), 0);
    // A given plugin decides by its own kind.
    map->_SetGround(1, 0, 0, TilePlugin("water", 0xFF0000FFu));
    EXPECT_EQ(map->GroundLayer->_IsFieldWater(1, 0, -1), 1);
}

TEST_F(GroundFixture, AnimatedWaterChangesItsPluginWhenItsIntervalRunsOut)
{
    platform::ManualClock clock(5000);
    for (int k = 0; k < 3; ++k) TGroundLayer::_AddWater(TilePlugin("water", 0xFF000080u + k));
    map = TLayer::Create(1, 1, &random);
    map->_SetGround(0, 0, 1, nullptr);
    TGround& tile = *map->GroundLayer->_GetTile(0, 0);
    ASSERT_TRUE(tile.w_waiter);
    const int interval = tile.w_waiter->waitms;
    EXPECT_GE(interval, 1000);
    EXPECT_LE(interval, 10000);

    // Before the interval nothing changes; the plugin stays a water plugin.
    auto before = tile.p;
    clock.Advance(interval - 1);
    tile._UpdateWater();
    EXPECT_EQ(tile.p, before);

    Config().showWaterImageChange = 0;
    clock.Advance(1);
    tile._UpdateWater();
    EXPECT_EQ(tile.p, before);

    Config().showWaterImageChange = 1;
    int changes = 0;
    for (int k = 0; k < 20; ++k) {
        clock.Advance(tile.w_waiter->waitms);
        auto old = tile.p;
        tile._UpdateWater();
        changes += tile.p != old;
        EXPECT_EQ(tile.p->structuretyp, "water");
        EXPECT_EQ(tile.w_waiter->Get(), -tile.w_waiter->waitms);
    }
    EXPECT_GT(changes, 0);
}

TEST_F(GroundFixture, TheRecordOfTheMapLastDrawnForgetsADestroyedMap)
{
    platform::StartRecording(640, 480);
    TGroundLayer& first = land(2, 2);
    auto second = TLayer::Create(2, 2, &random);
    second->_SetGround(0, 0, 0, nullptr);

    first.Draw(0, 0, nullptr, 0);
    EXPECT_EQ(TGroundLayer::State().groundDrawMap, map.get());
    second->GroundLayer->Draw(0, 0, nullptr, 0);
    EXPECT_EQ(TGroundLayer::State().groundDrawMap, second.get());

    // Destroying a map that was not drawn last leaves the record alone.
    map = nullptr;
    EXPECT_EQ(TGroundLayer::State().groundDrawMap, second.get());
    second = nullptr;
    EXPECT_EQ(TGroundLayer::State().groundDrawMap, nullptr);
    platform::StopRecording();
}
