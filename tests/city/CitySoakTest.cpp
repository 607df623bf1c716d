// A seeded city on the content pack's map, driven headless at the highest
// speed for 200 game days with buildings and roads coming and going, and
// then checked for consistency: every housed resident in a valid home, every
// worker in a valid job, road use matching the commutes, cars only on lanes
// of existing roads, and the money equal to the sum of its changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitant.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "city/roads/TWay.h"
#include "city/time/TTimeSystem.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/city/CityMapSupport.h"

namespace {

class CitySoak : public ::testing::Test {
protected:
    citymap_test::InProgramFolder folder;
    citymap_test::CityState state;
    platform::ManualClock clock{1000};
    TFastRandom random;
    citymap_test::MoneyLedger ledger{100000};  // the game's money rule, every change summed
    std::shared_ptr<TLayer> map;

    void SetUp() override
    {
        platform::Timer::SetManualMode(true);
        platform::StartRecording(citymap_test::kRunWidth, citymap_test::kRunHeight);
        TLayer::Init(citymap_test::kRunWidth, citymap_test::kRunHeight);
        TLayer::Prepare({});
        random.setSeed(20261214);
        map = TLayer::LoadFromImage("data/maps/128/001r.png", &random);
        ASSERT_TRUE(map);
        ASSERT_TRUE(map->RoadLayer);
        ledger.follower = map.get();
        ledger.TakeMoneyFor(*map);
        ledger.WatchShownMoney(*map);
        map->setMoney(ledger.money);
        map->midPosition(0);
    }

    void TearDown() override
    {
        if (map) map->Destroy();
        map = nullptr;
        platform::StopRecording();
        platform::Timer::SetManualMode(false);
    }

    bool Land(int x, int y) const { return map->_WaterPercentage(x, y, 1, 1) == 0.0f; }

    // Roads every 5 rows and every 9 columns on land, joining each other.
    void LayRoads()
    {
        const auto& street = TStreet::State().streetsByLevel[0].front();
        for (int y = 2; y < map->Height; y += 5)
            for (int x = 0; x < map->Width; ++x)
                if (Land(x, y) && map->IsFree(x, y)) map->RoadLayer->_SetTile(street, x, y, {});
        for (int x = 4; x < map->Width; x += 9)
            for (int y = 0; y < map->Height; ++y)
                if (Land(x, y) && map->IsFree(x, y)) map->RoadLayer->_SetTile(street, x, y, {});
    }

    // Buildings of every kind, in turn, wherever they may stand.
    int PlaceBuildings(int wanted)
    {
        const std::vector<std::shared_ptr<TPicturePlugin>>* lists[] = {
            &TBuildingLayer::State().residentialPlugins,
            &TBuildingLayer::State().commercialPlugins,
            &TBuildingLayer::State().residentialPlugins,
            &TBuildingLayer::State().industrialPlugins,
            &TBuildingLayer::State().publicBuildingPlugins,
            &TBuildingLayer::State().publicParkPlugins,
            &TBuildingLayer::State().awardPlugins};
        int placed = 0;
        size_t turn = 0;
        for (int tries = 0; tries < 20 * wanted && placed < wanted; ++tries) {
            const auto& list = *lists[turn % std::size(lists)];
            ++turn;
            if (list.empty()) continue;
            const auto& plugin = list[static_cast<size_t>(random.GetIntIn(
                0, std::min(static_cast<int>(list.size()), 3) - 1))];  // the lower levels
            const int x = random.GetIntIn(0, map->Width - 1);
            const int y = random.GetIntIn(0, map->Height - 1);
            if (!map->_CanBuild(plugin, static_cast<float>(x), static_cast<float>(y))) continue;
            map->BuildingLayer->_SetTile(x, y, plugin);
            ++placed;
        }
        return placed;
    }

    // One frame at the highest speed, the camera touring the map.
    void Frame(int n)
    {
        const int spots = 5;
        const float tx = (static_cast<float>(n % spots) + 0.5f) * map->Width / spots;
        const float ty = (static_cast<float>(n / spots % spots) + 0.5f) * map->Height / spots;
        citymap_test::RunFrame(*map, clock, tx, ty);
    }

    // Demolishes a random building and a random road tile.
    void Demolish()
    {
        auto& buildings = map->BuildingLayer->arrBuilding;
        if (!buildings.empty()) {
            const auto b = buildings[static_cast<size_t>(
                random.GetIntIn(0, static_cast<int>(buildings.size()) - 1))];
            map->BuildingLayer->_delBuild(b);
        }
        auto& roads = map->RoadLayer->arrRoad;
        if (!roads.empty()) {
            const auto r =
                roads[static_cast<size_t>(random.GetIntIn(0, static_cast<int>(roads.size()) - 1))];
            map->RoadLayer->_delTile(r);
        }
    }
};

}  // namespace

