// A densely built city on the content pack's 128 x 128 map: road rows every
// third tile joined by columns, every free land tile built with buildings of
// every kind (finished at once), a thousand cars on the roads and a hundred
// residents with homes and jobs. Measured headless (SDL's dummy video driver,
// software renderer) at 1280 x 720:
// - BM_DenseFrame: one frame of TLayer::Update (drawing and the per-frame
//   simulation, cars moving) at the zoom levels 0.5, 1, 2 and 4;
// - BM_DenseSimulationDay: one game day of simulation with drawing off: 300
//   frames of the daily building schedule and the road traffic (a day at
//   speed 1 and 60 frames a second) and the resident pool's daily step;
// - BM_DenseCars: one car step of every car, the part of a frame that moves them.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TCheat.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "datautil/TFastRandom.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "tests/city/MoneyRule.h"

namespace {

struct DenseCity {
    TFastRandom random;
    std::shared_ptr<TLayer> map;
    int day = 0;
    size_t buildings = 0;
    size_t roads = 0;
};

bool Land(const TLayer& map, int x, int y)
{
    return map._WaterPercentage(x, y, 1, 1) == 0.0f;
}

void LayRoads(TLayer& map)
{
    const auto& street = TStreet::State().streetsByLevel[0].front();
    for (int y = 0; y < map.Height; y += 3)
        for (int x = 0; x < map.Width; ++x)
            if (Land(map, x, y) && map.IsFree(x, y)) map.RoadLayer->_SetTile(street, x, y, {});
    for (int x = 0; x < map.Width; x += 12)
        for (int y = 0; y < map.Height; ++y)
            if (Land(map, x, y) && map.IsFree(x, y)) map.RoadLayer->_SetTile(street, x, y, {});
}

// Every free land tile gets a building: the first plugin in turn (2 x 2
// footprints before 1 x 1) that may stand there.
void Build(TLayer& map)
{
    std::vector<std::shared_ptr<TPicturePlugin>> large, small;
    for (const auto* list :
         {&TBuildingLayer::residentialPlugins, &TBuildingLayer::commercialPlugins,
          &TBuildingLayer::industrialPlugins, &TBuildingLayer::publicBuildingPlugins,
          &TBuildingLayer::publicParkPlugins, &TBuildingLayer::awardPlugins}) {
        for (const auto& p : *list) {
            if (p->SizeX[0] == 2 && p->SizeY[0] == 2) large.push_back(p);
            if (p->SizeX[0] == 1 && p->SizeY[0] == 1) small.push_back(p);
        }
    }
    size_t turn = 0;
    for (int y = 0; y < map.Height; ++y) {
        for (int x = 0; x < map.Width; ++x) {
            if (!map.IsFree(x, y) || !Land(map, x, y)) continue;
            for (const auto* list : {&large, &small}) {
                bool placed = false;
                for (size_t k = 0; k < list->size() && !placed; ++k) {
                    const auto& p = (*list)[(turn + k) % list->size()];
                    if (!map._CanBuild(p, static_cast<float>(x), static_cast<float>(y))) continue;
                    map.BuildingLayer->_SetTile(x, y, p);
                    placed = true;
                }
                if (placed) {
                    ++turn;
                    break;
                }
            }
        }
    }
}

DenseCity* TheCity()
{
    static DenseCity* city = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        platform::ChangeDir(QV_BIN_DIR);
        auto* c = new DenseCity;
        if (!platform::OpenGraphics(1280, 720)) return c;
        TLayer::Init(1280, 720);
        TLayer::Prepare({});
        c->random.setSeed(128128);
        c->map = TLayer::LoadFromImage("data/maps/128/001r.png", &c->random);
        if (!c->map) return c;
        TLayer& map = *c->map;
        citymap_test::UseMoneyRule(map);
        LayRoads(map);
        Build(map);
        TBuildingLayer& layer = *map.BuildingLayer;
        // Finished at once; the buildings work once they have been drawn.
        map.cheat->immediatelyBuild = 1;
        layer.UpdateBuildings(2, 0.0f);
        for (const auto& b : layer.arrBuilding) b->work = b->noneededroad ? 0 : 1;
        // A hundred residents move in over the days and find their jobs.
        for (c->day = 3; c->day < 160; ++c->day) {
            layer.UpdateBuildings(c->day, 0.99f);
            map.habitantPool->Update();
        }
        // A thousand cars on the roads, on the lanes of buildings' own.
        const auto& vehicles = TVehicle::Registry().vehicles;
        std::vector<std::shared_ptr<TCarVehicle>> cars;
        for (const auto& v : vehicles)
            if (auto car = std::dynamic_pointer_cast<TCarVehicle>(v)) cars.push_back(car);
        for (size_t i = 0; layer.arrCar.size() < 1000 && i < 4000 && !cars.empty(); ++i) {
            const auto& b = layer.arrBuilding[i % layer.arrBuilding.size()];
            auto added = layer._AddCars(1, cars, -1, -1, b);
            b->car.insert(b->car.end(), added.begin(), added.end());
        }
        c->buildings = layer.arrBuilding.size();
        c->roads = map.RoadLayer->arrRoad.size();
        map.midPosition(0);
        return c;
    }();
    return city;
}

void Describe(benchmark::State& state, const DenseCity& c)
{
    state.counters["buildings"] = static_cast<double>(c.buildings);
    state.counters["roads"] = static_cast<double>(c.roads);
    state.counters["cars"] = static_cast<double>(c.map->BuildingLayer->arrCar.size());
    state.counters["residents"] = c.map->habitantPool->countActiveHabitants();
}

void BM_DenseFrame(benchmark::State& state)
{
    DenseCity* c = TheCity();
    if (!c->map) {
        state.SkipWithError("cannot open the display or load the map");
        return;
    }
    const float zoom = static_cast<float>(state.range(0)) / 100.0f;
    TLayer& map = *c->map;
    map.SetMapScale(zoom, zoom, 0);
    map.midPosition(0);
    map.Update(0, 0, 0, 0);  // settles the view and the panel at this zoom
    for (auto _ : state) {
        map.Update(0, 0, 0, 0);
        platform::Flip(0);
    }
    state.counters["zoom"] = zoom;
    Describe(state, *c);
}

void BM_DenseSimulationDay(benchmark::State& state)
{
    DenseCity* c = TheCity();
    if (!c->map) {
        state.SkipWithError("cannot open the display or load the map");
        return;
    }
    TLayer& map = *c->map;
    constexpr int framesPerDay = 300;
    for (auto _ : state) {
        ++c->day;
        for (int f = 0; f < framesPerDay; ++f) {
            map.BuildingLayer->UpdateBuildings(c->day, static_cast<float>(f) / framesPerDay);
            map.RoadLayer->UpdateRoadTraffic();
        }
        map.habitantPool->Update();
    }
    Describe(state, *c);
}

void BM_DenseCars(benchmark::State& state)
{
    DenseCity* c = TheCity();
    if (!c->map) {
        state.SkipWithError("cannot open the display or load the map");
        return;
    }
    for (auto _ : state) c->map->BuildingLayer->__UpdateCars();
    Describe(state, *c);
}

BENCHMARK(BM_DenseFrame)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseSimulationDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
