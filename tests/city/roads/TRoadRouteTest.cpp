#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TWay.h"
#include "platform/Graphics.h"
#include "tests/city/RoadFixture.h"

namespace {

using TRoadRouteTest = RoadFixture;
using Position = std::pair<int, int>;

std::vector<Position> positions(const TRoadList& tiles)
{
    std::vector<Position> result;
    for (const auto& tile : tiles) result.emplace_back(tile->x, tile->y);
    return result;
}

std::set<Position> positionSet(const TRoadList& tiles)
{
    const auto list = positions(tiles);
    return {list.begin(), list.end()};
}

// Every tile of the route is a neighbour of the one before it.
void expectConnected(const TRoadList& route)
{
    for (size_t i = 1; i < route.size(); ++i) {
        const int steps =
            std::abs(route[i]->x - route[i - 1]->x) + std::abs(route[i]->y - route[i - 1]->y);
        EXPECT_EQ(steps, 1) << "between tile " << i - 1 << " and " << i;
    }
}

}  // namespace

TEST_F(TRoadRouteTest, ARouteIsListedFromTheTargetSide)
{
    MakeMap(30, 20);
    Roads(Street(0), Line(5, 7, 20, 7));
    // Footprints 2 x 2 at (5, 5) and (19, 5); the road runs along their lower side.
    const TRoadList route = roads->_findWayBetween(5, 5, 2, 2, 19, 5, 2, 2);
    ASSERT_EQ(route.size(), 14u);
    EXPECT_EQ(route.front(), At(19, 7));
    EXPECT_EQ(route.back(), At(6, 7));
    expectConnected(route);

    // The other way round it starts at the other building's side.
    const TRoadList back = roads->_findWayBetween(19, 5, 2, 2, 5, 5, 2, 2);
    ASSERT_EQ(back.size(), 14u);
    EXPECT_EQ(back.front(), At(6, 7));
    EXPECT_EQ(back.back(), At(19, 7));
}

TEST_F(TRoadRouteTest, NoRouteLeadsBeyondTheSearchArea)
{
    MakeMap(60, 30);
    const auto street = Street(0);
    // Two buildings four rows apart, joined only by a loop reaching x = 40,
    // 38 tiles from the start building's corner.
    Roads(street, Line(3, 2, 40, 2));
    Roads(street, Line(40, 3, 40, 5));
    Roads(street, Line(40, 6, 3, 6));
    EXPECT_TRUE(roads->_findWayBetween(2, 2, 1, 1, 2, 6, 1, 1).empty());

    roads->way_radius = 50;
    const TRoadList route = roads->_findWayBetween(2, 2, 1, 1, 2, 6, 1, 1);
    ASSERT_EQ(route.size(), 79u);
    EXPECT_EQ(route.front(), At(3, 6));
    EXPECT_EQ(route.back(), At(3, 2));
    expectConnected(route);
}

TEST_F(TRoadRouteTest, ATargetJustOutsideTheAreaIsReachedButNotListed)
{
    MakeMap(30, 30);
    Roads(Street(0), Line(10, 11, 16, 11));
    roads->way_radius = 5;
    const TRoadList route = roads->_findWayBetween(10, 10, 1, 1, 15, 12, 1, 1);
    EXPECT_EQ(positions(route),
              (std::vector<Position>{{14, 11}, {13, 11}, {12, 11}, {11, 11}, {10, 11}}));
}

