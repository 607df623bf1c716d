#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "city/roads/TCar.h"
#include "city/roads/TStreetTables.h"
#include "city/time/TTicker.h"
#include "platform/Graphics.h"
#include "tests/city/BuildingFixture.h"

using building_test::CityFixture;
using building_test::Home;
using building_test::Shop;

namespace {

std::shared_ptr<TCarVehicle> Vehicle(int level, float speed = 1.0f)
{
    auto v = std::make_shared<TCarVehicle>();
    v->picture = {platform::Image::Create(32, 24, 4), platform::Image::Create(32, 24, 4)};
    v->speed = speed;
    v->level[static_cast<size_t>(level - 1)] = 1;
    TCarVehicle::_add(v);
    return v;
}

struct CarFixture : CityFixture {
    std::shared_ptr<TCarVehicle> vehicle;

    void SetUp() override
    {
        CityFixture::SetUp();
        vehicle = Vehicle(1);
    }

    // A road from (x, y0) to (x, y1) running north-south.
    void Column(int x, int y0, int y1)
    {
        for (int y = y0; y <= y1; ++y) Road(x, y);
    }

    // A car standing in a lane of the tile, leaving in the direction.
    std::shared_ptr<TCar> CarAt(int x, int y, int lane, int direction)
    {
        auto car = std::make_shared<TCar>();
        car->c = vehicle;
        car->ticker = TTicker::Create(60);
        car->_r = map->RoadLayer->_GetTile(x, y);
        car->_p = lane;
        car->_a = car->__a = direction;
        car->_r->car[static_cast<size_t>(direction)] = car;
        car->_r->carpos[static_cast<size_t>(lane)] = car;
        layer->arrCar.push_back(car);
        return car;
    }

    // Lets a second pass and moves every car once.
    void Step()
    {
        clock.Advance(1000);
        layer->__UpdateCars();
    }
};

}  // namespace

TEST_F(CarFixture, ACarGoingNorthCrossesItsTileThenEntersTheNextOne)
{
    // Lanes that allow every direction: the busy road to the north decides.
    auto open = TStreetAlign::Create();
    for (int frame = 0; frame < TStreetAlign::frames; ++frame)
        open->AddAlign(frame, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3});
    street = Street();
    street->sa = open;
    Column(5, 2, 8);
    map->RoadLayer->_GetTile(5, 4)->useLevel = 9;
    map->RoadLayer->_GetTile(5, 3)->useLevel = 9;
    const auto car = CarAt(5, 5, 1, 0);
    Step();
    EXPECT_EQ(car->_r, map->RoadLayer->_GetTile(5, 5));
    EXPECT_EQ(car->_p, 0);
    EXPECT_EQ(car->_a, 0);
    EXPECT_FLOAT_EQ(car->_pr, 0.0f);
    EXPECT_FALSE(map->RoadLayer->_GetTile(5, 5)->carpos[1].lock());
    Step();
    EXPECT_EQ(car->_r, map->RoadLayer->_GetTile(5, 4));
    EXPECT_EQ(car->_p, 1);
    EXPECT_EQ(car->__a, 0);
    EXPECT_EQ(map->RoadLayer->_GetTile(5, 4)->carpos[1].lock(), car);
    EXPECT_FALSE(map->RoadLayer->_GetTile(5, 5)->carpos[0].lock());
    EXPECT_FALSE(map->RoadLayer->_GetTile(5, 5)->car[0].lock());
    // Progress grows with the frame time (60 ticks a second) and both speeds.
    car->c = Vehicle(1, 0.5f);
    clock.Advance(10);
    car->Update(map->RoadLayer->arr, map->Width, map->Height);
    EXPECT_NEAR(car->_pr, 0.3f, 1e-3f);
}

