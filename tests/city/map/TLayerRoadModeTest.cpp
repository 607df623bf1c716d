#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Graphics.h"
#include "tests/city/EditingFixture.h"

namespace {

using Marks = std::vector<std::vector<int>>;

class RoadMode : public EditingFixture {
protected:
    // Clicks the start tile, drags to the end tile and clicks there.
    void Drag(int x0, int y0, int x1, int y1)
    {
        TileFrame(x0, y0, 1);
        TileFrame(x1, y1, 1);
    }
    int RoadsOnRow(int y, int x0, int x1) const
    {
        int n = 0;
        for (int x = x0; x <= x1; ++x) n += map->RoadLayer->_GetTile(x, y) != nullptr;
        return n;
    }
};

TEST_F(RoadMode, IdlePreviewsOneTileAndAClickOnAPossibleTileStartsTheLine)
{
    MakeMap(12, 12);
    Water(6, 6);
    map->BeginRoadMode(Street());
    TileFrame(3, 4);
    EXPECT_EQ(RoadPreview(), (Marks{{3, 4, 1}}));
    EXPECT_EQ(map->RoadLayer->mask, 1);
    EXPECT_EQ(map->BuildingLayer->transparency, 1);
    EXPECT_FLOAT_EQ(map->BuildingLayer->tx, 3.5f);
    EXPECT_FLOAT_EQ(map->BuildingLayer->ty, 4.5f);
    EXPECT_EQ(map->rm_mode, 0);

    // Water, and a tile off the map, cannot start a road.
    TileFrame(6, 6, 1);
    EXPECT_EQ(RoadPreview(), (Marks{{6, 6, 0}}));
    EXPECT_EQ(map->rm_mode, 0);
    TileFrame(-2, 4, 1);
    EXPECT_EQ(map->rm_mode, 0);

    TileFrame(3, 4, 1);
    EXPECT_EQ(map->rm_mode, 1);
    EXPECT_EQ(map->rm_sx, 3);
    EXPECT_EQ(map->rm_sy, 4);
}

TEST_F(RoadMode, LineRunsAlongTheAxisOfTheLargerDistanceAndAlongXOnATie)
{
    MakeMap(16, 16);
    map->BeginRoadMode(Street());
    TileFrame(6, 6, 1);
    struct Case {
        int px, py;           // pointer tile
        int ex, ey;           // end tile
        std::vector<int> xy;  // the line
    };
    const Case cases[] = {
        {9, 9, 9, 6, {6, 6, 7, 6, 8, 6, 9, 6}},
        {3, 9, 3, 6, {6, 6, 5, 6, 4, 6, 3, 6}},
        {8, 5, 8, 6, {6, 6, 7, 6, 8, 6}},
        {8, 3, 6, 3, {6, 6, 6, 5, 6, 4, 6, 3}},
        {7, 9, 6, 9, {6, 6, 6, 7, 6, 8, 6, 9}},
        {5, 3, 6, 3, {6, 6, 6, 5, 6, 4, 6, 3}},
        {6, 6, 6, 6, {6, 6}},
    };
    for (const Case& c : cases) {
        TileFrame(c.px, c.py);
        EXPECT_EQ(map->rm_x, c.ex) << c.px << "," << c.py;
        EXPECT_EQ(map->rm_y, c.ey) << c.px << "," << c.py;
        EXPECT_EQ(map->rm_xy, c.xy) << c.px << "," << c.py;
        EXPECT_EQ(map->rm_mode, 1);
    }
}

TEST_F(RoadMode, PreviewMarksEveryTileAndTheEndsAsEnds)
{
    MakeMap(16, 16);
    map->BeginRoadMode(Street());
    TileFrame(2, 5, 1);
    TileFrame(5, 5);
    EXPECT_EQ(RoadPreview(), (Marks{{2, 5, 2}, {3, 5, 1}, {4, 5, 1}, {5, 5, 2}}));
    EXPECT_EQ(map->rm_cost, 40);  // 4 x truncate(10.6)

    // Across water the street cannot go: every tile shows as not possible.
    Water(4, 5);
    TileFrame(5, 5);
    EXPECT_EQ(RoadPreview(), (Marks{{2, 5, 2}, {3, 5, 0}, {4, 5, 0}, {5, 5, 2}}));
    TileFrame(5, 5, 1);
    EXPECT_EQ(map->rm_mode, 0);  // the click dropped the line
    EXPECT_TRUE(bank.spent.empty());
}

TEST_F(RoadMode, OneTileLineIsRefusedAndTheClickDropsIt)
{
    MakeMap(10, 10);
    map->BeginRoadMode(Street());
    TileFrame(4, 4, 1);
    TileFrame(7, 4);
    TileFrame(4, 4);  // back onto the start
    EXPECT_EQ(RoadPreview(), (Marks{{4, 4, 2}}));
    TileFrame(4, 4, 1);
    EXPECT_EQ(map->rm_mode, 0);
    TileFrame(4, 4);
    EXPECT_EQ(RoadsOnRow(4, 0, 9), 0);
    EXPECT_TRUE(bank.spent.empty());
}

TEST_F(RoadMode, PriceIsSpentOnceAndFloatsNegativeOverTheEndTile)
{
    MakeMap(12, 12, 1000);
    auto street = Street();
    map->BeginRoadMode(street);
    Drag(2, 3, 7, 3);
    EXPECT_EQ(map->rm_mode, 2);
    EXPECT_TRUE(bank.spent.empty());  // built in the following frame
    EXPECT_EQ(RoadsOnRow(3, 0, 11), 0);

    TileFrame(9, 9);
    EXPECT_EQ(map->rm_mode, 0);
    EXPECT_EQ(bank.spent, (std::vector<float>{60.0f}));
    EXPECT_FLOAT_EQ(map->getMoney(), 940.0f);
    EXPECT_EQ(RoadsOnRow(3, 2, 7), 6);
    ASSERT_EQ(bank.shown.size(), 1u);
    EXPECT_EQ(bank.shown[0].first, map->RoadLayer->_GetTile(7, 3).get());
    EXPECT_FLOAT_EQ(bank.shown[0].second, -60.0f);
    ASSERT_EQ(bank.bridges.size(), 1u);
    EXPECT_EQ(bank.bridges[0].size(), 6u);
    EXPECT_EQ(bank.bridges[0][0], map->RoadLayer->_GetTile(2, 3));

    // Later frames build and spend nothing more.
    TileFrame(9, 9);
    TileFrame(2, 3);
    EXPECT_EQ(bank.spent.size(), 1u);
    EXPECT_EQ(bank.shown.size(), 1u);

    // The amount floats over the tile where the drag ended.
    Drag(9, 8, 9, 5);
    TileFrame(0, 0);
    ASSERT_EQ(bank.shown.size(), 2u);
    EXPECT_EQ(bank.shown[1].first, map->RoadLayer->_GetTile(9, 5).get());
    EXPECT_FLOAT_EQ(bank.shown[1].second, -40.0f);
}

TEST_F(RoadMode, WithoutEnoughMoneyTheLineCannotBeConfirmed)
{
    MakeMap(12, 12, 39);
    map->BeginRoadMode(Street());
    TileFrame(2, 3, 1);
    TileFrame(5, 3);
    EXPECT_EQ(RoadPreview(), (Marks{{2, 3, 2}, {3, 3, 0}, {4, 3, 0}, {5, 3, 2}}));
    TileFrame(5, 3, 1);
    EXPECT_EQ(map->rm_mode, 0);
    // A line it can pay for goes.
    TileFrame(2, 3, 1);
    TileFrame(4, 3, 1);
    EXPECT_EQ(map->rm_mode, 2);
}

TEST_F(RoadMode, PendingLineWaitsForTheHookAndTheMoney)
{
    MakeMap(12, 12, 100);
    map->BeginRoadMode(Street(), bank.HookCallback());
    Drag(2, 3, 5, 3);
    ASSERT_EQ(map->rm_mode, 2);

    // The hook refuses: the money is not even asked.
    bank.hookAnswer = 0;
    TileFrame(8, 8);
    TileFrame(8, 8);
    EXPECT_EQ(bank.hookCalls, 2);
    EXPECT_EQ(bank.refusedExpenses, 0);
    EXPECT_EQ(map->rm_mode, 2);

    // The money went meanwhile: the mode waits, and the build panel's
    // per-frame call for the same street does not drop the line.
    bank.hookAnswer = 1;
    map->setMoney(10);
    for (int i = 0; i < 3; ++i) {
        map->BeginRoadMode(map->rm_s, bank.HookCallback());
        TileFrame(8, 8);
    }
    EXPECT_EQ(bank.refusedExpenses, 3);
    EXPECT_EQ(map->rm_mode, 2);
    EXPECT_EQ(RoadsOnRow(3, 0, 11), 0);

    map->setMoney(45);
    TileFrame(8, 8);
    EXPECT_EQ(map->rm_mode, 0);
    EXPECT_EQ(bank.spent, (std::vector<float>{40.0f}));
    EXPECT_FLOAT_EQ(map->getMoney(), 5.0f);
    EXPECT_EQ(RoadsOnRow(3, 2, 5), 4);
}

class RoadModeBridges : public RoadMode {
protected:
    // Row 5 of a 20 x 12 map: land, water from x0 to x1, land.
    void River(int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x) Water(x, 5);
    }
    // Drags along row 5 and says whether the line may be confirmed.
    bool Accepted(int x0, int x1)
    {
        map->EndMode();
        map->BeginRoadMode(street);
        TileFrame(x0, 5, 1);
        TileFrame(x1, 5, 1);
        const bool accepted = map->rm_mode == 2;
        map->EndMode();
        return accepted;
    }
    std::shared_ptr<TStreet> street = Street(3);
};

