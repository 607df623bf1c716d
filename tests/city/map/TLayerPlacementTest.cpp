#include <gtest/gtest.h>

#include "tests/city/EditingFixture.h"

namespace {

using Placement = EditingFixture;

TEST_F(Placement, FreeTilesHoldNoBuildingAndNoRoad)
{
    MakeMap(10, 10);
    PutBuilding(Building(2, 3), 2, 2);
    map->_PlantTree(6, 6, 0);
    Road(Street(), 7, 7);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const bool building = x >= 2 && x <= 3 && y >= 2 && y <= 4;
            const bool road = x == 7 && y == 7;
            EXPECT_EQ(map->IsFree(x, y), building || road ? 0 : 1) << x << "," << y;
        }
}

TEST_F(Placement, ClearFieldRemovesRoadsAndTreesInTheRectangleOnly)
{
    MakeMap(10, 10);
    auto street = Street();
    for (int x = 1; x <= 6; ++x) Road(street, x, 3);
    map->_PlantTree(2, 4, 0);
    map->_PlantTree(5, 4, 0);
    map->ClearField(2, 3, 3, 2);  // columns 2..4, rows 3..4
    for (int x = 1; x <= 6; ++x)
        EXPECT_EQ(map->RoadLayer->_GetTile(x, 3) != nullptr, x < 2 || x > 4) << x;
    EXPECT_EQ(map->BuildingLayer->_GetTile(2, 4, 1), nullptr);
    EXPECT_NE(map->BuildingLayer->_GetTile(5, 4, 1), nullptr);
    // The neighbours left behind no longer reach into the cleared tiles.
    ASSERT_FALSE(map->RoadLayer->_GetTile(5, 3)->ign.empty());
    EXPECT_EQ(map->RoadLayer->_GetTile(5, 3)->ign[3], 1);
    EXPECT_EQ(map->ClearTile(-1, 20), 0);  // off the map: nothing
    // A rectangle reaching far past the map clears its part on the map.
    map->_PlantTree(0, 9, 0);
    map->ClearField(-5, 8, 2147483647, 2147483647);
    EXPECT_EQ(map->BuildingLayer->_GetTile(0, 9, 1), nullptr);
    EXPECT_NE(map->RoadLayer->_GetTile(1, 3), nullptr);
}

}  // namespace
