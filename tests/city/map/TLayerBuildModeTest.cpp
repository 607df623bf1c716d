/*
 * Drives the map's build mode through the editing fixture. It checks where a building preview
 * lands, which colour it shows, and when a click leaves a building pending that a later frame pays
 * for and places. Each test makes a map, starts build mode with a plugin of a given footprint,
 * then runs frames at a pointer position; bm_mode is read after the frames that pass a final 1,
 * and a value of 1 means a building waits to be placed. Results are read back from bm_x, bm_y,
 * bm_mode and the building layer's preview arrays. Payment is read from the fixture's bank, which
 * records hook calls, refused expenses, amounts spent and floated costs.
 */
#include <gtest/gtest.h>

#include "city/terrain/TInfluenceMask.h"
#include "tests/city/EditingFixture.h"
#include "tests/city/PluginFixture.h"

namespace {

// Adds one lookup to the editing fixture; every test reads previews through it.
class BuildMode : public EditingFixture {
protected:
    // The colour code of the building preview queued at (x, y) this frame, -1 for none.
    int PreviewAt(int x, int y) const
    {
        // The preview queue is parallel arrays read at one index. Only entries whose _bm_t is 0
        // count, and the first match wins.
        const TBuildingLayer& b = *map->BuildingLayer;
        for (size_t i = 0; i < b._bm_x.size(); ++i)
            if (b._bm_x[i] == x && b._bm_y[i] == y && b._bm_t[i] == 0) return b._bm_frame[i];
        return -1;
    }
};

TEST_F(BuildMode, EvenWidthsSnapToTheNearestCorner)
{
    MakeMap(24, 24);
    struct Case {
        int w, h;
        float fx, fy;
        int x, y;
    };
    const Case cases[] = {
        {2, 2, 10.75f, 7.25f, 10, 6}, {2, 2, 10.25f, 7.75f, 9, 7},
        {3, 3, 10.75f, 7.25f, 9, 6},  {3, 3, 10.25f, 7.75f, 9, 6},
        {2, 3, 10.75f, 7.25f, 10, 6}, {2, 3, 10.25f, 7.75f, 9, 7},  // both axes snap
        {3, 2, 10.25f, 7.75f, 9, 6},                                // the width decides
        {1, 1, 10.25f, 7.75f, 10, 7}, {4, 4, 10.5f, 7.5f, 9, 6},
    };
    for (const Case& c : cases) {
        auto plugin = Building(c.w, c.h);
        map->BeginBuildMode(plugin);
        Frame(c.fx, c.fy);
        EXPECT_EQ(map->bm_x, c.x) << c.w << "x" << c.h << " at " << c.fx << "," << c.fy;
        EXPECT_EQ(map->bm_y, c.y) << c.w << "x" << c.h << " at " << c.fx << "," << c.fy;
        EXPECT_EQ(PreviewAt(c.x, c.y), 0) << c.w << "x" << c.h;
        // Every footprint carries the same cost of 500, so size does not change the price shown.
        EXPECT_EQ(map->bm_cost, 500);
    }
}

TEST_F(BuildMode, EveryFrameShowsThePluginsMaskAndSeesThroughAtThePointer)
{
    MakeMap(12, 12);
    auto plugin = Building(1, 1);
    InfluenceBytes needs{};
    plugin->influenceMask = TInfluenceMask::CreateFromValues(needs, 1);
    map->BeginBuildMode(plugin);
    Frame(4.25f, 5.75f);
    // The ground layer gets the plugin's own mask object. The building layer turns see-through at
    // the pointer's fractional position, not at the snapped tile.
    EXPECT_EQ(map->GroundLayer->infMask, plugin->influenceMask);
    EXPECT_EQ(map->BuildingLayer->transparency, 1);
    EXPECT_FLOAT_EQ(map->BuildingLayer->tx, 4.25f);
    EXPECT_FLOAT_EQ(map->BuildingLayer->ty, 5.75f);
}

TEST_F(BuildMode, RefusedPlacesShowRedAndIgnoreTheClick)
{
    auto street = Street();
    // Each case asks for a w x h footprint with its corner on (x, y).
    struct Setup {
        const char* what;
        int w, h, x, y;
        int roadNeeded;
        float money;
        std::vector<std::pair<int, int>> water, roads;
        int frame;  // expected preview colour: 0 allowed, 1 refused
    };
    // On the 10 x 10 map a footprint must stay within 0..9. Water refuses both inside the
    // footprint and on a tile touching it, such as (6, 5) beside tiles 4..5, but not two tiles
    // away. A needed road must touch a side, not a corner, and the money must reach the 500 cost.
    const Setup cases[] = {
        {"free land", 2, 2, 4, 4, 0, 1000, {}, {}, 0},
        {"water in the footprint", 2, 2, 4, 4, 0, 1000, {{5, 5}}, {}, 1},
        {"a river bank in the footprint", 2, 2, 4, 4, 0, 1000, {{6, 5}}, {}, 1},
        {"water two tiles away", 2, 2, 4, 4, 0, 1000, {{7, 5}}, {}, 0},
        {"a road in the footprint", 2, 2, 4, 4, 0, 1000, {}, {{4, 5}}, 1},
        {"reaching past the edge", 2, 2, 9, 4, 0, 1000, {}, {}, 1},
        {"reaching past the far edge", 3, 3, 4, 8, 0, 1000, {}, {}, 1},
        {"at the far edge", 3, 3, 7, 7, 0, 1000, {}, {}, 0},
        {"off the map", 1, 1, -2, 3, 0, 1000, {}, {}, 1},
        {"not enough money", 2, 2, 4, 4, 0, 499, {}, {}, 1},
        {"just enough money", 2, 2, 4, 4, 0, 500, {}, {}, 0},
        {"no road beside it", 2, 2, 4, 4, 1, 1000, {}, {}, 1},
        {"a road beside it", 2, 2, 4, 4, 1, 1000, {}, {{6, 4}}, 0},
        {"a road only at a corner", 2, 2, 4, 4, 1, 1000, {}, {{6, 6}}, 1},
    };
    for (const Setup& c : cases) {
        MakeMap(10, 10, c.money);
        for (const auto& [x, y] : c.water) Water(x, y);
        for (const auto& [x, y] : c.roads) Road(street, x, y);
        auto plugin = Building(c.w, c.h, 500, c.roadNeeded);
        plugin->mxpos[0] = 0;  // the pointer's tile is the corner
        plugin->mypos[0] = 0;
        map->BeginBuildMode(plugin);
        // A quarter into the tile: even widths snap back to its corner.
        const float fx = static_cast<float>(c.x) + 0.25f;
        const float fy = static_cast<float>(c.y) + 0.25f;
        Frame(fx, fy);
        // The off-map case starts at x -2; only its y and its colour are compared, at whatever x
        // the frame chose.
        if (c.x >= 0) {
            EXPECT_EQ(map->bm_x, c.x) << c.what;
        }
        EXPECT_EQ(map->bm_y, c.y) << c.what;
        EXPECT_EQ(PreviewAt(map->bm_x, map->bm_y), c.frame) << c.what;
        // This frame clicks. An allowed place leaves a building pending, and a refused one leaves
        // bm_mode at 0. Either way nothing is spent yet, because payment comes on a later frame.
        Frame(fx, fy, 1);
        EXPECT_EQ(map->bm_mode, c.frame == 0 ? 1 : 0) << c.what;
        EXPECT_TRUE(bank.spent.empty()) << c.what;
        map->Destroy();
        map = nullptr;
    }
}

TEST_F(BuildMode, FootprintBelowOneTileIsRefused)
{
    MakeMap(10, 10);
    // Zero or negative sides are refused both by the direct check and through a click, which
    // leaves nothing pending.
    for (auto [w, h] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}, std::pair{-2, 2}}) {
        auto plugin = Building(w, h);
        plugin->mxpos[0] = 0;
        plugin->mypos[0] = 0;
        EXPECT_EQ(map->_CanBuild(plugin, 3, 3), 0) << w << "x" << h;
        map->BeginBuildMode(plugin);
        TileFrame(3, 3, 1);
        EXPECT_EQ(map->bm_mode, 0) << w << "x" << h;
    }
}