// Car steps and light changes belong to the map's simulation step: they go
// on when nothing is drawn, and drawing alone moves nothing.
TEST_F(CarFixture, CarsAndLightsRunInTheMapsStepNotInTheDrawing)
{
    street = Street(1.0f, true);
    Column(5, 2, 8);
    for (int x = 3; x <= 7; ++x) Road(x, 5);
    const auto crossing = map->RoadLayer->_GetTile(5, 5);
    ASSERT_EQ(crossing->Frame, TRoad::CrossingFrame);
    const auto car = CarAt(5, 7, 3, 0);

    platform::StartRecording(640, 480);
    clock.Advance(1000);
    map->BuildingLayer->Draw(0);
    platform::StopRecording();
    EXPECT_EQ(car->_r->y, 7);
    EXPECT_FALSE(crossing->_tfticker) << "no light started by drawing";

    map->_Update();
    EXPECT_NE(car->_r->y * 10 + car->_p, 7 * 10 + 3) << "the car moved";
    EXPECT_TRUE(crossing->_tfticker) << "the light runs";

    // A car whose road is removed leaves the map's cars at the next step,
    // and the tile leaves the lights and the traffic schedule.
    const auto road = car->_r;
    map->RoadLayer->_delTile(road);
    road->traffic = crossing->traffic = 1.0f;
    clock.Advance(2000);
    map->_Update();
    EXPECT_TRUE(std::find(layer->arrCar.begin(), layer->arrCar.end(), car) == layer->arrCar.end());
    for (const auto* lit : map->RoadLayer->LightTiles()) EXPECT_NE(lit, road.get());
    EXPECT_FLOAT_EQ(road->traffic, 1.0f) << "a removed tile's traffic is not smoothed";
    EXPECT_FLOAT_EQ(crossing->traffic, 0.9f) << "a tile in the layer's is";
}

TEST_F(CarFixture, OnAStraightRoadCarsKeepTheirSideAndDirection)
{
    Column(5, 2, 8);
    // Northbound traffic uses lanes 3 and 2 of a straight road along y.
    const auto car = CarAt(5, 6, 3, 0);
    const std::pair<int, int> expected[] = {{5, 2}, {5, 3}, {4, 2}, {4, 3}, {3, 2}};
    for (const auto& [y, lane] : expected) {
        Step();
        EXPECT_EQ(car->_r->y, y);
        EXPECT_EQ(car->_p, lane);
        EXPECT_EQ(car->_a, 0);
        EXPECT_EQ(car->IsActive(), 1);
    }
}

TEST_F(CarFixture, ACarWaitsBehindAnotherAndGoesOnOnceItLeaves)
{
    Column(5, 2, 8);
    const auto car = CarAt(5, 5, 2, 0);
    const auto blocker = CarAt(5, 5, 3, 0);  // the lane ahead is taken
    const auto wall = CarAt(5, 4, 2, 0);     // and the blocker cannot leave either
    Step();
    EXPECT_EQ(car->_p, 2);
    EXPECT_EQ(car->jam, 1);
    EXPECT_FLOAT_EQ(car->_pr, 1.0f);
    EXPECT_EQ(car->_a, 0);
    EXPECT_EQ(blocker->_r->y, 5);
    layer->_delCar(wall);
    Step();  // the blocker moves on (after the car's own attempt this frame)
    EXPECT_EQ(blocker->_r->y, 4);
    EXPECT_EQ(car->_p, 2);
    Step();  // and the car follows into the lane it left
    EXPECT_EQ(car->_p, 3);
    EXPECT_EQ(car->jam, 0);
}

TEST_F(CarFixture, RedLightHoldsTheCarAtTheTileBorder)
{
    street = Street(1.0f, true);
    Column(5, 2, 8);
    for (int x = 3; x <= 7; ++x) Road(x, 4);
    const auto light = map->RoadLayer->_GetTile(5, 4);
    ASSERT_EQ(light->Frame, TRoad::CrossingFrame);
    light->useLevel = 9;  // the car wants to go straight on
    light->_tfframe = 0;  // green for x traffic only
    const auto car = CarAt(5, 5, 3, 0);
    Step();
    Step();
    EXPECT_EQ(car->_r, map->RoadLayer->_GetTile(5, 5));
    EXPECT_EQ(car->jam, 1);
    EXPECT_FLOAT_EQ(car->_pr, 1.0f);
    light->_tfframe = 2;  // green for y traffic
    Step();
    EXPECT_EQ(car->_r, light);
    EXPECT_EQ(car->_p, 2);
}

