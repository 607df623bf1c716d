#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "city/CityState.h"
#include "city/config/TConfig.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TGroundLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Image.h"
#include "tests/city/MoneyRule.h"
#include "tests/city/StreetSupport.h"

// A small land map with a road layer, water where a test puts it, and street
// types built from the shared tables without plugin files.
class RoadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCityState();
        TLayer::Init(640, 480);
        random = TFastRandom::Create(7);
        landPlugin = std::make_shared<TPicturePlugin>();
        landPlugin->setStructureTyp("ground");
        waterPlugin = std::make_shared<TPicturePlugin>();
        waterPlugin->setStructureTyp("water");
    }

    void TearDown() override
    {
        if (map) map->Destroy();
        ResetCityState();
    }

    void MakeMap(int width, int height)
    {
        map = TLayer::Create(width, height, random.get());
        ASSERT_TRUE(map);
        citymap_test::UseMoneyRule(*map);
        if (!map->RoadLayer) map->RoadLayer = TRoadLayer::_create(map.get());
        roads = map->RoadLayer;
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) map->GroundLayer->_SetTile(x, y, 0, landPlugin);
        }
    }

    void Water(int x, int y) { map->GroundLayer->_SetTile(x, y, 1, waterPlugin); }

    // A street of the level; with bridges it has that many bridge kinds (of
    // heights 8, 16, ...) and may be built near water.
    static std::shared_ptr<TStreet> Street(int level, int bridges = 0, bool lights = false)
    {
        return road_test::TestStreet(level, bridges, lights);
    }

    // The tiles of a straight line, as x, y pairs.
    static std::vector<int> Line(int x0, int y0, int x1, int y1)
    {
        std::vector<int> points;
        const int dx = (x1 > x0) - (x1 < x0);
        const int dy = (y1 > y0) - (y1 < y0);
        for (int x = x0, y = y0;; x += dx, y += dy) {
            points.push_back(x);
            points.push_back(y);
            if (x == x1 && y == y1) break;
        }
        return points;
    }

    // Plain tiles joining every neighbour, as the map image lays them.
    void Roads(const std::shared_ptr<TStreet>& street, const std::vector<int>& points)
    {
        for (size_t i = 0; i + 1 < points.size(); i += 2)
            roads->_SetTile(street, points[i], points[i + 1], {});
    }

    std::shared_ptr<TRoad> At(int x, int y) const { return roads->_GetTile(x, y); }

    std::shared_ptr<TFastRandom> random;
    std::shared_ptr<TPicturePlugin> landPlugin;
    std::shared_ptr<TPicturePlugin> waterPlugin;
    std::shared_ptr<TLayer> map;
    std::shared_ptr<TRoadLayer> roads;
};
