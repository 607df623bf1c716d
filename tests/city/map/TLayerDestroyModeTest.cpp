/*
 * Checks the map's destroy tool from pointer to removal. BeginDestroyMode starts it,
 * setDestroySize picks the side of the square, and each frame recentres the square on the pointer,
 * filling dm_x, dm_y, the ground layer's delete marks, the per-cell grid dm_obj and the building
 * layer's preview lists. A frame with the press flag makes the square pending (dm_mode 1). A later
 * frame confirms it, either straight away or once the optional hook answers 1. Confirming removes
 * what was marked and reports roads to every registered callback.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/city/EditingFixture.h"

namespace {

class DestroyMode : public EditingFixture {
protected:
    // Pairs the ground layer's parallel delX/delY lists and sorts them, so the comparison does not
    // depend on the order in which tiles were marked.
    std::vector<std::pair<int, int>> Marked() const
    {
        std::vector<std::pair<int, int>> marks;
        const TGroundLayer& g = *map->GroundLayer;
        for (size_t i = 0; i < g.delX.size(); ++i) marks.emplace_back(g.delX[i], g.delY[i]);
        std::sort(marks.begin(), marks.end());
        return marks;
    }
    // Loops x outside and y inside, which gives pairs already in sorted order, so the result
    // compares directly with Marked().
    static std::vector<std::pair<int, int>> Square(int x0, int y0, int n)
    {
        std::vector<std::pair<int, int>> tiles;
        for (int x = x0; x < x0 + n; ++x)
            for (int y = y0; y < y0 + n; ++y) tiles.emplace_back(x, y);
        return tiles;
    }
};

TEST_F(DestroyMode, SquareOfTheChosenSizeAroundThePointer)
{
    MakeMap(24, 24);
    map->BeginDestroyMode();
    struct Case {
        int size;
        float fx, fy;
        int x0, y0;  // the square's first column and row
    };
    const Case cases[] = {
        {1, 10.25f, 7.75f, 10, 7}, {3, 10.25f, 7.75f, 9, 6}, {3, 10.75f, 7.25f, 9, 6},
        {2, 10.75f, 7.25f, 10, 6}, {2, 10.25f, 7.75f, 9, 7}, {4, 10.5f, 7.5f, 9, 6},
        {8, 10.5f, 10.5f, 7, 7},   {5, 10.75f, 7.75f, 8, 5},
    };
    for (const Case& c : cases) {
        // The new size is set before the frame, so that frame already builds the resized square.
        map->setDestroySize(c.size);
        Frame(c.fx, c.fy);
        std::vector<int> xs, ys;
        for (int i = 0; i < c.size; ++i) {
            xs.push_back(c.x0 + i);
            ys.push_back(c.y0 + i);
        }
        EXPECT_EQ(map->dm_x, xs) << c.size << " at " << c.fx << "," << c.fy;
        EXPECT_EQ(map->dm_y, ys) << c.size << " at " << c.fx << "," << c.fy;
        EXPECT_EQ(Marked(), Square(c.x0, c.y0, c.size)) << c.size;
        // dm_obj is indexed [column][row] as offsets from the square's first tile, and is size ×
        // size even where nothing stands.
        ASSERT_EQ(map->dm_obj.size(), static_cast<size_t>(c.size));
        for (const auto& column : map->dm_obj) {
            ASSERT_EQ(column.size(), static_cast<size_t>(c.size));
            for (const auto& cell : column) EXPECT_EQ(cell, nullptr);
        }
        EXPECT_EQ(map->dm_cost, 0);
    }
}

TEST_F(DestroyMode, MarksBuildingsTreesAndRoadsInTheSquare)
{
    MakeMap(16, 16);
    auto street = Street();
    auto hall = Building(2, 2);
    auto b = PutBuilding(hall, 4, 4);  // reaches into the square with (5, 5) only
    map->_PlantTree(6, 6, 7);
    Road(street, 7, 5);
    Road(street, 7, 6);
    Road(street, 8, 6);  // outside
    map->setDestroySize(3);
    map->BeginDestroyMode();
    TileFrame(6, 6);

    // The square runs from 5 to 7 on both axes, so index [0][0] is tile (5, 5) and [2][0] is (7,
    // 5).
    EXPECT_EQ(map->dm_obj[0][0], b);  // (5, 5)
    EXPECT_EQ(map->dm_obj[1][1], map->BuildingLayer->_GetTile(6, 6, 1));
    EXPECT_EQ(map->dm_obj[2][0], map->RoadLayer->_GetTile(7, 5));
    EXPECT_EQ(map->dm_obj[2][1], map->RoadLayer->_GetTile(7, 6));
    EXPECT_EQ(map->dm_obj[0][1], nullptr);

    // The building is previewed red at its corner, the tree as a tree.
    const TBuildingLayer& layer = *map->BuildingLayer;
    // The building has one preview, at its own corner (4, 4), even though only (5, 5) lies inside
    // the square.
    ASSERT_EQ(layer._bm_x.size(), 2u);
    EXPECT_EQ(layer._bm_x[0], 4);
    EXPECT_EQ(layer._bm_y[0], 4);
    EXPECT_EQ(layer._bm_p[0], hall);
    EXPECT_EQ(layer._bm_frame[0], 1);
    EXPECT_EQ(layer._bm_t[0], 0);
    EXPECT_EQ(layer._bm_x[1], 6);
    EXPECT_EQ(layer._bm_y[1], 6);
    EXPECT_EQ(layer._bm_p[1], nullptr);
    EXPECT_EQ(layer._bm_frame[1], 7);
    EXPECT_EQ(layer._bm_t[1], 1);
    // The roads carry the destroy mark.
    EXPECT_EQ(RoadPreview(), (std::vector<std::vector<int>>{{7, 5, -2}, {7, 6, -2}}));
}

TEST_F(DestroyMode, PendingSquareWaitsForTheHook)
{
    MakeMap(12, 12);
    map->_PlantTree(3, 3, 1);
    map->BeginDestroyMode(bank.HookCallback());
    bank.hookAnswer = 0;
    TileFrame(3, 3, 1);
    EXPECT_EQ(map->dm_mode, 1);
    for (int i = 0; i < 3; ++i) TileFrame(9, 9, 1);
    // The four frames call the hook only three times: the frame that makes the square pending does
    // not ask.
    EXPECT_EQ(bank.hookCalls, 3);
    EXPECT_NE(map->BuildingLayer->_GetTile(3, 3, 1), nullptr);
    bank.hookAnswer = 1;
    // The pointer has moved to (9, 9), yet the tree at (3, 3) goes, because the pending square
    // stays where it was chosen.
    TileFrame(9, 9);
    EXPECT_EQ(map->dm_mode, 0);
    EXPECT_EQ(map->BuildingLayer->_GetTile(3, 3, 1), nullptr);
    EXPECT_TRUE(bank.shown.empty());  // destroying floats no amount
}

TEST_F(DestroyMode, EmptySquareConfirmsAndCallsNoRoadCallback)
{
    MakeMap(12, 12);
    map->setDestroySize(2);
    map->BeginDestroyMode();
    TileFrame(5, 5, 1);
    EXPECT_EQ(map->dm_mode, 1);
    TileFrame(5, 5);
    EXPECT_EQ(map->dm_mode, 0);
    EXPECT_TRUE(bank.destroyed.empty());
    // A confirmed empty square still records one charge, of zero, and leaves the money untouched.
    EXPECT_EQ(bank.spent, (std::vector<float>{0.0f}));
    EXPECT_FLOAT_EQ(map->getMoney(), 10000.0f);
}

TEST_F(DestroyMode, SquareRemovesBuildingsTreesAndRoadsAndReportsEachRoadOnce)
{
    MakeMap(16, 16);
    auto street = Street();
    auto b = PutBuilding(Building(2, 2), 4, 4);
    map->_PlantTree(6, 5, 2);
    map->_PlantTree(6, 6, 3);
    map->_PlantTree(9, 9, 3);  // outside
    Road(street, 7, 5);
    Road(street, 7, 6);
    Road(street, 7, 7);
    Road(street, 7, 8);  // outside
    const TLayer::RoadList inside = {map->RoadLayer->_GetTile(7, 5), map->RoadLayer->_GetTile(7, 6),
                                     map->RoadLayer->_GetTile(7, 7)};
    Bank second;
    map->AddOnRoadDestroyedFunc({&Bank::Destroyed, &second});

    map->setDestroySize(3);
    map->BeginDestroyMode();
    // A size of 3 at (6, 6) covers 5..7, so the trees at (6, 5) and (6, 6) and the roads at (7,
    // 5..7) are inside, while (9, 9) and (7, 8) are not.
    TileFrame(6, 6, 1);
    ASSERT_EQ(map->dm_mode, 1);
    // Without a hook, the next frame without the press confirms, wherever the pointer is.
    TileFrame(12, 12);
    EXPECT_EQ(map->dm_mode, 0);

    // The whole building goes, also its tiles outside the square.
    for (auto [x, y] : Square(4, 4, 2)) EXPECT_EQ(map->BuildingLayer->_GetTile(x, y, 1), nullptr);
    EXPECT_EQ(std::count(map->BuildingLayer->arrBuilding.begin(),
                         map->BuildingLayer->arrBuilding.end(), b),
              0);
    EXPECT_EQ(map->BuildingLayer->_GetTile(6, 5, 1), nullptr);
    EXPECT_EQ(map->BuildingLayer->_GetTile(6, 6, 1), nullptr);
    EXPECT_NE(map->BuildingLayer->_GetTile(9, 9, 1), nullptr);
    for (int y = 5; y <= 7; ++y) EXPECT_EQ(map->RoadLayer->_GetTile(7, y), nullptr) << y;
    EXPECT_NE(map->RoadLayer->_GetTile(7, 8), nullptr);

    // Each road-destroyed callback once, in registration order, with every road once.
    ASSERT_EQ(bank.destroyed.size(), 1u);
    ASSERT_EQ(second.destroyed.size(), 1u);
    EXPECT_EQ(bank.destroyed[0], inside);
    EXPECT_EQ(second.destroyed[0], inside);
    // The road list is emptied after the callbacks, which keeps the next square from reporting
    // these roads again.
    EXPECT_TRUE(map->RoadLayer->destroyedRoad.empty());

    // The next square reports only what it removes.
    TileFrame(7, 8, 1);
    TileFrame(7, 8);
    ASSERT_EQ(bank.destroyed.size(), 2u);
    ASSERT_EQ(bank.destroyed[1].size(), 1u);
    EXPECT_EQ(bank.destroyed[1][0]->x, 7);
    EXPECT_EQ(bank.destroyed[1][0]->y, 8);
}

TEST_F(DestroyMode, RemovedBuildingsAndTreesAreNotKeptAliveByTheSquare)
{
    MakeMap(12, 12);
    // Weak pointers let the test see whether dm_obj or the preview lists still hold the removed
    // objects.
    const std::weak_ptr<TBuilding> building = PutBuilding(Building(2, 2), 4, 4);
    map->_PlantTree(6, 5, 2);
    const std::weak_ptr<platform::Object> tree = map->BuildingLayer->_GetTile(6, 5, 1);
    ASSERT_FALSE(tree.expired());
    map->setDestroySize(3);
    map->BeginDestroyMode();
    TileFrame(5, 5, 1);
    ASSERT_EQ(map->dm_mode, 1);
    TileFrame(5, 5);
    ASSERT_EQ(map->dm_mode, 0);
    // The tool may close right after the removal: nothing marked stays held.
    map->EndMode();
    EXPECT_TRUE(building.expired());
    EXPECT_TRUE(tree.expired());
}

TEST_F(DestroyMode, BuildingCoveringSeveralCellsIsRemovedOnce)
{
    MakeMap(16, 16);
    auto b = PutBuilding(Building(3, 3), 5, 5);
    map->setDestroySize(4);
    map->BeginDestroyMode();
    // floor(7 - 2 + 0.5) = 5, so the square covers 5..8 and all nine tiles of the 3 × 3 building.
    Frame(7.0f, 7.0f, 1);  // the square 5..8 covers the whole building
    ASSERT_EQ(map->dm_mode, 1);
    int cells = 0;
    for (const auto& column : map->dm_obj)
        for (const auto& cell : column) cells += cell == b;
    EXPECT_EQ(cells, 9);
    const size_t before = map->BuildingLayer->arrBuilding.size();
    TileFrame(0, 0);
    // The nine cells point to the same building, yet the list shrinks by exactly one.
    EXPECT_EQ(map->BuildingLayer->arrBuilding.size(), before - 1);
    EXPECT_EQ(b->IsValid(), 0);
    for (auto [x, y] : Square(5, 5, 3)) EXPECT_EQ(map->BuildingLayer->_GetTile(x, y, 1), nullptr);
}

}  // namespace