TEST_F(BuildMode, TreesDoNotBlockButBuildingsDo)
{
    MakeMap(10, 10);
    // The tree stands inside the 2 x 2 footprint tested next, yet it does not refuse it.
    map->_PlantTree(4, 4, 3);
    auto plugin = Building(2, 2);
    EXPECT_EQ(map->_CanBuild(plugin, 4, 4), 1);
    EXPECT_EQ(map->_CanBuild(plugin, 4.9f, 4.2f), 1);  // truncated
    // This building covers (1, 5) to (3, 5). Footprints from (3, 4) and (0, 4) overlap it, and one
    // from (4, 4) just misses it.
    PutBuilding(Building(3, 1), 1, 5);
    EXPECT_EQ(map->_CanBuild(plugin, 3, 4), 0);  // its last tile is (3, 5)
    EXPECT_EQ(map->_CanBuild(plugin, 4, 4), 1);
    EXPECT_EQ(map->_CanBuild(plugin, 0, 4), 0);
    EXPECT_EQ(map->_CanBuild(nullptr, 4, 4), 0);
}

TEST_F(BuildMode, UnmetNeedsRefuseThroughTheBuiltInRule)
{
    MakeMap(10, 10);
    auto plugin = Building(1, 1);
    plugin->mxpos[0] = 0;
    plugin->mypos[0] = 0;
    InfluenceBytes needs{};
    // An untouched influence layer does not meet the need of 30, so the preview is red and the
    // click is ignored.
    needs[TInfluenceLayer::infEnergy] = 30;
    plugin->influenceMask = TInfluenceMask::CreateFromValues(needs, 1);
    map->BeginBuildMode(plugin);
    TileFrame(3, 3, 1);
    EXPECT_EQ(PreviewAt(3, 3), 1);
    EXPECT_EQ(map->bm_mode, 0);
    // A value equal to the need is enough.
    map->InfluenceLayer->_setValue(3, 3, TInfluenceLayer::infEnergy, 30);
    TileFrame(3, 3, 1);
    EXPECT_EQ(PreviewAt(3, 3), 0);
    EXPECT_EQ(map->bm_mode, 1);
}

}  // namespace