TEST_F(CarFixture, CarsOfADemolishedBuildingFadeOutAndGo)
{
    Column(5, 2, 12);
    auto p = Home(0);
    p->maxcars = 2;
    const auto home = Finished(p, 6, 6);
    layer->_UpdateCars(home);
    ASSERT_EQ(home->car.size(), 2u);
    ASSERT_EQ(layer->arrCar.size(), 2u);
    const auto car = home->car[0];
    EXPECT_EQ(car->blendMode, TCar::blend_FadeIn);
    EXPECT_EQ(car->IsActive(), 1);

    layer->_delBuild(home);
    EXPECT_EQ(car->blendMode, TCar::blend_BeforeFadeOut);
    int steps = 0;
    while (!layer->arrCar.empty() && steps < 20) {
        Step();
        ++steps;
    }
    EXPECT_TRUE(layer->arrCar.empty());
    EXPECT_LE(steps, 5);
    for (const auto& road : map->RoadLayer->arrRoad) {
        for (const auto& slot : road->carpos) EXPECT_FALSE(slot.lock());
        for (const auto& slot : road->car) EXPECT_FALSE(slot.lock());
    }
}

TEST_F(CarFixture, FadeOutRunsOverOneQuarterAfterTheNextMove)
{
    Column(5, 2, 12);
    const auto car = CarAt(5, 8, 2, 0);
    car->blendMode = TCar::blend_Solid;
    car->fadeOut();
    Step();  // moves: the fade starts with the new quarter
    EXPECT_EQ(car->blendMode, TCar::blend_FadeOut);
    EXPECT_EQ(car->mustDeleted, 0);
    Step();  // the quarter ends: invisible and to be removed
    EXPECT_EQ(car->blendMode, TCar::blend_InVisible);
    EXPECT_EQ(car->mustDeleted, 1);
    Step();
    EXPECT_TRUE(layer->arrCar.empty());
}

TEST_F(CarFixture, NewCarsTakeTheNearestFreeRoadLaterOnTies)
{
    Road(2, 10);  // distance 3 from (5, 10)
    Road(8, 10);  // distance 3, later in the list
    Road(5, 20);  // farther
    EXPECT_EQ(layer->_GetPlaceForCar(5, 10), (std::vector<int>{8, 10}));
    const auto first = layer->_AddCar(vehicle, 5, 10, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->_r, map->RoadLayer->_GetTile(8, 10));
    EXPECT_EQ(layer->_GetPlaceForCar(5, 10), (std::vector<int>{2, 10}));
    layer->_AddCar(vehicle, 5, 10, nullptr);
    layer->_AddCar(vehicle, 5, 10, nullptr);
    EXPECT_TRUE(layer->_GetPlaceForCar(5, 10).empty());
    EXPECT_TRUE(layer->_GetPlaceForCar(-1, -1).empty());
    EXPECT_FALSE(layer->_AddCar(vehicle, 5, 10, nullptr));
}