TEST_F(RoadModeBridges, SpanMayBeOneLongerThanTheStreetsMaximum)
{
    MakeMap(20, 12);
    River(5, 8);  // four water tiles
    EXPECT_TRUE(Accepted(3, 10));
    EXPECT_TRUE(Accepted(10, 3));

    River(5, 9);  // five
    EXPECT_FALSE(Accepted(3, 11));
    EXPECT_FALSE(Accepted(11, 3));
}

TEST_F(RoadModeBridges, BridgePriceAndTheBuiltBridge)
{
    MakeMap(20, 12, 1000);
    River(5, 7);
    map->BeginRoadMode(street);
    TileFrame(3, 5, 1);
    TileFrame(9, 5, 1);
    ASSERT_EQ(map->rm_mode, 2);
    EXPECT_EQ(map->rm_cost, 4 * 10 + 3 * 30);
    TileFrame(0, 0);
    EXPECT_EQ(bank.spent, (std::vector<float>{130.0f}));
    for (int x = 3; x <= 9; ++x) EXPECT_NE(map->RoadLayer->_GetTile(x, 5), nullptr) << x;
    EXPECT_NE(map->RoadLayer->_GetTile(6, 5)->bridge, 0);
    ASSERT_EQ(bank.bridges.size(), 1u);
    EXPECT_EQ(bank.bridges[0].size(), 7u);
}

