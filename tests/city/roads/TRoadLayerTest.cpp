/*
 * Checks the road layer, one scenario per test, on maps made afresh by the fixture's MakeMap.
 * Tiles are laid with _SetTile, Roads or BuildRoad and then read back through At: their frame and
 * mask frame follow from their neighbours, and the street level and per-direction flags decide
 * whether a new tile replaces an old one. Bridges are built over water, and removing one of their
 * tiles removes them all. Further tests cover build prices, preview marks, drawing, traffic
 * smoothing against a manual clock, saving to a data file, and whether the lists of lit crossings
 * and scheduled traffic checks still match a walk over every tile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "datautil/TDataFile.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/city/RoadFixture.h"
#include "tests/city/TempDir.h"

namespace {

using TRoadLayerTest = RoadFixture;

// Offsets for the four directions by index: 0 is north (y - 1), 1 east, 2 south, 3 west, the order
// the case tables below use.
constexpr int stepX[4] = {0, 1, 0, -1};
constexpr int stepY[4] = {-1, 0, 1, 0};
// The dead end open toward each direction.
constexpr int deadEnd[4] = {4, 6, 5, 7};

// Compares shared pointers, so it finds the very tile object and not an equal tile at the same
// place.
bool contains(const TRoadList& list, const std::shared_ptr<TRoad>& tile)
{
    return std::find(list.begin(), list.end(), tile) != list.end();
}

}  // namespace

// The centre tile's frame and mask frame are set by which of its four neighbours hold road, and
// each arm is left as a dead end facing the centre.
TEST_F(TRoadLayerTest, FramesAndMaskFramesFollowTheNeighbours)
{
    struct Case {
        const char* shape;
        std::vector<int> arms;  // directions with a road next to the centre
        int frame;
        int maskframe;
    };
    // The frame and the mask frame come from separate tables, so both are expected per shape; the
    // single tile, for example, gives frame 20 and mask frame 0.
    const Case cases[] = {
        {"single", {}, 20, 0},
        {"dead end north", {0}, 4, 3},
        {"dead end east", {1}, 6, 2},
        {"dead end south", {2}, 5, 4},
        {"dead end west", {3}, 7, 1},
        {"straight along y", {0, 2}, 0, 5},
        {"straight along x", {1, 3}, 1, 0},
        {"curve north-east", {0, 1}, 9, 13},
        {"curve east-south", {1, 2}, 10, 12},
        {"curve south-west", {2, 3}, 11, 11},
        {"curve north-west", {0, 3}, 8, 10},
        {"T without west", {0, 1, 2}, 19, 9},
        {"T without north", {1, 2, 3}, 18, 8},
        {"T without east", {0, 2, 3}, 16, 7},
        {"T without south", {0, 1, 3}, 17, 6},
        {"crossing", {0, 1, 2, 3}, 12, 14},
    };
    // Level 0 for every case; only the arrangement of neighbours differs.
    const auto street = Street(0);
    // Flips after each case, so half the shapes lay the centre before its arms and half after, and
    // both paths of neighbour updating are covered.
    bool centreFirst = true;
    for (const Case& c : cases) {
        // A fresh 7x7 map for each case, with the centre at (3, 3), so all four arms stay inside
        // it.
        MakeMap(7, 7);
        // Either order must give the same frames: each new tile updates its neighbours.
        if (centreFirst) roads->_SetTile(street, 3, 3, {});
        for (int arm : c.arms) roads->_SetTile(street, 3 + stepX[arm], 3 + stepY[arm], {});
        if (!centreFirst) roads->_SetTile(street, 3, 3, {});
        centreFirst = !centreFirst;

        EXPECT_EQ(At(3, 3)->Frame, c.frame) << c.shape;
        EXPECT_EQ(At(3, 3)->maskframe, c.maskframe) << c.shape;
        for (int arm : c.arms) {
            const auto tile = At(3 + stepX[arm], 3 + stepY[arm]);
            // An arm's only road neighbour is the centre, which lies in the opposite direction
            // (arm + 2) % 4; the arm north of the centre, for example, expects deadEnd[2], frame
            // 5, the dead end open south.
            EXPECT_EQ(tile->Frame, deadEnd[(arm + 2) % 4]) << c.shape << ", arm " << arm;
        }
        // Destroyed and reset so that the next MakeMap starts without the previous case's tiles.
        map->Destroy();
        map = nullptr;
    }
}

// With the line flag set, the built tiles join only each other and form a straight run; without it
// they also join the side roads already there.
TEST_F(TRoadLayerTest, ALineWithTheLineFlagJoinsNoSideRoads)
{
    const auto street = Street(0);
    struct Case {
        int line;
        int first, middle, last;
    };
    // Side roads stand north of the first and the middle tile and south of the last.
    const Case cases[] = {{1, 6, 1, 7}, {0, 9, 17, 11}};
    // Flag 1 expects dead end, straight, dead end (6, 1, 7); flag 0 expects a north-east curve, a
    // T without south and a south-west curve (9, 17, 11).
    for (const Case& c : cases) {
        MakeMap(8, 8);
        // Coordinate pairs: side roads at (2, 3), (3, 3) and (4, 5).
        Roads(street, {2, 3, 3, 3, 4, 5});
        // The returned list has one entry per point of the line, in the line's order.
        const TRoadList built = roads->BuildRoad(street, Line(2, 4, 4, 4), c.line, 0);
        ASSERT_EQ(built.size(), 3u);
        EXPECT_EQ(built[0], At(2, 4));
        EXPECT_EQ(built[2], At(4, 4));
        EXPECT_EQ(At(2, 4)->Frame, c.first) << "line flag " << c.line;
        EXPECT_EQ(At(3, 4)->Frame, c.middle) << "line flag " << c.line;
        EXPECT_EQ(At(4, 4)->Frame, c.last) << "line flag " << c.line;
        map->Destroy();
        map = nullptr;
    }
}

// A tile keeps the street of the higher level; the flags given with a lower one are only merged
// into it.
TEST_F(TRoadLayerTest, ALowerStreetKeepsTheBetterRoadAndOnlyMergesItsFlags)
{
    MakeMap(6, 6);
    const auto level0 = Street(0);
    const auto level1 = Street(1);
    // The four values are per-direction flags that getIgn returns in the same order.
    const auto better = roads->_SetTile(level1, 2, 2, {0, 1, 1, 1});
    EXPECT_EQ(better->getIgn(), (std::vector<int>{0, 1, 1, 1}));

    const auto kept = roads->_SetTile(level0, 2, 2, {1, 0, 1, 1});
    EXPECT_EQ(kept, better);
    EXPECT_EQ(kept->s, level1);
    // The merge keeps a 0 from either side: {0,1,1,1} with {1,0,1,1} gives {0,0,1,1}.
    EXPECT_EQ(kept->getIgn(), (std::vector<int>{0, 0, 1, 1}));
    // Nothing was replaced, so no tile was handed to the destroyed list.
    EXPECT_TRUE(roads->destroyedRoad.empty());

    // The same level replaces the tile, keeping the old flags merged with the new.
    const auto plain = roads->_SetTile(level0, 4, 4, {0, 1, 1, 1});
    // Same level: a new tile object takes the place, and its flags are merged the same way,
    // {0,1,1,1} with {1,1,0,1} giving {0,1,0,1}.
    const auto replaced = roads->_SetTile(level0, 4, 4, {1, 1, 0, 1});
    EXPECT_NE(replaced, plain);
    EXPECT_EQ(plain->IsValid(), 0);
    EXPECT_EQ(replaced->getIgn(), (std::vector<int>{0, 1, 0, 1}));
    // The replaced tile is invalidated, moved to destroyedRoad and dropped from arrRoad.
    EXPECT_EQ(roads->destroyedRoad, (TRoadList{plain}));
    EXPECT_FALSE(contains(roads->arrRoad, plain));
    EXPECT_TRUE(contains(roads->arrRoad, replaced));

    // A better street replaces a lower road.
    const auto upgraded = roads->_SetTile(level1, 4, 4, {});
    EXPECT_NE(upgraded, replaced);
    EXPECT_EQ(upgraded->s, level1);
    EXPECT_EQ(replaced->IsValid(), 0);
}

// Three water tiles between land at x 2 and 6 give a five-tile bridge whose ends sit on land.
TEST_F(TRoadLayerTest, ABridgeOverThreeWaterTilesGetsItsPiecesAndJoinsOnlyAlongItsAxis)
{
    MakeMap(10, 8);
    for (int x = 3; x <= 5; ++x) Water(x, 4);
    const auto street = Street(0, 1);
    // Land roads at (1, 4) and (7, 4) on the bridge's axis, and a side road at (2, 3) north of its
    // first tile.
    Roads(street, {1, 4, 7, 4, 2, 3});

    // Points (2, 4) to (6, 4); the list comes back in the bridge's own order rather than in x
    // order.
    const TRoadList built = roads->BuildRoad(street, Line(2, 4, 6, 4), 1, 0);
    ASSERT_EQ(built.size(), 5u);
    for (const auto& tile : built) ASSERT_TRUE(tile);
    // The first tile, then the others in the order the bridge keeps them.
    const int order[] = {2, 3, 4, 6, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(built[static_cast<size_t>(i)]->x, order[i]) << "slot " << i;
        EXPECT_EQ(built[static_cast<size_t>(i)], At(order[i], 4));
    }
    struct Piece {
        int x, frame, sframe, maskframe;
    };
    // Each piece carries its own bridge frame, side frame (-1 on the two land ends) and mask
    // frame; the three middle pieces share the mask frame.
    const Piece pieces[] = {
        {2, 3, -1, 9}, {3, 14, 18, 14}, {4, 13, 17, 14}, {5, 14, 18, 14}, {6, 2, -1, 7}};
    for (const Piece& p : pieces) {
        const auto tile = At(p.x, 4);
        EXPECT_EQ(tile->bridge, 1) << "x " << p.x;
        EXPECT_EQ(tile->b_frame, p.frame) << "x " << p.x;
        EXPECT_EQ(tile->b_sframe, p.sframe) << "x " << p.x;
        EXPECT_EQ(tile->maskframe, p.maskframe) << "x " << p.x;
        // Every piece also has frame 1, the straight-along-x frame of the table above.
        EXPECT_EQ(tile->Frame, 1) << "x " << p.x;
    }
    // The first tile holds the bridge's other four tiles.
    EXPECT_EQ(At(2, 4)->b_childs.size(), 4u);

    // The roads before and after join the ramps; the side road does not.
    EXPECT_EQ(At(1, 4)->Frame, 6);
    EXPECT_EQ(At(7, 4)->Frame, 7);
    // Frame 20: the side road stays alone although it touches the first ramp from the north.
    EXPECT_EQ(At(2, 3)->Frame, 20);
}

TEST_F(TRoadLayerTest, AStreetWithoutBridgeImagesBuildsOnlyTheLandTiles)
{
    MakeMap(8, 6);
    Water(3, 2);
    Water(4, 2);
    const TRoadList withBridge = roads->BuildRoad(Street(0, 1), Line(2, 2, 5, 2), 1, 0);
    // Two water tiles give a four-tile bridge, the first tile holding three children.
    ASSERT_EQ(withBridge.size(), 4u);
    EXPECT_EQ(withBridge[0]->b_childs.size(), 3u);
    EXPECT_EQ(At(2, 2)->b_frame, 3);
    EXPECT_EQ(At(3, 2)->b_frame, 14);
    EXPECT_EQ(At(4, 2)->b_frame, 14);
    EXPECT_EQ(At(5, 2)->b_frame, 2);

    Water(3, 4);
    Water(4, 4);
    // Allowed near water, so that the two bank tiles at the ends can take a road.
    const auto noBridges = Street(0);
    noBridges->nearwater = 1;
    // Without bridge images the water points cannot be built on, but the bank points still can.
    const TRoadList without = roads->BuildRoad(noBridges, Line(2, 4, 5, 4), 1, 0);
    ASSERT_EQ(without.size(), 4u);
    EXPECT_TRUE(without[0] && without[3]);
    // The water points yield empty entries and leave the map without road there.
    EXPECT_FALSE(without[1] || without[2]);
    EXPECT_FALSE(At(3, 4) || At(4, 4));
    EXPECT_EQ(At(2, 4)->bridge, 0);
}

TEST_F(TRoadLayerTest, RemovingOneBridgeTileRemovesTheWholeBridge)
{
    const auto street = Street(0, 1);
    // Removing the first ramp, the middle piece or the last ramp must each give the same result.
    for (int removed : {2, 4, 6}) {
        MakeMap(10, 8);
        for (int x = 3; x <= 5; ++x) Water(x, 4);
        Roads(street, {1, 4, 7, 4});
        const TRoadList built = roads->BuildRoad(street, Line(2, 4, 6, 4), 1, 0);
        // Cleared so that only the tiles of this removal are counted below.
        roads->destroyedRoad.clear();

        roads->_delTile(At(removed, 4));
        for (int x = 2; x <= 6; ++x) EXPECT_FALSE(At(x, 4)) << "removed " << removed << ", x " << x;
        for (const auto& tile : built) {
            EXPECT_EQ(tile->IsValid(), 0);
            EXPECT_TRUE(contains(roads->destroyedRoad, tile));
            EXPECT_FALSE(contains(roads->arrRoad, tile));
        }
        EXPECT_EQ(roads->destroyedRoad.size(), 5u);
        // Only the two land roads at (1, 4) and (7, 4) stay in the layer.
        EXPECT_EQ(roads->arrRoad.size(), 2u);
        // The neighbours no longer reach toward the gap.
        EXPECT_EQ(At(1, 4)->Frame, 20);
        // Besides falling back to the single frame, (1, 4) gets its east flag set to 1, the
        // direction of the gap.
        EXPECT_EQ(At(1, 4)->getIgn()[1], 1);
        EXPECT_EQ(At(7, 4)->Frame, 20);
        map->Destroy();
        map = nullptr;
    }
}

TEST_F(TRoadLayerTest, WaterAtTheFirstPointStartsTheBridgeThere)
{
    MakeMap(8, 6);
    Water(1, 2);
    Water(2, 2);
    const auto street = Street(0, 1);
    // The bridge starts at the first point itself: two water tiles at x 1 and 2, the far ramp at x
    // 3, plain land at x 4.
    const TRoadList built = roads->BuildRoad(street, Line(1, 2, 4, 2), 1, 0);
    ASSERT_EQ(built.size(), 4u);
    ASSERT_TRUE(built[0]);
    EXPECT_EQ(built[0], At(1, 2));
    EXPECT_EQ(built[0]->bridge, 1);
    EXPECT_EQ(built[1], At(2, 2));
    EXPECT_EQ(built[2], At(3, 2));
    EXPECT_EQ(built[2]->b_frame, 2) << "the far ramp";
    EXPECT_EQ(built[3], At(4, 2));
    EXPECT_EQ(built[3]->bridge, 0);

    // A single water point makes no bridge of one tile; nothing else is touched.
    Water(5, 4);
    // A single point on water gets an empty entry; the four tiles of the bridge above are
    // untouched.
    const TRoadList single = roads->BuildRoad(street, {5, 4}, 1, 0);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_FALSE(single[0]);
    EXPECT_FALSE(At(5, 4));
    EXPECT_EQ(roads->arrRoad.size(), 4u);
}

TEST_F(TRoadLayerTest, PointsOffTheMapBuildNothing)
{
    MakeMap(6, 6);
    // Points off the map still get entries in the result list, but they are empty.
    const TRoadList built = roads->BuildRoad(Street(0), Line(-2, 3, 1, 3), 1, 0);
    ASSERT_EQ(built.size(), 4u);
    EXPECT_FALSE(built[0] || built[1]);
    EXPECT_EQ(built[2], At(0, 3));
    EXPECT_EQ(built[3], At(1, 3));
    // x 6 on a 6-wide map lies outside, so no tile is set.
    EXPECT_FALSE(roads->_SetTile(Street(0), 6, 0, {}));
    EXPECT_FALSE(roads->_GetTile(-1, 0));

    // A bridge that would start off the map is not built.
    Water(0, 5);
    // The line starts at x -1, so the bridge over (0, 5) has no start on the map; only the land
    // tile at (2, 5) is built.
    const TRoadList bridge = roads->BuildRoad(Street(0, 1), Line(-1, 5, 2, 5), 1, 0);
    EXPECT_FALSE(bridge[0] || bridge[1] || bridge[2]);
    EXPECT_FALSE(At(0, 5));
    EXPECT_EQ(bridge[3], At(2, 5));
}

TEST_F(TRoadLayerTest, PricesAndPossibility)
{
    MakeMap(6, 6);
    // Tiles next to water count as bank tiles, which a street may use only when near-water
    // building is allowed.
    Water(3, 3);  // its four neighbours become bank tiles
    const auto bridging = Street(0, 1);
    const auto plain = Street(0);
    const auto level1 = Street(1);
    roads->_SetTile(plain, 0, 5, {});
    roads->_SetTile(level1, 5, 5, {});
    Water(1, 0);
    Water(2, 0);
    // A bridge from (0, 0) to (3, 0) to test that bridge tiles cannot be rebuilt.
    roads->BuildRoad(bridging, Line(0, 0, 3, 0), 1, 0);
    ASSERT_EQ(At(0, 0)->bridge, 1);

    struct Case {
        const char* what;
        std::shared_ptr<TStreet> street;
        int x, y;
        int cost;
    };
    // Cost 0 means the street cannot build there: 40 for water with a bridging street, 12 for
    // land, bank or a lower road.
    const Case cases[] = {
        {"water, bridge street", bridging, 3, 3, 40},
        {"land", bridging, 1, 3, 12},
        {"bank, street allowed near water", bridging, 3, 2, 12},
        {"water, street without bridges", plain, 3, 3, 0},
        {"bank, street not allowed near water", plain, 3, 2, 0},
        {"same level road", bridging, 0, 5, 0},
        {"lower road", level1, 0, 5, 12},
        {"better road", plain, 5, 5, 0},
        {"bridge tile", level1, 0, 0, 0},
        {"off the map", plain, 6, 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(roads->_Cost(c.street, c.x, c.y), c.cost) << c.what;

    // The results depend on the last two arguments for water and bank tiles as the pairs below
    // show, while a bridge tile and a point off the map always give 0.
    EXPECT_EQ(roads->_RoadPossible(0, 5, 0, 0), 1) << "a plain road";
    EXPECT_EQ(roads->_RoadPossible(0, 0, 1, 1), 0) << "a bridge";
    EXPECT_EQ(roads->_RoadPossible(3, 3, 0, 1), 0);
    EXPECT_EQ(roads->_RoadPossible(3, 3, 1, 0), 1);
    EXPECT_EQ(roads->_RoadPossible(3, 2, 0, 1), 1);
    EXPECT_EQ(roads->_RoadPossible(3, 2, 0, 0), 0);
    EXPECT_EQ(roads->_RoadPossible(-1, 2, 1, 1), 0);
}

TEST_F(TRoadLayerTest, RemovedRoadsAreNotJoinedByARoadBuiltThereLater)
{
    MakeMap(6, 6);
    const auto street = Street(0);
    Roads(street, Line(1, 2, 3, 2));
    // The third argument set removes the tile so that its neighbours keep away from that spot.
    roads->_Clear(2, 2, 1);
    EXPECT_EQ(At(1, 2)->Frame, 20);
    EXPECT_EQ(At(3, 2)->Frame, 20);

    roads->_SetTile(street, 2, 2, {});
    // The new tile shows frame 1, yet its old neighbours stay single (20) and do not join it.
    EXPECT_EQ(At(2, 2)->Frame, 1);
    EXPECT_EQ(At(1, 2)->Frame, 20) << "the old neighbour keeps away";
    EXPECT_EQ(At(3, 2)->Frame, 20);

    // A line drawn through them joins them again.
    roads->BuildRoad(street, Line(1, 2, 3, 2), 1, 0);
    EXPECT_EQ(At(1, 2)->Frame, 6);
    EXPECT_EQ(At(2, 2)->Frame, 1);
    EXPECT_EQ(At(3, 2)->Frame, 7);

    // Removing without the neighbour flag leaves the neighbours willing to join.
    roads->_Clear(2, 2, 0);
    roads->_SetTile(street, 2, 2, {});
    EXPECT_EQ(At(1, 2)->Frame, 6);
    EXPECT_EQ(At(3, 2)->Frame, 7);
}

TEST_F(TRoadLayerTest, TheGarbageCollectorClosesDirectionsWithoutRoad)
{
    MakeMap(6, 6);
    const auto street = Street(0);
    Roads(street, {1, 1, 2, 1, 2, 2});
    roads->_garbageCollector();
    // Value 1 closes a direction: (1, 1) stays open only east toward (2, 1), (2, 1) only south and
    // west, and (2, 2) only north.
    EXPECT_EQ(At(1, 1)->getIgn(), (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ(At(2, 1)->getIgn(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(At(2, 2)->getIgn(), (std::vector<int>{0, 1, 1, 1}));

    // A road laid later beside the end is joined only from its own side.
    roads->_SetTile(street, 0, 1, {});
    // The new tile joins (1, 1), but (1, 1) keeps its west side closed and stays a dead end open
    // east.
    EXPECT_EQ(At(0, 1)->Frame, 6);
    EXPECT_EQ(At(1, 1)->Frame, 6);
}

TEST_F(TRoadLayerTest, RoadsAlongTheMapEdgeStayOnTheMap)
{
    MakeMap(5, 5);
    const auto street = Street(0);
    Roads(street, Line(0, 0, 4, 0));
    Roads(street, Line(4, 0, 4, 4));
    Roads(street, Line(4, 4, 0, 4));
    Roads(street, Line(0, 4, 0, 0));
    // The four corners of the 5x5 ring become curves, the edges straight runs.
    EXPECT_EQ(At(0, 0)->Frame, 10);
    EXPECT_EQ(At(4, 0)->Frame, 11);
    EXPECT_EQ(At(0, 4)->Frame, 9);
    EXPECT_EQ(At(4, 4)->Frame, 8);
    EXPECT_EQ(At(2, 0)->Frame, 1);
    EXPECT_EQ(At(0, 2)->Frame, 0);
    // Removing the top row with the neighbour flag leaves (0, 1) a dead end open south, and 16 - 5
    // = 11 tiles.
    for (int x = 0; x < 5; ++x) roads->_Clear(x, 0, 1);
    EXPECT_EQ(At(0, 1)->Frame, 5);
    EXPECT_EQ(roads->arrRoad.size(), 11u);
}

TEST_F(TRoadLayerTest, MarksCoverWholeBridgesAndLastOneFrame)
{
    MakeMap(8, 6);
    Water(3, 2);
    const auto street = Street(0, 1);
    roads->BuildRoad(street, Line(2, 2, 4, 2), 1, 0);
    Roads(street, {6, 4});

    // Marking a bridge tile marks the whole bridge: three tiles plus the single road make _rm_x
    // size 4, and a second mark on the same bridge returns 0.
    EXPECT_EQ(roads->_MarkTile(3, 2, -2), 1);
    EXPECT_EQ(roads->_MarkTile(2, 2, -2), 0) << "already marked with its bridge";
    EXPECT_EQ(roads->_MarkTile(6, 4, -2), 1);
    EXPECT_EQ(roads->_MarkTile(6, 4, -2), 0);
    EXPECT_EQ(roads->_MarkTile(1, 1, -2), 0) << "no road";
    EXPECT_EQ(roads->_rm_u, 1);
    EXPECT_EQ(roads->_rm_x.size(), 4u);

    roads->mask = 1;
    roads->showtrafficcolors = 1;
    // EndDraw clears the marks and turns the mask and the traffic colours off, so the marks last
    // one drawn frame and the tile can be marked again.
    roads->EndDraw();
    EXPECT_EQ(roads->_rm_u, 0);
    EXPECT_TRUE(roads->_rm_x.empty() && roads->_rm_y.empty() && roads->_rm_a.empty());
    EXPECT_EQ(roads->mask, 0);
    EXPECT_EQ(roads->showtrafficcolors, 0);
    EXPECT_EQ(roads->_MarkTile(3, 2, -2), 1);
}

TEST_F(TRoadLayerTest, DrawMaskShowsOverlaysMasksAndMarks)
{
    MakeMap(8, 6);
    TStreet::State().streetMaskImage = platform::Image::Create(32, 16, 40);
    const auto mark = TStreet::State().streetMaskImage;
    Water(3, 2);
    const auto street = Street(0, 1);
    street->maskimg = mark;
    roads->BuildRoad(street, Line(2, 2, 4, 2), 1, 0);
    Roads(street, {6, 4});

    // The road mode marks preview tiles, with or without road on them.
    roads->_rm_u = 1;
    roads->_rm_x = {6, 1};
    roads->_rm_y = {4, 1};
    roads->_rm_a = {1, 2};
    roads->mask = 1;
    platform::SetAlpha(1);
    platform::StartRecording();
    // Three calls give three records: the marked road at (6, 4) draws both its own mask and a mark
    // at 0.35 alpha at its screen x.
    roads->DrawMask(6, 4, 100, 50, 1);
    roads->DrawMask(1, 1, 10, 5, 0);
    roads->DrawMask(3, 2, 0, 0, 1);
    const auto records = platform::StopRecording();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].frame, At(6, 4)->maskframe) << "the tile's own mask";
    EXPECT_FLOAT_EQ(records[0].alpha, 1);
    EXPECT_EQ(records[1].frame, 16) << "mark of a possible tile";
    EXPECT_FLOAT_EQ(records[1].alpha, 0.35f);
    EXPECT_FLOAT_EQ(records[1].x, 100);
    EXPECT_EQ(records[2].frame, 15) << "mark of an end tile";
    EXPECT_FLOAT_EQ(records[2].alpha, 1);
    // The global alpha is the same after drawing as before.
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 1);
    for (const auto& r : records) EXPECT_EQ(r.image, mark.get());
}

TEST_F(TRoadLayerTest, TheLayerDrawsOnlyPlainSurfaces)
{
    MakeMap(8, 6);
    Water(3, 2);
    const auto street = Street(0, 1);
    roads->BuildRoad(street, Line(2, 2, 4, 2), 1, 0);
    Roads(street, {6, 4});
    platform::StartRecording();
    // Draw returns 1 for a bridge tile and for an empty tile yet records nothing for them; only
    // the plain road at (6, 4) is drawn, with its frame 20 at x 20.
    EXPECT_EQ(roads->Draw(3, 2, 0, 0, 0, 1, 0, 0), 1);
    EXPECT_EQ(roads->Draw(1, 1, 0, 0, 0, 1, 0, 0), 1);
    roads->Draw(6, 4, 20, 10, 0, 1, 0, 0);
    const auto records = platform::StopRecording();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].image, street->image.get());
    EXPECT_EQ(records[0].frame, 20);
    EXPECT_FLOAT_EQ(records[0].x, 20);
}

TEST_F(TRoadLayerTest, TrafficIsSmoothedOncePerSecond)
{
    // The manual clock starts at 10000 ms, so all later times are read from it.
    platform::ManualClock clock(10000);
    MakeMap(4, 4);
    Roads(Street(0), Line(0, 1, 2, 1));
    const auto tile = At(1, 1);
    tile->traffic = 1.0f;
    // The first call already smooths: 1.0 times 0.9 gives 0.9.
    roads->UpdateRoadTraffic();
    EXPECT_FLOAT_EQ(tile->traffic, 0.9f);
    clock.Advance(999);
    // 999 ms after the last check nothing is due; at 1000 ms the factor applies again, 0.9 times
    // 0.9 gives 0.81, and the check time moves to 11000.
    roads->UpdateRoadTraffic();
    EXPECT_FLOAT_EQ(tile->traffic, 0.9f);
    clock.Advance(1);
    roads->UpdateRoadTraffic();
    EXPECT_FLOAT_EQ(tile->traffic, 0.81f);
    EXPECT_EQ(tile->lastTrafficCheck, 11000);
}

TEST_F(TRoadLayerTest, SavingWritesTheTileCountAndOneSectionPerTile)
{
    MakeMap(6, 6);
    Roads(Street(0), Line(0, 1, 2, 1));
    TempDir dir;
    const auto file = TDataFile::Create(dir / "map.dat");
    roads->_onSave(*file);
    // Three tiles give four headers; the first is named road with a count flag of 3, and the last
    // header is named road2 and carries no flags.
    ASSERT_EQ(file->countHeaders(), 4);
    EXPECT_EQ(file->getHeader(0)->GetName(), "road");
    ASSERT_TRUE(file->findHeader("road", 1));
    ASSERT_TRUE(file->findFlag("count", 1));
    EXPECT_EQ(file->getFlagValue(""), "3");
    EXPECT_EQ(file->getHeader(3)->GetName(), "road2");
    EXPECT_EQ(file->getHeader(3)->countFlags(), 0);
}

// The crossings with lights and the traffic schedule are kept as roads come
// and go; both must always hold what a walk over every tile finds.
TEST_F(TRoadLayerTest, LightAndTrafficListsFollowTheRoads)
{
    platform::ManualClock clock(10000);
    MakeMap(12, 8);
    const auto lit = Street(0, 0, true);
    const auto unlit = Street(0);
    // Walks arrRoad in order, so the expected light list follows the order in which tiles entered
    // the layer.
    const auto crossingsWithLights = [&] {
        std::vector<TRoad*> found;
        for (const auto& tile : roads->arrRoad)
            if (tile->Frame == TRoad::CrossingFrame && tile->s->trafficlights)
                found.push_back(tile.get());
        return found;
    };
    // LightTiles must equal that walk, and the schedule must hold each live tile exactly once;
    // expired or destroyed entries are skipped.
    const auto expectListsComplete = [&](const char* when) {
        EXPECT_EQ(roads->LightTiles(), crossingsWithLights()) << when;
        std::vector<const TRoad*> scheduled;
        for (const auto& entry : roads->TrafficSchedule()) {
            const auto tile = entry.lock();
            if (tile && !tile->destroyed) scheduled.push_back(tile.get());
        }
        for (const auto& tile : roads->arrRoad)
            EXPECT_EQ(std::count(scheduled.begin(), scheduled.end(), tile.get()), 1)
                << when << ": " << tile->x << "," << tile->y;
        // Equal sizes mean no live tile of the schedule is missing from arrRoad.
        EXPECT_EQ(scheduled.size(), roads->arrRoad.size()) << when;
    };

    // A crossing of the lit street at (8, 3), then one of the unlit at (3, 3).
    Roads(lit, Line(6, 3, 10, 3));
    Roads(lit, Line(8, 1, 8, 5));
    Roads(unlit, Line(1, 3, 5, 3));
    Roads(unlit, Line(3, 1, 3, 5));
    ASSERT_EQ(At(3, 3)->Frame, TRoad::CrossingFrame);
    // The unlit crossing at (3, 3) has the crossing frame but is not listed.
    EXPECT_EQ(roads->LightTiles(), std::vector<TRoad*>{At(8, 3).get()});
    expectListsComplete("built");

    // Another lit crossing entering the layer later comes later in the list.
    Roads(lit, Line(10, 1, 10, 5));
    Roads(lit, {11, 3});
    EXPECT_EQ(roads->LightTiles(), (std::vector<TRoad*>{At(8, 3).get(), At(10, 3).get()}));
    expectListsComplete("second crossing");

    // Losing an arm takes the first crossing off. Drawn through again, the
    // crossing is a tile laid anew, listed after the one that stayed.
    roads->_Clear(8, 1, 1);
    roads->_Clear(8, 2, 1);
    EXPECT_EQ(roads->LightTiles(), std::vector<TRoad*>{At(10, 3).get()});
    expectListsComplete("arm removed");
    // Re-laying the arm lays the crossing tile anew, so it comes after (10, 3).
    Roads(lit, Line(8, 1, 8, 4));
    ASSERT_EQ(At(8, 3)->Frame, TRoad::CrossingFrame);
    EXPECT_EQ(roads->LightTiles(), (std::vector<TRoad*>{At(10, 3).get(), At(8, 3).get()}));
    expectListsComplete("arm laid again");

    // The crossing tile itself removed: off the list and out of the schedule.
    const std::weak_ptr<TRoad> removed = At(10, 3);
    roads->_delTile(At(10, 3));
    EXPECT_EQ(roads->LightTiles(), std::vector<TRoad*>{At(8, 3).get()});
    roads->UpdateRoadTraffic();
    // After a traffic update, the removed tile is out of the schedule too.
    expectListsComplete("crossing removed");
    roads->UpdateTrafficLights();
    EXPECT_FALSE(removed.lock() && removed.lock()->_tfticker) << "a removed light is not run";

    // Every tile's traffic is checked once a second from its own last check:
    // tiles laid later are due later.
    const auto early = At(1, 3);
    clock.Advance(400);
    Roads(unlit, {4, 6});
    const auto late = At(4, 6);
    roads->UpdateRoadTraffic();
    // (1, 3) was checked at 10000; (4, 6), laid 400 ms later, counts from 10400.
    EXPECT_EQ(early->lastTrafficCheck, 10000);
    EXPECT_EQ(late->lastTrafficCheck, 10400);
    late->traffic = early->traffic = 1.0f;
    // At 11000 only the early tile is a full second past its check: 0.9 against 1.0.
    clock.Advance(600);
    roads->UpdateRoadTraffic();
    EXPECT_FLOAT_EQ(early->traffic, 0.9f);
    EXPECT_FLOAT_EQ(late->traffic, 1.0f);
    // At 11400 the late tile is due; the early one, checked at 11000, is not.
    clock.Advance(400);
    roads->UpdateRoadTraffic();
    EXPECT_FLOAT_EQ(early->traffic, 0.9f);
    EXPECT_FLOAT_EQ(late->traffic, 0.9f);
    expectListsComplete("after the checks");
}
