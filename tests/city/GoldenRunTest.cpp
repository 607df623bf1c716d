// A golden run: a seeded city on the content pack's map, built by a fixed
// plan through the editing modes (clearing, roads, homes, jobs, services) and
// driven headless for 60 game days. Its summary is compared with the one
// checked in under tests/city/golden. A change that moves the numbers on
// purpose runs this test with QV_UPDATE_GOLDEN=1, which writes the file anew,
// and commits the new file with the change, saying why.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitant.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/time/TTimeSystem.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Timer.h"
#include "tests/city/CityMapSupport.h"

namespace {

constexpr const char* kGoldenFile = QV_SOURCE_DIR "/tests/city/golden/city-60-days.txt";
constexpr int kDays = 60;
// The area the plan builds in: the first one of this size without water.
constexpr int kAreaWidth = 24;
constexpr int kAreaHeight = 20;

class GoldenRun : public ::testing::Test {
protected:
    citymap_test::InProgramFolder folder;
    citymap_test::CityState state;
    platform::ManualClock clock{1000};
    TFastRandom random;
    std::shared_ptr<TLayer> map;
    int x0 = -1, y0 = -1;

    void SetUp() override
    {
        platform::Timer::SetManualMode(true);
        platform::StartRecording(citymap_test::kRunWidth, citymap_test::kRunHeight);
        TLayer::Init(citymap_test::kRunWidth, citymap_test::kRunHeight);
        TLayer::Prepare({});
        platform::SeedRnd(60);
        random.setSeed(6060);
        map = TLayer::LoadFromImage("data/maps/128/001r.png", &random);
        ASSERT_TRUE(map);
        citymap_test::UseMoneyRule(*map);
        map->setMoney(100000);
        map->midPosition(0);
        for (int y = 0; y + kAreaHeight <= map->Height && x0 < 0; y += 4)
            for (int x = 0; x + kAreaWidth <= map->Width && x0 < 0; x += 4)
                if (map->_WaterPercentage(x, y, kAreaWidth, kAreaHeight) == 0.0f) {
                    x0 = x;
                    y0 = y;
                }
        ASSERT_GE(x0, 0) << "the content map has no dry area for the plan";
    }

    void TearDown() override
    {
        if (map) map->Destroy();
        map = nullptr;
        platform::StopRecording();
        platform::Timer::SetManualMode(false);
    }

    // The screen point over the middle of tile (x, y).
    void Pointer(int x, int y, int& sx, int& sy) const
    {
        float px = 0, py = 0;
        map->iso->ToIso(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, px, py);
        sx = static_cast<int>(std::lround(px));
        sy = static_cast<int>(std::lround(py));
    }

    // One step of the mode that is on with the pointer on tile (x, y); the
    // layers drop the step's marks as the drawing pass would.
    void Step(int x, int y, int hit)
    {
        int sx = 0, sy = 0;
        Pointer(x, y, sx, sy);
        if (map->isRoadMode()) map->_UpdateRoadMode(sx, sy, hit);
        if (map->isBuildMode()) map->_UpdateBuildMode(sx, sy, hit);
        if (map->isDestroyMode()) map->_UpdateDestroyMode(sx, sy, hit);
        map->BuildingLayer->EndDraw();
        map->RoadLayer->EndDraw();
    }

    // Clears the area in squares of four tiles.
    void Clear()
    {
        map->BeginDestroyMode();
        map->setDestroySize(4);
        for (int y = y0 + 2; y < y0 + kAreaHeight; y += 4)
            for (int x = x0 + 2; x < x0 + kAreaWidth; x += 4) {
                Step(x, y, 1);
                Step(x, y, 0);
            }
        map->EndMode();
    }

    // A straight road from (ax, ay) to (bx, by), bought in road mode.
    void Road(const std::shared_ptr<TStreet>& street, int ax, int ay, int bx, int by)
    {
        map->BeginRoadMode(street);
        Step(ax, ay, 1);
        Step(bx, by, 1);
        Step(bx, by, 0);
        map->EndMode();
    }