TEST_F(CitySoak, TwoHundredDaysKeepTheCountsConsistent)
{
    LayRoads();
    ASSERT_GT(PlaceBuildings(140), 100);
    map->setGameSpeed(4);

    int lastDemolition = 0;
    int frames = 0;
    while (map->currentDay < 200 && frames < 4000) {
        Frame(frames);
        ++frames;
        if (map->currentDay >= lastDemolition + 10) {
            lastDemolition = map->currentDay;
            Demolish();
            PlaceBuildings(2);
        }
    }
    ASSERT_GE(map->currentDay, 200);

    const TBuildingLayer& layer = *map->BuildingLayer;
    const THabitantPool& pool = *map->habitantPool;
    const std::set<const TBuilding*> standing = [&] {
        std::set<const TBuilding*> s;
        for (const auto& b : layer.arrBuilding) s.insert(b.get());
        return s;
    }();

    // Housed residents live in standing homes that list them.
    int employed = 0;
    std::map<const TRoad*, int> commutes;
    for (const auto& h : pool.activeHabitant) {
        const auto home = h->home.lock();
        ASSERT_TRUE(home);
        EXPECT_TRUE(home->IsValid());
        EXPECT_TRUE(standing.count(home.get()));
        EXPECT_EQ(std::count(home->habitants.begin(), home->habitants.end(), h), 1);
        if (!h->job) continue;
        ++employed;
        const auto work = h->job->building.lock();
        ASSERT_TRUE(work);
        EXPECT_TRUE(work->IsValid());
        EXPECT_TRUE(standing.count(work.get()));
        EXPECT_EQ(std::count(work->workers.begin(), work->workers.end(), h), 1);
        for (const auto& road : h->job->way->road)
            if (road) commutes[road.get()] += 1;
    }
    // Waiting residents hold no job.
    for (const auto& h : pool.poolHabitant) EXPECT_FALSE(h->job);
    // Buildings list only housed residents and employed workers of their own.
    const std::set<const THabitant*> active = [&] {
        std::set<const THabitant*> s;
        for (const auto& h : pool.activeHabitant) s.insert(h.get());
        return s;
    }();
    for (const auto& b : layer.arrBuilding) {
        for (const auto& h : b->habitants) {
            EXPECT_TRUE(active.count(h.get()));
            EXPECT_EQ(h->home.lock(), b);
        }
        for (const auto& w : b->workers) {
            ASSERT_TRUE(w->job);
            EXPECT_EQ(w->job->building.lock(), b);
            EXPECT_TRUE(active.count(w.get()));
        }
    }
    // Road use counts exactly the commutes over each road.
    for (const auto& road : map->RoadLayer->arrRoad)
        EXPECT_EQ(road->useLevel, commutes[road.get()]) << road->x << "," << road->y;
    // Cars stand only in lanes of existing roads, each lane holding a listed car.
    const std::set<const TCar*> cars = [&] {
        std::set<const TCar*> s;
        for (const auto& c : layer.arrCar) s.insert(c.get());
        return s;
    }();
    for (const auto& road : map->RoadLayer->arrRoad) {
        for (const auto& slot : road->carpos) {
            if (const auto car = slot.lock()) {
                EXPECT_TRUE(cars.count(car.get()));
            }
        }
    }
    // The lists the simulation walks instead of every tile hold what a walk
    // over every tile finds: the crossings with lights in the order the tiles
    // were laid, and every tile once in the traffic schedule.
    std::vector<TRoad*> crossingsWithLights;
    for (const auto& road : map->RoadLayer->arrRoad)
        if (road->Frame == TRoad::CrossingFrame && road->s && road->s->trafficlights)
            crossingsWithLights.push_back(road.get());
    EXPECT_EQ(map->RoadLayer->LightTiles(), crossingsWithLights);
    std::map<const TRoad*, int> scheduled;
    for (const auto& entry : map->RoadLayer->TrafficSchedule())
        if (const auto road = entry.lock(); road && !road->destroyed) scheduled[road.get()] += 1;
    EXPECT_EQ(scheduled.size(), map->RoadLayer->arrRoad.size());
    for (const auto& road : map->RoadLayer->arrRoad) EXPECT_EQ(scheduled[road.get()], 1);

    // The money is the start plus the sum of its changes.
    EXPECT_FLOAT_EQ(map->getMoney(), ledger.money);
    EXPECT_NEAR(ledger.money, 100000.0 + ledger.changes, 0.5);

    // The city lived: residents moved in, found work, and cars drove.
    EXPECT_GT(pool.countActiveHabitants(), 20);
    EXPECT_GT(employed, 5);
    EXPECT_FALSE(layer.arrCar.empty());
    EXPECT_FALSE(ledger.shown.empty());
}
