#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitant.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "city/roads/TWay.h"
#include "city/terrain/TInfluenceLayer.h"
#include "city/terrain/TInfluenceMask.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Image.h"
#include "tests/city/CityMapSupport.h"

// Shared set-up of the building, resident and car tests: a small map with a
// road layer and an influence layer, hand-made building plugins and roads.
namespace building_test {

// A building plugin of the kind with a w x h footprint; its needs are all
// zero, so it is fully satisfied wherever it stands.
inline std::shared_ptr<TPicturePlugin> BuildingPlugin(const std::string& kind, int w, int h,
                                                      int population, int techlevel = 1)
{
    auto p = std::make_shared<TPicturePlugin>();
    p->setStructureTyp(kind);
    p->id = kind + std::to_string(w) + "x" + std::to_string(h);
    p->Name = "Haus " + kind;
    p->picture[0] = platform::Image::Create(32 * (w + h) / 2, 48, 1);
    p->SizeX = {w, w, w, w};
    p->SizeY = {h, h, h, h};
    p->mxpos[0] = p->mypos[0] = (static_cast<float>(w) + static_cast<float>(h)) * 0.25f;
    p->techlevel = techlevel;
    p->population = population;
    p->Height = 2;
    p->animframes = 1;
    p->animspeed = 0.125f;
    p->decoanimspeed = 0.125f;
    p->constructionTime = 30;
    p->influenceMask = TInfluenceMask::CreateFromValues(InfluenceBytes{}, 1);
    p->defaultInfluenceMask = p->influenceMask->Copy(0);
    return p;
}

inline std::shared_ptr<TPicturePlugin> Home(int population = 8, int techlevel = 1, int w = 1,
                                            int h = 1)
{
    return BuildingPlugin("residentalbuilding", w, h, population, techlevel);
}

inline std::shared_ptr<TPicturePlugin> Shop(int jobs = 4, int techlevel = 1, int w = 1, int h = 1)
{
    return BuildingPlugin("commercialbuilding", w, h, jobs, techlevel);
}

// Land everywhere on the map, with a road layer and an influence layer.
inline void PrepareLand(TLayer& map)
{
    for (int x = 0; x < map.Width; ++x)
        for (int y = 0; y < map.Height; ++y) map._SetGround(x, y, 0, nullptr);
    if (!map.RoadLayer) map.RoadLayer = TRoadLayer::_create(&map);
    if (!map.InfluenceLayer) map.InfluenceLayer = TInfluenceLayer::_create(&map);
}

// Points the street at the road tables all streets share.
inline void ShareStreetTables(TStreet& street)
{
    TStreetState& tables = TStreet::State();
    street.sa = tables.sharedStreetAlign;
    street.sf = tables.sharedStreetFrames;
    street.maskframe = tables.streetMaskFrames;
    street.bridgealign = tables.sharedBridgeAlign;
}

// Places a building and returns it.
inline std::shared_ptr<TBuilding> PlaceBuilding(TLayer& map,
                                                const std::shared_ptr<TPicturePlugin>& p, int x,
                                                int y)
{
    map.BuildingLayer->_SetTile(x, y, p);
    return std::dynamic_pointer_cast<TBuilding>(map.BuildingLayer->_GetTile(x, y, 1));
}

// Places a building that is finished and working (as after its construction
// and first drawing).
inline std::shared_ptr<TBuilding> FinishedBuilding(TLayer& map,
                                                   const std::shared_ptr<TPicturePlugin>& p, int x,
                                                   int y)
{
    auto b = PlaceBuilding(map, p, x, y);
    b->inBuildMode = 0;
    b->buildingProgress = 1;
    b->buildStartDay = 0;
    b->work = 1;
    b->satisfactionAverage = 1;
    return b;
}

// A new resident, waiting in the pool.
inline std::shared_ptr<THabitant> WaitingResident(THabitantPool& pool)
{
    auto h = pool._createNewHabitant();
    pool._addPoolHabitant(h);
    return h;
}

struct CityFixture : ::testing::Test {
    citymap_test::CityState state;
    platform::ManualClock clock{1000};
    TFastRandom random;
    std::shared_ptr<TLayer> map;
    TBuildingLayer* layer = nullptr;
    THabitantPool* pool = nullptr;
    std::shared_ptr<TStreet> street;

    virtual int MapSize() const { return 24; }

    void SetUp() override
    {
        TLayer::Init(640, 480);
        random.setSeed(12345);
        map = TLayer::Create(MapSize(), MapSize(), &random);
        citymap_test::UseMoneyRule(*map);
        PrepareLand(*map);
        layer = map->BuildingLayer.get();
        pool = map->habitantPool.get();
    }

    void TearDown() override
    {
        if (map) map->Destroy();
        map = nullptr;
    }

    // A street of level 0 on the shared tables, without plugin files.
    std::shared_ptr<TStreet> Street(float speed = 1.0f, bool lights = false)
    {
        auto made = std::make_shared<TStreet>();
        ShareStreetTables(*made);
        made->image = platform::Image::Create(32, 16, 40);
        made->speed = speed;
        if (lights) made->trafficlights = platform::Image::Create(32, 32, 4);
        return made;
    }

    // A plain road tile that joins every neighbouring road.
    std::shared_ptr<TRoad> Road(int x, int y)
    {
        if (!street) street = Street();
        return map->RoadLayer->_SetTile(street, x, y, {});
    }

    // A road along y = row from x0 to x1.
    void RoadRow(int row, int x0, int x1)
    {
        for (int x = x0; x <= x1; ++x) Road(x, row);
    }

    std::shared_ptr<TBuilding> Place(const std::shared_ptr<TPicturePlugin>& p, int x, int y)
    {
        return PlaceBuilding(*map, p, x, y);
    }
    std::shared_ptr<TBuilding> Finished(const std::shared_ptr<TPicturePlugin>& p, int x, int y)
    {
        return FinishedBuilding(*map, p, x, y);
    }

    // A waiting resident from the pool, moved into the home.
    std::shared_ptr<THabitant> MoveIn(const std::shared_ptr<TBuilding>& home)
    {
        auto h = WaitingResident(*pool);
        home->poolCallbackFuncRegHabitant(h);
        return h;
    }
};

}  // namespace building_test