TEST_F(RoadModeBridges, LineStartingOrEndingInWaterIsRefused)
{
    MakeMap(20, 12);
    River(5, 7);
    EXPECT_FALSE(Accepted(3, 6));  // ends in the river
    EXPECT_FALSE(Accepted(9, 7));
    // The start cannot be put on water at all.
    map->BeginRoadMode(street);
    TileFrame(6, 5, 1);
    EXPECT_EQ(map->rm_mode, 0);
}

TEST_F(RoadModeBridges, BridgeMayNotBeginRightAtAShoreWithWaterBehindIt)
{
    MakeMap(20, 12);
    // A one-tile spit of land at x = 4 between two stretches of water.
    River(2, 3);
    River(5, 6);
    // Every tile is possible for the bridge street, but the second tile is
    // water and so is the tile before the start.
    EXPECT_FALSE(Accepted(4, 8));
    // The same seen from the other end: the second-to-last tile is water and
    // so is the tile after the end.
    EXPECT_FALSE(Accepted(8, 4));
    // With land behind the start the same line goes.
    map->_SetGround(2, 5, 0, land);
    map->_SetGround(3, 5, 0, land);
    EXPECT_TRUE(Accepted(4, 8));
}

}  // namespace

namespace {

TEST_F(RoadMode, MapFrameRunsTheModeBeforeItsDrawingPass)
{
    MakeMap(12, 12);
    platform::StartRecording(640, 480);
    map->BeginRoadMode(Street());
    int sx = 0, sy = 0;
    Pointer(2.5f, 3.5f, sx, sy);
    map->Update(sx, sy, 1, 0);
    EXPECT_EQ(map->rm_mode, 1);
    // The pass ends with the layers' marks cleared.
    EXPECT_TRUE(map->RoadLayer->_rm_x.empty());
    EXPECT_EQ(map->RoadLayer->mask, 0);
    Pointer(5.5f, 3.5f, sx, sy);
    map->Update(sx, sy, 1, 0);
    EXPECT_EQ(map->rm_mode, 2);
    map->Update(sx, sy, 0, 0);
    EXPECT_EQ(map->rm_mode, 0);
    // (The first frame's new month settles an upkeep and taxes of 0 as well.)
    EXPECT_EQ(std::count(bank.spent.begin(), bank.spent.end(), 40.0f), 1);
    EXPECT_FLOAT_EQ(map->getMoney(), 9960.0f);
    // Without a mode the pointer changes nothing.
    map->EndMode();
    map->Update(sx, sy, 1, 0);
    EXPECT_EQ(map->rm_mode, 0);
    platform::StopRecording();
}

}  // namespace