    // Buys up to count buildings of the plugin in build mode, trying the
    // area's tiles row by row; the number built.
    int Build(const std::shared_ptr<TPicturePlugin>& plugin, int count)
    {
        int built = 0;
        map->BeginBuildMode(plugin);
        for (int y = y0; y < y0 + kAreaHeight && built < count; ++y)
            for (int x = x0; x < x0 + kAreaWidth && built < count; ++x) {
                const size_t before = map->BuildingLayer->arrBuilding.size();
                Step(x, y, 1);
                Step(x, y, 0);
                if (map->BuildingLayer->arrBuilding.size() > before) ++built;
            }
        map->EndMode();
        return built;
    }

    // One frame at the highest speed, the camera touring the area.
    void Frame(int n)
    {
        const float tx = static_cast<float>(x0 + 4 + 8 * (n % 3));
        const float ty = static_cast<float>(y0 + 4 + 6 * (n / 3 % 3));
        citymap_test::RunFrame(*map, clock, tx, ty);
    }

    std::string Summary() const
    {
        const THabitantPool& pool = *map->habitantPool;
        int employed = 0;
        for (const auto& h : pool.activeHabitant)
            if (h->job) ++employed;
        std::map<std::string, int> kinds;
        int building = 0;
        for (const auto& b : map->BuildingLayer->arrBuilding) {
            kinds[TextOf(b->p->kind)] += 1;
            if (b->inBuildMode) ++building;
        }
        std::ostringstream out;
        out << "day " << map->currentDay << "\n";
        out << "money " << platform::FloatToText(map->getMoney()) << "\n";
        out << "residents " << pool.activeHabitant.size() << "\n";
        out << "waiting " << pool.poolHabitant.size() << "\n";
        out << "employed " << employed << "\n";
        for (const auto& [kind, n] : kinds) out << "buildings " << kind << " " << n << "\n";
        out << "under construction " << building << "\n";
        out << "road tiles " << map->RoadLayer->arrRoad.size() << "\n";
        out << "cars " << map->BuildingLayer->arrCar.size() << "\n";
        return out.str();
    }
};

std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(GoldenRun, SixtyDaysOfAPlannedCityMatchTheRecordedSummary)
{
    const auto& streets = TStreet::State().streetsByLevel[0];
    ASSERT_FALSE(streets.empty());
    const auto& street = streets.front();
    ASSERT_FALSE(TBuildingLayer::State().residentialPlugins.empty());
    ASSERT_FALSE(TBuildingLayer::State().commercialPlugins.empty());
    ASSERT_FALSE(TBuildingLayer::State().industrialPlugins.empty());
    ASSERT_FALSE(TBuildingLayer::State().publicBuildingPlugins.empty());
    ASSERT_FALSE(TBuildingLayer::State().publicParkPlugins.empty());

    Clear();
    for (int y = y0 + 2; y < y0 + kAreaHeight; y += 7) Road(street, x0, y, x0 + kAreaWidth - 1, y);
    Road(street, x0 + 1, y0, x0 + 1, y0 + kAreaHeight - 1);
    Road(street, x0 + kAreaWidth - 2, y0, x0 + kAreaWidth - 2, y0 + kAreaHeight - 1);
    ASSERT_GT(map->RoadLayer->arrRoad.size(), 60u);

    EXPECT_GT(Build(TBuildingLayer::State().residentialPlugins.front(), 12), 6);
    EXPECT_GT(Build(TBuildingLayer::State().commercialPlugins.front(), 3), 0);
    EXPECT_GT(Build(TBuildingLayer::State().industrialPlugins.front(), 2), 0);
    EXPECT_GT(Build(TBuildingLayer::State().publicBuildingPlugins.front(), 2), 0);
    EXPECT_GT(Build(TBuildingLayer::State().publicParkPlugins.front(), 1), 0);

    map->setGameSpeed(4);
    for (int frames = 0; map->currentDay < kDays && frames < 3000; ++frames) Frame(frames);
    ASSERT_GE(map->currentDay, kDays);

    const std::string summary = Summary();
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        std::ofstream(kGoldenFile, std::ios::binary) << summary;
        GTEST_SKIP() << "wrote " << kGoldenFile;
    }
    const std::string expected = ReadFile(kGoldenFile);
    ASSERT_FALSE(expected.empty()) << kGoldenFile << " is missing";
    EXPECT_EQ(summary, expected) << "the city's summary moved; when that is meant, run with "
                                    "QV_UPDATE_GOLDEN=1 and commit the new file";
}
