// A densely built city: road rows every third tile joined by columns, every
// free land tile built with buildings of every kind (finished at once), cars
// on the roads and a hundred residents with homes and jobs. Measured headless
// (SDL's dummy video driver, our software path) at 1280 x 720:
// - dense_frame_128/zoom_Z: one frame of TLayer::Update (drawing and the
//   per-frame simulation: cars, lights, traffic; the calendar stands still,
//   so no daily updates fall into the frames) and its presentation through the
//   window surface, on the content pack's 128 x 128 map with 1000 cars, at
//   the zoom levels 0.5, 1, 2 and 4;
// - dense_frame_256/zoom_Z: the same on a 256 x 256 map made of four copies
//   of the content map, built alike (four times the city, 4000 cars): the
//   cost of a frame follows what is on screen, not the map's size;
// - simulation_day/cars_N: one game day of simulation with drawing off (300
//   frames of the map's simulation step: cars, lights, the daily building
//   schedule, traffic; a day at speed 1 and 60 frames a second, then the
//   resident pool's daily step) on the 128 x 128 city with 250, 1000 and
//   4000 cars;
// - car_step/cars_1000: one step of every car.
// With repetitions (the default is 7) only each benchmark's median is printed,
// one line per figure.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/MedianReporter.h"
#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TCheat.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "datautil/TFastRandom.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Pixmap.h"
#include "tests/city/MoneyRule.h"

namespace {

constexpr const char* kContentMap = "data/maps/128/001r.png";

struct DenseCity {
    std::string mapPath;
    TFastRandom random;
    std::shared_ptr<TLayer> map;
    int day = 0;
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
         {&TBuildingLayer::State().residentialPlugins, &TBuildingLayer::State().commercialPlugins,
          &TBuildingLayer::State().industrialPlugins,
          &TBuildingLayer::State().publicBuildingPlugins,
          &TBuildingLayer::State().publicParkPlugins, &TBuildingLayer::State().awardPlugins}) {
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

// Adds cars on the lanes of buildings' own, or removes the newest, until
// there are `cars`.
void SetCars(TLayer& map, size_t cars)
{
    TBuildingLayer& layer = *map.BuildingLayer;
    while (layer.arrCar.size() > cars) layer._delCar(layer.arrCar.back());
    std::vector<std::shared_ptr<TCarVehicle>> vehicles;
    for (const auto& v : TVehicle::Registry().vehicles)
        if (auto car = std::dynamic_pointer_cast<TCarVehicle>(v)) vehicles.push_back(car);
    if (vehicles.empty() || layer.arrBuilding.empty()) return;
    for (size_t i = 0; layer.arrCar.size() < cars && i < 4 * cars; ++i) {
        const auto& b = layer.arrBuilding[(i * 7919) % layer.arrBuilding.size()];
        auto added = layer._AddCars(1, vehicles, -1, -1, b);
        b->car.insert(b->car.end(), added.begin(), added.end());
    }
}

// The content map four times over, as a 256 x 256 map image in the
// temporary folder; empty when it cannot be written.
std::string MapOfFourCopies()
{
    const platform::PixmapPtr one = platform::Pixmap::Load(kContentMap);
    if (!one) return {};
    const int w = one->Width(), h = one->Height();
    const platform::PixmapPtr four = platform::Pixmap::Create(2 * w, 2 * h);
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x) four->Row(y)[x] = one->Row(y % h)[x % w];
    const std::string path =
        (std::filesystem::temp_directory_path() / "quarvale-bench-map-256.png").string();
    return four->SavePNG(path) ? path : std::string();
}

bool OpenDisplay()
{
    static const bool open = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("QUARVALE_RENDERER", "software", 0);
        platform::ChangeDir(QV_BIN_DIR);
        if (!platform::OpenGraphics(1280, 720)) return false;
        TLayer::Init(1280, 720);
        TLayer::Prepare({});
        return true;
    }();
    return open;
}

// The city being measured; let go before the program's statics go.
std::unique_ptr<DenseCity> city;