TEST_F(TRoadRouteTest, RoutesDoNotStepSidewaysOntoOrOffBridges)
{
    MakeMap(16, 16);
    const auto street = Street(0, 1);
    for (int x = 6; x <= 8; ++x) Water(x, 10);
    roads->BuildRoad(street, Line(5, 10, 9, 10), 1, 0);
    Roads(street, {10, 10, 11, 10});
    // A road coming down beside the start ramp and one along the shore beside
    // the spans: neither joins the bridge.
    Roads(street, Line(5, 6, 5, 9));
    Roads(street, Line(6, 9, 8, 9));
    ASSERT_EQ(At(5, 9)->Frame, 9) << "the road beside the ramp does not join it";
    ASSERT_EQ(At(7, 9)->Frame, 1) << "the shore road does not join the spans";

    // From a building beside the side road to one beyond the bridge.
    EXPECT_TRUE(roads->_findWayBetween(4, 6, 1, 1, 11, 11, 1, 1).empty());
    EXPECT_TRUE(roads->_findWayBetween(11, 11, 1, 1, 4, 6, 1, 1).empty());

    // Joined to the ramp along the bridge's axis, the route goes round that way.
    Roads(street, {4, 9, 4, 10});
    ASSERT_EQ(At(4, 10)->Frame, 9);
    const TRoadList route = roads->_findWayBetween(4, 6, 1, 1, 11, 11, 1, 1);
    const std::vector<Position> expected = {{11, 10}, {10, 10}, {9, 10}, {8, 10}, {7, 10},
                                            {6, 10},  {5, 10},  {4, 10}, {4, 9},  {5, 9},
                                            {5, 8},   {5, 7},   {5, 6}};
    EXPECT_EQ(positions(route), expected);
}

TEST_F(TRoadRouteTest, ARoadDrawnUpToARampIsCrossedBothWays)
{
    MakeMap(20, 16);
    const auto street = Street(0, 1);
    for (int x = 6; x <= 8; ++x) Water(x, 10);
    roads->BuildRoad(street, Line(5, 10, 9, 10), 1, 0);
    // Lines drawn later up to the ramps: their end beside the ramp stays closed
    // toward it, yet the ramp leads away from them and the road shows joined.
    roads->BuildRoad(street, Line(13, 10, 10, 10), 1, 0);
    roads->BuildRoad(street, Line(2, 10, 4, 10), 1, 0);
    ASSERT_EQ(At(10, 10)->Frame, 1);
    ASSERT_EQ(At(4, 10)->Frame, 1);

    // Buildings below the two ends of the road.
    const TRoadList there = roads->_findWayBetween(2, 11, 1, 1, 13, 11, 1, 1);
    const TRoadList back = roads->_findWayBetween(13, 11, 1, 1, 2, 11, 1, 1);
    ASSERT_EQ(there.size(), 12u);
    ASSERT_EQ(back.size(), 12u);
    EXPECT_EQ(there.front(), At(13, 10));
    EXPECT_EQ(back.front(), At(2, 10));
    expectConnected(there);
    expectConnected(back);
}

