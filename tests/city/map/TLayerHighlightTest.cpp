/*
 * Checks how the map marks buildings for highlighting and how it locates them. Marking a home
 * lists its resident's job building and the home itself, each with its own frame and colour, and
 * colours the road tiles of the commute in between. A second test checks that a building's
 * position is the middle of its footprint and that a screen point over any of its tiles finds it.
 */
#include <gtest/gtest.h>

#include "city/buildings/TBuilding.h"
#include "city/buildings/THabitant.h"
#include "city/map/TISO.h"
#include "city/roads/TRoad.h"
#include "city/roads/TWay.h"
#include "tests/city/BuildingFixture.h"

using building_test::CityFixture;

namespace {
using HighlightTest = CityFixture;
}

TEST_F(HighlightTest, CommuteRoutesAndBothEndsAreMarked)
{
    RoadRow(4, 2, 12);
    auto home = Finished(building_test::Home(8, 1, 2, 2), 3, 5);
    auto shop = Finished(building_test::Shop(4), 10, 5);
    ASSERT_TRUE(home && shop);
    auto resident = MoveIn(home);
    std::vector<std::shared_ptr<TRoad>> route;
    // The route is the road tiles at x = 4 to 10 on row 4, ending at column 10, where the shop
    // stands.
    for (int x = 4; x <= 10; ++x) route.push_back(map->RoadLayer->_GetTile(x, 4));
    resident->job = std::make_shared<TJob>();
    resident->job->building = shop;
    resident->job->way = TWay::Create(route, home, shop);

    // Marking the home fills the layer's parallel _bm_ lists, so index 0 of each list describes
    // the first marked building and index 1 the second.
    map->_markBuildingWays(home, 0);
    // The job's building first, then the home itself, each in its own colour.
    ASSERT_EQ(layer->_bm_x.size(), 2u);
    EXPECT_EQ(layer->_bm_x[0], 10);
    EXPECT_EQ(layer->_bm_frame[0], shop->GetCol());
    EXPECT_EQ(layer->_bm_x[1], 3);
    EXPECT_EQ(layer->_bm_p[1], home->p);
    // The route's tiles carry an overlay in the target's colour.
    for (const auto& tile : route) {
        ASSERT_FALSE(tile->way_path_col.empty());
        EXPECT_EQ(tile->way_path_col.back(), shop->GetCol());
    }
}

TEST_F(HighlightTest, BuildingPositionIsTheMiddleOfItsFootprint)
{
    RoadRow(4, 2, 12);
    auto home = Place(building_test::Home(8, 1, 2, 2), 6, 5);
    ASSERT_TRUE(home);
    float x = -1, y = -1;
    // Placed at (6, 5), the building reports its position one tile further on each axis, at (7,
    // 6).
    EXPECT_EQ(map->getPosOfThis(home, x, y), 1);
    EXPECT_FLOAT_EQ(x, 7);
    EXPECT_FLOAT_EQ(y, 6);
    // Any tile of the footprint picks the building.
    float sx = 0, sy = 0;
    // (7.5, 6.5) is the centre of tile (7, 6), inside the footprint, while (2.5, 2.5) lies away
    // from the building.
    map->iso->ToIso(7.5f, 6.5f, sx, sy);
    EXPECT_EQ(map->getBuildingAtPos(sx, sy), home);
    map->iso->ToIso(2.5f, 2.5f, sx, sy);
    EXPECT_EQ(map->getBuildingAtPos(sx, sy), nullptr);
}