// The city of the map image with `cars` cars. One city lives at a time: the
// pre-render panel is class-level, so the previous city goes first.
DenseCity* TheCity(const std::string& mapPath, size_t cars)
{
    if (!OpenDisplay() || mapPath.empty()) return nullptr;
    if (!city || city->mapPath != mapPath) {
        if (city && city->map) city->map->Destroy();
        city.reset();
        TOPPanel::Prepare();
        city = std::make_unique<DenseCity>();
        city->mapPath = mapPath;
        city->random.setSeed(128128);
        city->map = TLayer::LoadFromImage(mapPath, &city->random);
        if (!city->map) return nullptr;
        TLayer& map = *city->map;
        citymap_test::UseMoneyRule(map);
        LayRoads(map);
        Build(map);
        TBuildingLayer& layer = *map.BuildingLayer;
        // Finished at once; the buildings work once they have been drawn.
        map.cheat->immediatelyBuild = 1;
        layer.UpdateBuildings(2, 0.0f);
        for (const auto& b : layer.arrBuilding) b->work = b->noneededroad ? 0 : 1;
        // A hundred residents move in over the days and find their jobs.
        for (city->day = 3; city->day < 160; ++city->day) {
            layer.UpdateBuildings(city->day, 0.99f);
            map.habitantPool->Update();
        }
        map.midPosition(0);
    }
    if (city->map->BuildingLayer->arrCar.size() != cars) SetCars(*city->map, cars);
    return city->map ? city.get() : nullptr;
}

void Describe(benchmark::State& state, const DenseCity& c)
{
    const TLayer& map = *c.map;
    state.counters["buildings"] = static_cast<double>(map.BuildingLayer->arrBuilding.size());
    state.counters["roads"] = static_cast<double>(map.RoadLayer->arrRoad.size());
    state.counters["cars"] = static_cast<double>(map.BuildingLayer->arrCar.size());
    state.counters["residents"] = map.habitantPool->countActiveHabitants();
}

void DenseFrame(benchmark::State& state, const std::string& mapPath, size_t cars, float zoom)
{
    DenseCity* c = TheCity(mapPath, cars);
    if (!c) {
        state.SkipWithError("cannot open the display or load the map");
        return;
    }
    TLayer& map = *c->map;
    // The calendar stands still: the daily schedule would otherwise run in
    // whichever frames real time lets a new part of the day begin (it is
    // measured as a whole by simulation_day); cars and lights still move.
    map.setGameSpeed(0);
    map.SetMapScale(zoom, zoom, 0);
    map.midPosition(0);
    map.Update(0, 0, 0, 0);  // settles the view and the panel at this zoom
    for (auto _ : state) {
        map.Update(0, 0, 0, 0);
        platform::Flip(0);
    }
    Describe(state, *c);
}

void SimulationDay(benchmark::State& state, size_t cars)
{
    DenseCity* c = TheCity(kContentMap, cars);
    if (!c) {
        state.SkipWithError("cannot open the display or load the map");
        return;
    }
    TLayer& map = *c->map;
    map.setGameSpeed(0);
    constexpr int framesPerDay = 300;
    for (auto _ : state) {
        ++c->day;
        for (int f = 0; f < framesPerDay; ++f) {
            map.BuildingLayer->__UpdateCars();
            map.RoadLayer->UpdateTrafficLights();
            map.BuildingLayer->UpdateBuildings(c->day, static_cast<float>(f) / framesPerDay);
            map.RoadLayer->UpdateRoadTraffic();
        }
        map.habitantPool->Update();
    }
    Describe(state, *c);
}

void CarStep(benchmark::State& state)
{
    DenseCity* c = TheCity(kContentMap, 1000);
    if (!c) {
        state.SkipWithError("cannot open the display or load the map");
        return;
    }
    for (auto _ : state) c->map->BuildingLayer->__UpdateCars();
    Describe(state, *c);
}

void Register()
{
    const struct {
        const char* name;
        float zoom;
    } zooms[] = {{"zoom_0.5", 0.5f}, {"zoom_1", 1.0f}, {"zoom_2", 2.0f}, {"zoom_4", 4.0f}};
    for (const auto& z : zooms) {
        benchmark::RegisterBenchmark((std::string("dense_frame_128/") + z.name).c_str(), DenseFrame,
                                     std::string(kContentMap), size_t{1000}, z.zoom)
            ->Unit(benchmark::kMillisecond);
    }
    for (const size_t cars : {250, 1000, 4000}) {
        benchmark::RegisterBenchmark(("simulation_day/cars_" + std::to_string(cars)).c_str(),
                                     SimulationDay, cars)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("car_step/cars_1000", CarStep)->Unit(benchmark::kMicrosecond);
    // Last: building the 256 x 256 city lets the 128 x 128 one go.
    const std::string four = [] { return OpenDisplay() ? MapOfFourCopies() : std::string(); }();
    for (const auto& z : zooms) {
        benchmark::RegisterBenchmark((std::string("dense_frame_256/") + z.name).c_str(), DenseFrame,
                                     four, size_t{4000}, z.zoom)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    Register();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (city && city->map) city->map->Destroy();
    city.reset();
    benchmark::Shutdown();
    return 0;
}