// The search for a new car's road looks only around the building: over
// random road networks with taken tiles it finds what a walk over every
// road tile finds (the nearest free one, the one laid last of equals).
TEST_F(CarFixture, TheNearestFreeRoadIsFoundAsByAWalkOverEveryRoad)
{
    TFastRandom layout;
    layout.setSeed(777);
    Road(0, 0);
    const auto blocker = CarAt(0, 0, 0, 0);
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 60; ++i)
            Road(layout.GetIntIn(0, MapSize() - 1), layout.GetIntIn(0, MapSize() - 1));
        for (const auto& road : map->RoadLayer->arrRoad)
            if (layout.GetIntIn(0, 3) == 0) road->carpos[0] = blocker;
        for (int query = 0; query < 40; ++query) {
            const int x = layout.GetIntIn(0, MapSize() - 1);
            const int y = layout.GetIntIn(0, MapSize() - 1);
            const TRoad* expected = nullptr;
            float nearest = 0;
            for (const auto& road : map->RoadLayer->arrRoad) {
                if (!road->CarFree()) continue;
                const float dx = static_cast<float>(road->x - x);
                const float dy = static_cast<float>(road->y - y);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (!expected || d <= nearest) {
                    expected = road.get();
                    nearest = d;
                }
            }
            const std::vector<int> want =
                expected ? std::vector<int>{expected->x, expected->y} : std::vector<int>{};
            EXPECT_EQ(layer->_GetPlaceForCar(x, y), want)
                << "round " << round << " at " << x << "," << y;
        }
    }
}

TEST_F(CarFixture, AHugeCarCountStopsAtTheFirstPlacementThatFails)
{
    for (int x = 2; x <= 6; ++x) Road(x, 3);
    auto p = Home(0);
    p->maxcars = 1000000000;
    const auto home = Finished(p, 3, 4);
    layer->_UpdateCars(home);
    EXPECT_EQ(home->car.size(), 5u);
    EXPECT_EQ(layer->arrCar.size(), 5u);
    for (const auto& c : home->car) EXPECT_EQ(c->IsActive(), 1);
}

TEST_F(CarFixture, VehiclesComeFromTheTechLevelListOrFromAllLevels)
{
    for (int x = 2; x <= 12; ++x) Road(x, 3);
    const auto level2 = Vehicle(2);
    auto p = Home(0, 2);
    p->maxcars = 3;
    const auto home = Finished(p, 3, 4);
    layer->_UpdateCars(home);
    ASSERT_EQ(home->car.size(), 3u);
    for (const auto& c : home->car) EXPECT_EQ(c->c, level2);

    // Level 4 has no list of its own: any level's car will do.
    auto q = Home(0, 4);
    q->maxcars = 6;
    const auto other = Finished(q, 9, 4);
    layer->_UpdateCars(other);
    ASSERT_EQ(other->car.size(), 6u);
    for (const auto& c : other->car) EXPECT_TRUE(c->c == level2 || c->c == vehicle);

    // A plugin's own cars come first.
    const auto own = Vehicle(5);
    auto r = Home(0, 2);
    r->maxcars = 1;
    r->car = {own};
    const auto third = Finished(r, 5, 2);
    layer->_UpdateCars(third);
    ASSERT_EQ(third->car.size(), 1u);
    EXPECT_EQ(third->car[0]->c, own);
}

TEST_F(CarFixture, ALaneWithoutAllowedDirectionsTakesNoCar)
{
    street = Street();
    street->sa = TStreetAlign::Create();  // no lane allows any direction
    for (int x = 2; x <= 6; ++x) Road(x, 3);
    const auto car = layer->_AddCar(vehicle, 2, 3, nullptr);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->IsActive(), 0);
    auto p = Home(0);
    p->maxcars = 50;
    const auto home = Finished(p, 3, 4);
    layer->_UpdateCars(home);
    EXPECT_LE(home->car.size(), 1u);
    layer->__UpdateCars();
    EXPECT_TRUE(layer->arrCar.empty());
    EXPECT_TRUE(home->car.empty());
}