namespace {

TEST_F(BuildMode, PendingBuildingIsPlacedPaidAndFloatedOnce)
{
    MakeMap(12, 12, 800);
    auto plugin = Building(2, 2);
    map->BeginBuildMode(plugin, bank.HookCallback());
    Frame(5.0f, 5.0f, 1);  // a corner: the footprint 4..5 x 4..5
    ASSERT_EQ(map->bm_mode, 1);
    EXPECT_EQ(map->BuildingLayer->_GetTile(4, 4, 1), nullptr);

    // The hook refuses, then the money is short: the building waits.
    bank.hookAnswer = 0;
    // The pointer has moved away, but later frames still act on the building pending at (4, 4).
    // The refusing hook is asked once and the building keeps waiting.
    Frame(9.0f, 9.0f);
    EXPECT_EQ(bank.hookCalls, 1);
    bank.hookAnswer = 1;
    // With the hook agreeing, 100 is short of 500, and each frame counts one refused expense, two
    // in all.
    map->setMoney(100);
    Frame(9.0f, 9.0f);
    map->BeginBuildMode(plugin, bank.HookCallback());  // the build panel's call changes nothing
    Frame(9.0f, 9.0f);
    EXPECT_EQ(map->bm_mode, 1);
    EXPECT_EQ(bank.refusedExpenses, 2);
    EXPECT_TRUE(map->BuildingLayer->arrBuilding.empty());

    // The next frame builds at the clicked corner, pays 500 (800 down to 300) and puts the same
    // building on all four tiles. It floats -500 over the building once.
    map->setMoney(800);
    Frame(9.0f, 9.0f);
    EXPECT_EQ(map->bm_mode, 0);
    EXPECT_EQ(bank.spent, (std::vector<float>{500.0f}));
    EXPECT_FLOAT_EQ(map->getMoney(), 300.0f);
    ASSERT_EQ(map->BuildingLayer->arrBuilding.size(), 1u);
    const auto building = map->BuildingLayer->arrBuilding[0];
    EXPECT_EQ(building->x, 4);
    EXPECT_EQ(building->y, 4);
    EXPECT_EQ(building->p, plugin);
    for (int x = 4; x <= 5; ++x)
        for (int y = 4; y <= 5; ++y) EXPECT_EQ(map->BuildingLayer->_GetTile(x, y, 1), building);
    ASSERT_EQ(bank.shown.size(), 1u);
    EXPECT_EQ(bank.shown[0].first, building.get());
    EXPECT_FLOAT_EQ(bank.shown[0].second, -500.0f);

    // The same place is taken now.
    Frame(5.0f, 5.0f, 1);
    // A click on the occupied corner leaves nothing pending, so a later frame neither builds nor
    // spends again.
    EXPECT_EQ(map->bm_mode, 0);
    Frame(9.0f, 9.0f);
    EXPECT_EQ(map->BuildingLayer->arrBuilding.size(), 1u);
    EXPECT_EQ(bank.spent.size(), 1u);
}

TEST_F(BuildMode, AnotherPluginDiscardsThePendingBuilding)
{
    MakeMap(12, 12);
    map->BeginBuildMode(Building(1, 1), bank.HookCallback());
    bank.hookAnswer = 0;
    TileFrame(3, 3, 1);
    ASSERT_EQ(map->bm_mode, 1);
    map->BeginBuildMode(Building(1, 1));
    TileFrame(8, 8);
    EXPECT_EQ(map->bm_mode, 0);
    EXPECT_TRUE(map->BuildingLayer->arrBuilding.empty());
    EXPECT_TRUE(bank.spent.empty());
}

TEST_F(BuildMode, BuildPlacesAroundTheTileWhereItTested)
{
    MakeMap(12, 12);
    // The corner lies back from the tile by a quarter of the footprint's sides
    // (sum along x, difference along y): a 1 x 1 building around (5, 5) goes
    // to (4, 5), a 3 x 1 one around (8, 8) to (7, 7).
    auto small = Building(1, 1);
    map->_Build(small, 5, 5);
    ASSERT_EQ(map->BuildingLayer->arrBuilding.size(), 1u);
    EXPECT_EQ(map->BuildingLayer->arrBuilding[0]->x, 4);
    EXPECT_EQ(map->BuildingLayer->arrBuilding[0]->y, 5);
    // (5, 5) itself is free, but the place the building would take is not:
    // nothing is put over the first one.
    EXPECT_EQ(map->IsFree(5, 5), 1);
    map->_Build(small, 5, 5);
    EXPECT_EQ(map->BuildingLayer->arrBuilding.size(), 1u);
    map->_Build(Building(3, 1), 8, 8);
    ASSERT_EQ(map->BuildingLayer->arrBuilding.size(), 2u);
    EXPECT_EQ(map->BuildingLayer->arrBuilding[1]->x, 7);
    EXPECT_EQ(map->BuildingLayer->arrBuilding[1]->y, 7);
    // A null plugin builds nothing.
    map->_Build(nullptr, 2, 2);
    EXPECT_EQ(map->BuildingLayer->arrBuilding.size(), 2u);
}
}  // namespace
