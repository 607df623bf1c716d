/*
 * Tests TRoad tiles on a RoadFixture map: where cars stand on lanes and bridges, how crossings run
 * their traffic lights and let cars through, minimap colours, ignore flags, how CreateBridge lays
 * out ramps and spans, and how a tile draws itself and its cars. Most tests build roads with the
 * fixture's Street, Roads, Line and At helpers and then read or set TRoad fields directly. Timing
 * runs on a platform::ManualClock. Drawing is checked by recording the draw calls made between
 * platform::StartRecording and StopRecording.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "city/config/TConfig.h"
#include "city/map/TOPPanel.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoad.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/city/RoadFixture.h"

namespace {

using TRoadTest = RoadFixture;

// The tile of a bridge at (x, y), searched among its first tile and the others.
std::shared_ptr<TRoad> bridgeTileAt(const std::shared_ptr<TRoad>& first, int x, int y)
{
    // Checks the first tile before its children and returns null when no tile of the bridge sits
    // at (x, y); the callers assert against that null.
    if (first->x == x && first->y == y) return first;
    for (const auto& child : first->b_childs) {
        if (child->x == x && child->y == y) return child;
    }
    return nullptr;
}

}  // namespace

TEST_F(TRoadTest, LanePositionsFollowTheLaneTableAndTheTileSize)
{
    struct Case {
        int lane, direction;
        float progress, x, y;
    };
    // Tiles of 32 x 16 pixels.
    const Case cases[] = {
        {1, 1, 0.5f, 8, 4},    // halfway from (0.125, 0.125) to (0.375, 0.375)
        {0, 0, 0.0f, 12, -6},  // start of lane 0 northward
        {0, 0, 1.0f, 4, -2},  {3, 3, 1.0f, 4, 2},   {2, 2, 0.5f, 8, -4},
        {3, 0, 0.25f, 2, -1}, {0, 3, 0.0f, 20, 10},
    };
    // The road sits at grid (3, 4), yet the expected points stay within one tile, so GetPosition
    // gives an offset inside the tile, not a map position.
    auto road = TRoad::Create(Street(0), 3, 4, {0, 0, 0, 0}, nullptr);
    // For example, lane 1 in direction 1 at 0.5 is the point (0.25, 0.25) of the tile, which times
    // 32 and 16 gives (8, 4).
    for (const Case& c : cases) {
        // Starting far from every expected value makes a call that leaves x or y unwritten fail.
        float x = -99, y = -99;
        road->GetPosition(c.lane, c.direction, c.progress, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << "lane " << c.lane << " direction " << c.direction;
        EXPECT_FLOAT_EQ(y, c.y) << "lane " << c.lane << " direction " << c.direction;
    }

    // Doubling both tile sizes doubles the same case to (16, 8) on a road made before the change,
    // so the size is read from Config when GetPosition runs.
    Config().tileWidth = 64;
    Config().tileHeight = 32;
    float x = 0, y = 0;
    road->GetPosition(1, 1, 0.5f, x, y);
    EXPECT_FLOAT_EQ(x, 16);
    EXPECT_FLOAT_EQ(y, 8);
}

TEST_F(TRoadTest, CarsOnBridgesStandAtTheBridgeHeightAndClimbTheRamps)
{
    // Two bridge kinds of heights 8 and 16.
    auto road = TRoad::Create(Street(0, 2), 0, 0, {}, nullptr);
    // Setting bridge makes GetPosition lift the car by the bridge height; each case then picks the
    // kind and the pieces through b_frame and b_sframe.
    road->bridge = 1;
    struct Case {
        int kind, frame, sframe, lane, direction;
        float progress, x, y;
    };
    const Case cases[] = {
        // A span: lifted by the whole height everywhere.
        {1, 14, 18, 1, 1, 0.5f, 8, 4 - 16},
        {0, 14, 18, 2, 0, 0.0f, 12, -6 - 8},
        // Ramp frame 0 (rising toward direction 2), height 8: lane 0 comes
        // down from the full height going north and climbs half way going south.
        {0, 0, -1, 0, 0, 0.0f, 12, -6 - 8},
        {0, 0, -1, 0, 0, 1.0f, 4, -2},
        {0, 0, -1, 0, 2, 1.0f, -4, 2 - 4},
        // Across the ramp: the whole height.
        {0, 0, -1, 0, 1, 0.0f, -4, -2 - 8},
        // Ramp frame 3, lane 2 westward goes from half the height down to 0.
        {0, 3, -1, 2, 3, 0.5f, 0, 0 - 2},
        // Ramp frame 2, lane 1 eastward goes down from the full height.
        {1, 2, -1, 1, 1, 0.25f, 6, 3 - 12},
    };
    // For example, kind 1 is 16 high, and on ramp frame 2 lane 1 eastward at 0.25 still has three
    // quarters of it, 12, so y is 3 - 12; on frame 3 lane 2 westward at 0.5 is midway between 4
    // and 0, so 2.
    for (const Case& c : cases) {
        road->bridgeKind = c.kind;
        road->b_frame = c.frame;
        // A b_sframe of -1 marks a ramp; spans carry b_frame + 4, as CreateBridge builds them
        // below.
        road->b_sframe = c.sframe;
        float x = 0, y = 0;
        road->GetPosition(c.lane, c.direction, c.progress, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << "frame " << c.frame << " lane " << c.lane;
        EXPECT_FLOAT_EQ(y, c.y) << "frame " << c.frame << " lane " << c.lane;
    }
}

TEST_F(TRoadTest, TrafficLightPhasesRunThroughTheTenSecondCycle)
{
    // The clock starts at 5000 ms; the light counts whole seconds of it.
    platform::ManualClock clock(5000);
    MakeMap(5, 5);
    Roads(Street(0, 0, true), Line(0, 2, 4, 2));
    Roads(Street(0, 0, true), {2, 1, 2, 3});
    const auto crossing = At(2, 2);
    // The two lines meeting at (2, 2) form the crossing, while At(1, 2) stays a plain tile of the
    // x line.
    ASSERT_EQ(crossing->Frame, TRoad::CrossingFrame);

    // The first step of the simulation starts the light somewhere in its cycle.
    roads->UpdateTrafficLights();
    // _tfticker marks a running light, and _tfcounter is its second within the ten-second cycle.
    ASSERT_TRUE(crossing->_tfticker);
    EXPECT_GE(crossing->_tfcounter, 0);
    EXPECT_LE(crossing->_tfcounter, 9);
    EXPECT_FALSE(At(1, 2)->_tfticker) << "only crossings have a light";

    // Pinning the counter makes the phases predictable: counter 4 is phase 1, counters 5 to 8 are
    // phase 2, 9 is phase 3 and 0 to 3 are phase 0, wrapping after 9.
    crossing->_tfcounter = 3;
    // Phase 0 lets x through, 2 lets y through, 1 and 3 are all red.
    const int phases[] = {1, 2, 2, 2, 2, 3, 0, 0, 0, 0, 1};
    for (int phase : phases) {
        // Each step advances 999 ms plus 1 ms, one whole second, so each step moves the counter on
        // by one.
        clock.Advance(999);
        roads->UpdateTrafficLights();
        clock.Advance(1);
        roads->UpdateTrafficLights();
        EXPECT_EQ(crossing->_tfframe, phase) << "counter " << crossing->_tfcounter;
        // AllowToDrive takes a step (dx, dy): phase 0 opens both x directions, phase 2 opens both
        // y directions, and the red phases 1 and 3 stop all four.
        EXPECT_EQ(crossing->AllowToDrive(1, 0) != 0, phase == 0);
        EXPECT_EQ(crossing->AllowToDrive(-1, 0) != 0, phase == 0);
        EXPECT_EQ(crossing->AllowToDrive(0, -1) != 0, phase == 2);
        EXPECT_EQ(crossing->AllowToDrive(0, 1) != 0, phase == 2);
    }
    EXPECT_EQ(crossing->_tfcounter, 4);

    // A long pause advances the cycle by all its seconds at once.
    clock.Advance(23000);
    roads->UpdateTrafficLights();
    EXPECT_EQ(crossing->_tfcounter, 7);
    EXPECT_EQ(crossing->_tfframe, 2);

    // Tiles that are not crossings let every car through whatever the phase.
    EXPECT_EQ(At(1, 2)->AllowToDrive(1, 0), 1);
    EXPECT_EQ(At(1, 2)->AllowToDrive(0, 1), 1);
}

TEST_F(TRoadTest, ACrossingWithoutLightImageLetsEveryCarThroughAndDrawsNoLight)
{
    // Street(0) has no traffic light image, unlike Street(0, 0, true) in the tests around it.
    MakeMap(5, 5);
    Roads(Street(0), Line(0, 2, 4, 2));
    Roads(Street(0), {2, 1, 2, 3});
    const auto crossing = At(2, 2);
    ASSERT_EQ(crossing->Frame, TRoad::CrossingFrame);
    // Whatever phase is forced, a crossing without a light image returns 1 on both axes.
    for (int phase = 0; phase < 4; ++phase) {
        crossing->_tfframe = phase;
        EXPECT_EQ(crossing->AllowToDrive(1, 0), 1);
        EXPECT_EQ(crossing->AllowToDrive(0, 1), 1);
    }
    // On such a crossing, InitTrafficLights leaves the ticker off and DrawTrafficLights issues no
    // draw call.
    crossing->InitTrafficLights();
    platform::StartRecording();
    crossing->DrawTrafficLights(10, 20);
    EXPECT_TRUE(platform::StopRecording().empty());
    EXPECT_FALSE(crossing->_tfticker) << "the light is switched off";
}

TEST_F(TRoadTest, TheLightIsDrawnInItsPhaseAndGoesOffWhenTheCrossingIsGone)
{
    platform::ManualClock clock;
    MakeMap(5, 5);
    const auto street = Street(0, 0, true);
    Roads(street, Line(0, 2, 4, 2));
    Roads(street, {2, 1, 2, 3});
    const auto crossing = At(2, 2);
    roads->UpdateTrafficLights();
    crossing->_tfframe = 2;

    platform::StartRecording();
    // Drawing makes one call with the street's light image, the light's phase as the frame, and
    // the given screen point.
    crossing->DrawTrafficLights(10, 20);
    auto records = platform::StopRecording();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].image, street->trafficlights.get());
    EXPECT_EQ(records[0].frame, 2);
    EXPECT_FLOAT_EQ(records[0].x, 10);
    EXPECT_FLOAT_EQ(records[0].y, 20);

    // Clearing (2, 3) turns the crossing into a three-way junction, which has no light.
    roads->_Clear(2, 3, 1);
    ASSERT_NE(crossing->Frame, TRoad::CrossingFrame);
    platform::StartRecording();
    crossing->DrawTrafficLights(10, 20);
    EXPECT_TRUE(platform::StopRecording().empty());
    EXPECT_FALSE(crossing->_tfticker);
    roads->UpdateTrafficLights();
    EXPECT_FALSE(crossing->_tfticker) << "a junction does not restart the light";
}

TEST_F(TRoadTest, MinimapColourDependsOnTheStreetLevel)
{
    // Levels 0 and 1 have colours of their own; level 2 and above share one.
    const struct {
        int level;
        uint32_t colour;
    } cases[] = {{0, 0xFFA09E8Cu}, {1, 0xFFBEBFBEu}, {2, 0x000000FFu}, {7, 0x000000FFu}};
    for (const auto& c : cases) {
        auto road = TRoad::Create(Street(c.level), 0, 0, {0, 0, 0, 0}, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(road->getCol()), c.colour) << "level " << c.level;
    }
}

TEST_F(TRoadTest, AddIgnKeepsADirectionIgnoredOnlyWhenBothSayso)
{
    // addIgn ANDs the flags one by one: {1,0,1,0} with {0,0,1,1} keeps only the third, and a later
    // all-ones mask changes nothing.
    auto road = TRoad::Create(Street(0), 0, 0, {1, 0, 1, 0}, nullptr);
    road->addIgn({0, 0, 1, 1});
    EXPECT_EQ(road->getIgn(), (std::vector<int>{0, 0, 1, 0}));
    road->addIgn({1, 1, 1, 1});
    EXPECT_EQ(road->getIgn(), (std::vector<int>{0, 0, 1, 0}));

    // A bridge tile has no flags and gets none.
    auto bridgeTile = TRoad::Create(Street(0, 1), 0, 0, {}, nullptr);
    bridgeTile->addIgn({0, 0, 0, 0});
    EXPECT_TRUE(bridgeTile->getIgn().empty());
}

TEST_F(TRoadTest, BridgePiecesRunFromTheRampsInward)
{
    // Bridge strip frames drawn with the road for bridges along +x: ramp at
    // the start 3, at the end 2; spans 14 (piece 1), 13 (piece 2), 12 (piece 3).
    const std::vector<std::vector<int>> expected = {
        {3, 2},
        {3, 14, 2},
        {3, 14, 14, 2},
        {3, 14, 13, 14, 2},
        {3, 14, 13, 13, 14, 2},
        {3, 14, 13, 12, 13, 14, 2},
    };
    const auto street = Street(0, 1);
    // A bridge of n tiles gets a ramp at each end and spans numbered by their distance to the
    // nearer ramp; for n = 7, pieces 1, 2, 3, 2, 1 give 14, 13, 12, 13, 14.
    for (const auto& frames : expected) {
        const int n = static_cast<int>(frames.size());
        // CreateBridge returns the first tile; the n - 1 others hang in its b_childs and point
        // back through b_parent.
        const auto first = TRoad::CreateBridge(street, Line(0, 0, n - 1, 0), 0, nullptr);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->b_childs.size(), static_cast<size_t>(n - 1));
        for (int t = 0; t < n; ++t) {
            const auto tile = bridgeTileAt(first, t, 0);
            ASSERT_TRUE(tile) << "tile " << t << " of " << n;
            EXPECT_EQ(tile->b_frame, frames[static_cast<size_t>(t)]) << "tile " << t << " of " << n;
            const bool ramp = t == 0 || t == n - 1;
            // Spans also carry b_sframe = b_frame + 4, the piece drawn over the cars; ramps carry
            // -1.
            EXPECT_EQ(tile->b_sframe, ramp ? -1 : tile->b_frame + 4) << "tile " << t << " of " << n;
            EXPECT_EQ(tile->Frame, 1) << "straight along x";
            EXPECT_EQ(tile->bridge, 1);
            EXPECT_TRUE(tile->ign.empty());
            if (tile == first) {
                EXPECT_FALSE(tile->b_parent.lock());
            } else {
                EXPECT_EQ(tile->b_parent.lock(), first);
            }
        }
        // Both ends are closed on their outer side in the direction mask.
        EXPECT_EQ(first->maskframe, 9);
        EXPECT_EQ(bridgeTileAt(first, n - 1, 0)->maskframe, 7);
        // Inner tiles of a bridge along x share one mask value; a two-tile bridge has no inner
        // tile.
        if (n > 2) {
            EXPECT_EQ(bridgeTileAt(first, 1, 0)->maskframe, 14);
        }
    }

    // Along +y: ramps 0 and 1, spans 6, 5, 4.
    const auto alongY = TRoad::CreateBridge(street, Line(4, 2, 4, 6), 0, nullptr);
    ASSERT_TRUE(alongY);
    const int framesY[] = {0, 6, 5, 6, 1};
    for (int t = 0; t < 5; ++t) {
        const auto tile = bridgeTileAt(alongY, 4, 2 + t);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->b_frame, framesY[t]) << "tile " << t;
        EXPECT_EQ(tile->Frame, 0) << "straight along y";
    }
    EXPECT_EQ(alongY->maskframe, 8);
    EXPECT_EQ(bridgeTileAt(alongY, 4, 6)->maskframe, 6);
}

TEST_F(TRoadTest, BridgeKindIsLimitedToTheStreetsKindsAndNothingIsBuiltWithoutThem)
{
    const auto twoKinds = Street(0, 2);
    // On a street with two kinds, kind 5 comes out as 1 and kind -3 as 0, on every tile of the
    // bridge.
    const auto first = TRoad::CreateBridge(twoKinds, Line(0, 0, 3, 0), 5, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bridgeKind, 1);
    for (const auto& child : first->b_childs) EXPECT_EQ(child->bridgeKind, 1);
    EXPECT_EQ(TRoad::CreateBridge(twoKinds, Line(0, 0, 3, 0), -3, nullptr)->bridgeKind, 0);

    // CreateBridge gives null for a street without bridge images and for lines of fewer than two
    // tiles.
    EXPECT_FALSE(TRoad::CreateBridge(Street(0), Line(0, 0, 3, 0), 0, nullptr))
        << "no bridge images";
    EXPECT_FALSE(TRoad::CreateBridge(twoKinds, {2, 2}, 0, nullptr)) << "a single tile";
    EXPECT_FALSE(TRoad::CreateBridge(twoKinds, {}, 0, nullptr));
}

TEST_F(TRoadTest, DrawingTintsByTrafficAndQueuesOnlyUntintedSurfaces)
{
    MakeMap(4, 4);
    const auto street = Street(0);
    Roads(street, Line(0, 1, 3, 1));
    const auto tile = At(1, 1);
    tile->traffic = 0.25f;

    // The panel queue count is read before drawing, because only the untinted drawing adds to it.
    const int queued = TOPPanel::State().panelQueueCount;
    platform::StartRecording();
    // The call with 0 as its third argument draws the plain surface and returns 1; the call with 1
    // records the tinted drawing second.
    EXPECT_EQ(tile->Draw(40, 30, 0, 0, 16, 8), 1);
    tile->Draw(41, 31, 1, 0, 16, 8);
    auto records = platform::StopRecording();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].image, street->image.get());
    EXPECT_EQ(records[0].frame, tile->Frame);
    EXPECT_EQ(records[0].r, 255);
    EXPECT_EQ(records[0].g, 255);
    // A traffic of 0.25 gives r = 63 and g = 191, a quarter and three quarters of 255 rounded
    // down.
    EXPECT_EQ(records[1].r, 63);
    EXPECT_EQ(records[1].g, 191);
    EXPECT_EQ(records[1].b, 10);
    EXPECT_EQ(TOPPanel::State().panelQueueCount, queued + 1) << "the tinted drawing is not pasted";
    int r = 0, g = 0, b = 0;
    // Draw sets the colour back to white, so later drawing isn't tinted.
    platform::GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255) << "white again afterwards";

    // Up to four occupied lanes: the tint saturates instead of wrapping.
    tile->traffic = 3.5f;
    platform::StartRecording();
    tile->Draw(0, 0, 1, 1, 0, 0);
    records = platform::StopRecording();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].r, 255);
    EXPECT_EQ(records[0].g, 0);
}

TEST_F(TRoadTest, CarsInTheLanesAreCountedDrawnBackToFrontAndLimitedPerDirection)
{
    MakeMap(5, 5);
    Roads(Street(0), Line(0, 2, 4, 2));
    const auto road = At(2, 2);
    ASSERT_EQ(road->Frame, 1);
    // Four pictures, one per lane: carFrame picks the picture, so the recorded images name the
    // lanes in drawing order.
    auto vehicle = std::make_shared<TCarVehicle>();
    for (int i = 0; i < 4; ++i) vehicle->picture.push_back(platform::Image::Create(32, 24, 4));
    // Each car shows the picture of its lane, so the drawing order names the lanes.
    const auto makeCar = [&](int lane, int leaving, int driving) {
        auto car = std::make_shared<TCar>();
        car->c = vehicle;
        car->carFrame = lane;
        car->_r = road;
        car->_p = lane;
        car->_a = leaving;
        car->__a = driving;
        car->blendMode = TCar::blend_Solid;
        road->carpos[static_cast<size_t>(lane)] = car;
        road->car[static_cast<size_t>(leaving)] = car;
        return car;
    };
    const auto drawnLanes = [&]() {
        platform::StartRecording();
        road->DrawCars(0, 0, 1, 1);
        std::vector<int> lanes;
        for (const auto& r : platform::StopRecording()) {
            for (int lane = 0; lane < 4; ++lane) {
                if (r.image == vehicle->picture[static_cast<size_t>(lane)].get())
                    lanes.push_back(lane);
            }
        }
        return lanes;
    };

    // An empty tile reports room; four occupied lanes report none.
    EXPECT_EQ(road->CarFree(), 1);
    const auto c0 = makeCar(0, 3, 3);
    const auto c1 = makeCar(1, 1, 1);
    auto c2 = makeCar(2, 3, 3);
    const auto c3 = makeCar(3, 1, 1);
    EXPECT_EQ(road->CountCars(), 4);
    EXPECT_EQ(road->CarFree(), 0);

    // Where lane 1 is drawn depends on the axis __a says it drives along: along x it comes before
    // lane 3, along y after it.
    EXPECT_EQ(drawnLanes(), (std::vector<int>{2, 1, 3, 0})) << "lane 1 along x";
    c1->__a = 0;
    EXPECT_EQ(drawnLanes(), (std::vector<int>{2, 3, 1, 0})) << "lane 1 along y";

    // A straight road lets one car at a time leave in each direction.
    EXPECT_EQ(road->AlignAvailable(nullptr, 0), 1);
    EXPECT_EQ(road->AlignAvailable(nullptr, 1), 0);
    EXPECT_EQ(road->AlignAvailable(c1.get(), 1), 0) << "the car in lane 3 leaves that way too";
    // Emptying carpos[3] frees direction 1 for c1 even though car[1] still holds c3, so only the
    // lane slots count here.
    road->carpos[3].reset();
    EXPECT_EQ(road->AlignAvailable(c1.get(), 1), 1) << "the asking car does not count";
    EXPECT_EQ(road->AlignAvailable(nullptr, 1), 0);

    // A car that is gone leaves its slot free.
    c2.reset();
    EXPECT_EQ(road->CountCars(), 2);
    EXPECT_EQ(drawnLanes(), (std::vector<int>{1, 0}));

    platform::ManualClock clock(10000);
    // With the last check at 0 and the clock at 10000, UpdateRoadTraffic works traffic out again
    // from the two cars left.
    road->lastTrafficCheck = 0;
    roads->UpdateRoadTraffic();
    EXPECT_FLOAT_EQ(road->traffic, 0.2f);
}