TEST_F(CarFixture, PreferredDirectionPointsToTheBusiestNeighbour)
{
    Road(5, 5);
    const auto west = Road(4, 5);
    const auto south = Road(5, 6);
    const auto east = Road(6, 5);
    const auto north = Road(5, 4);
    const auto car = CarAt(5, 5, 0, 0);
    const std::vector<int> all{0, 1, 2, 3};
    const struct {
        std::shared_ptr<TRoad> busiest;
        int direction;
    } cases[] = {{north, 0}, {east, 1}, {south, 2}, {west, 3}};
    for (const auto& c : cases) {
        for (const auto& r : {west, south, east, north}) r->useLevel = 0;
        c.busiest->useLevel = 5;
        EXPECT_EQ(car->GetAlign(all), c.direction);
    }
    // Not allowed: one of the allowed ones at random; none allowed: no direction.
    north->useLevel = 50;
    for (int i = 0; i < 20; ++i) {
        const int d = car->GetAlign({1, 3});
        EXPECT_TRUE(d == 1 || d == 3) << d;
    }
    EXPECT_EQ(car->GetAlign({}), -1);
}

TEST_F(CarFixture, TheCarFacesTheWayItDrivesAndFadesIn)
{
    Column(5, 2, 8);
    const auto car = CarAt(5, 5, 2, 1);
    platform::StartRecording(640, 480);
    platform::SetAlpha(0.8f);
    for (int travel = 0; travel < 4; ++travel) {
        car->__a = travel;
        car->_a = (travel + 1) % 4;  // about to turn: still drives along __a
        car->_pr = 0.75f;
        car->Draw(100, 100, 1, 1);
    }
    const auto records = platform::StopRecording();
    ASSERT_EQ(records.size(), 4u);
    const int frames[] = {2, 1, 0, 3};  // the strip's frames facing -y, +x, +y, -x
    for (int travel = 0; travel < 4; ++travel) {
        EXPECT_EQ(records[static_cast<size_t>(travel)].frame, frames[travel]) << travel;
        EXPECT_FLOAT_EQ(records[static_cast<size_t>(travel)].alpha, 0.75f * 0.8f);
    }
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.8f);
}

TEST_F(CarFixture, ARoadDrawsItsCarsBackToFront)
{
    Column(5, 2, 8);
    const auto road = map->RoadLayer->_GetTile(5, 5);
    std::vector<std::shared_ptr<TCarVehicle>> kinds;
    for (int lane = 0; lane < 4; ++lane) {
        vehicle = Vehicle(1);
        kinds.push_back(vehicle);
        const auto car = CarAt(5, 5, lane, 0);
        car->carFrame = 0;
        car->blendMode = TCar::blend_Solid;
    }
    const auto order = [&]() {
        platform::StartRecording(640, 480);
        road->DrawCars(50, 50, 1, 1);
        std::vector<int> lanes;
        for (const auto& r : platform::StopRecording())
            for (int lane = 0; lane < 4; ++lane)
                if (r.image == kinds[static_cast<size_t>(lane)]->picture[0].get())
                    lanes.push_back(lane);
        return lanes;
    };
    road->carpos[1].lock()->__a = 0;  // lane 1 driving along y
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 1, 0}));
    road->carpos[1].lock()->__a = 3;  // along x
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 3, 0}));
}

TEST_F(CarFixture, TheMapDrawsCarsUnlessTheyAreHiddenAndMovesThemAfterDrawing)
{
    Column(12, 8, 16);
    map->midPosition(0);
    const auto car = CarAt(12, 12, 3, 0);
    car->blendMode = TCar::blend_Solid;
    const auto drawn = [&]() {
        platform::StartRecording(640, 480);
        clock.Advance(1000);
        map->Update(0, 0, 0, 0);
        int n = 0;
        for (const auto& r : platform::StopRecording())
            if (r.image == vehicle->picture[static_cast<size_t>(car->carFrame)].get()) ++n;
        return n;
    };
    EXPECT_EQ(drawn(), 1);
    EXPECT_EQ(car->_p, 2);  // moved at the end of the pass
    map->HideCars();
    EXPECT_EQ(drawn(), 0);
    EXPECT_EQ(drawn(), 1);  // the switch lasts one frame
}