TEST_F(TRoadRouteTest, RoadsAroundAFootprintAreFoundOnTheMapOnly)
{
    MakeMap(6, 6);
    const auto street = Street(0);
    Roads(street, {2, 0, 0, 2, 2, 2, 3, 4, 4, 3, 3, 3, 2, 1, 1, 2, 4, 5, 5, 4, 4, 4});

    struct Case {
        int x, y, w, h, corners;
        std::set<Position> expected;
    };
    const Case cases[] = {
        {0, 0, 2, 2, 0, {{2, 0}, {2, 1}, {0, 2}, {1, 2}}},
        {0, 0, 2, 2, 1, {{2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {4, 4, 2, 2, 0, {{3, 4}, {4, 3}}},
        {4, 4, 2, 2, 1, {{3, 4}, {4, 3}, {3, 3}}},
        {5, 5, 3, 3, 1, {{4, 5}, {5, 4}, {4, 4}}},
        {-3, -3, 3, 3, 1, {}},
        {1, 1, 1, 1, 0, {{2, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(positionSet(roads->_RoadEnclosed(c.x, c.y, c.w, c.h, c.corners)), c.expected)
            << "footprint " << c.x << ", " << c.y << " corners " << c.corners;
    }
}

TEST_F(TRoadRouteTest, TheSearchAreaIsACircleClippedToTheMap)
{
    MakeMap(8, 8);
    const auto street = Street(0);
    Roads(street, {3, 3, 4, 4, 3, 5, 0, 0, 7, 7});
    EXPECT_EQ(positionSet(roads->_getArea(3, 3, 0)), (std::set<Position>{{3, 3}}));
    EXPECT_TRUE(roads->_getArea(2, 2, 0).empty());
    EXPECT_EQ(positionSet(roads->_getArea(3, 3, 1.5f)), (std::set<Position>{{3, 3}, {4, 4}}));
    EXPECT_EQ(positionSet(roads->_getArea(3, 3, 2)), (std::set<Position>{{3, 3}, {4, 4}, {3, 5}}));
    EXPECT_EQ(roads->_getArea(-1e6f, -1e6f, 1e7f).size(), 5u);
    EXPECT_TRUE(roads->_getArea(100, 100, 5).empty());
}

TEST_F(TRoadRouteTest, RouteOverlayShowsTheShapeOfTheRoadUnderIt)
{
    MakeMap(8, 8);
    TRoadLayer::Prepare();
    TRoadLayer::State().wayPathImage = platform::Image::Create(32, 16, 12);
    Roads(Street(0), {2, 6, 2, 5, 2, 4, 3, 4, 4, 4, 4, 3});
    const TRoadList route = {At(2, 6), At(2, 5), At(2, 4), At(3, 4), At(4, 4), At(4, 3)};
    roads->_useWay(route, 0x123456);
    for (const auto& tile : route) {
        ASSERT_EQ(tile->way_path_frame.size(), 1u);
        EXPECT_EQ(tile->way_path_frame[0], tile->Frame) << tile->x << ", " << tile->y;
        EXPECT_EQ(tile->way_path_col[0], 0x123456);
    }
    // The same route the other way round, and a second colour on top.
    roads->_useWay({route.rbegin(), route.rend()}, 0x00FF00);
    for (const auto& tile : route) {
        ASSERT_EQ(tile->way_path_frame.size(), 2u);
        EXPECT_EQ(tile->way_path_frame[1], tile->Frame) << tile->x << ", " << tile->y;
    }

    // Drawn once in their colours, then gone.
    platform::StartRecording();
    At(2, 4)->drawPath(30, 40);
    At(2, 4)->drawPath(30, 40);
    const auto records = platform::StopRecording();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].frame, 10);
    EXPECT_EQ(records[0].r, 0x12);
    EXPECT_EQ(records[0].g, 0x34);
    EXPECT_EQ(records[0].b, 0x56);
    EXPECT_EQ(records[1].r, 0);
    EXPECT_EQ(records[1].g, 0xFF);
    EXPECT_TRUE(At(2, 4)->way_path_frame.empty());
    EXPECT_TRUE(At(2, 4)->way_path_col.empty());

    // A route of one tile shows the single tile.
    roads->_useWay({At(4, 3)}, 1);
    EXPECT_EQ(At(4, 3)->way_path_frame.back(), 2);
}

TEST_F(TRoadRouteTest, AWayJoinsTwoBuildingsAndIsSearchedAgainWhenAsked)
{
    MakeMap(30, 20);
    Roads(Street(0), Line(5, 7, 20, 7));
    auto plugin = std::make_shared<TPicturePlugin>();
    plugin->SizeX[0] = 2;
    plugin->SizeY[0] = 2;
    const auto building = [&](int x, int y) {
        auto b = std::make_shared<TBuilding>();
        b->p = plugin;
        b->x = x;
        b->y = y;
        return b;
    };
    const auto home = building(5, 5);
    const auto work = building(19, 5);

    const auto way = roads->findWay(home, work);
    ASSERT_TRUE(way);
    EXPECT_EQ(way->Start.lock(), home);
    EXPECT_EQ(way->target.lock(), work);
    EXPECT_EQ(way->Length, 14);
    EXPECT_EQ(way->road.front(), At(19, 7));
    EXPECT_EQ(way->containsRoad(At(12, 7).get()), 1);

    // With a gap in the road there is no route any more.
    roads->_delTile(At(12, 7));
    EXPECT_EQ(roads->recalculateWay(*way, 0), 0);
    EXPECT_EQ(way->Length, 0);
    EXPECT_FALSE(roads->findWay(home, work));

    // A way whose building is gone finds nothing.
    Roads(Street(0), {12, 7});
    roads->BuildRoad(Street(0), Line(11, 7, 13, 7), 1, 0);
    EXPECT_EQ(roads->recalculateWay(*way, 0), 1);
    const auto orphan = TWay::Create({}, building(5, 5), work);
    EXPECT_EQ(roads->recalculateWay(*orphan, 0), 0);
}
