#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "city/CityState.h"
#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/TTree.h"
#include "city/config/TConfig.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TGroundLayer.h"
#include "city/terrain/TInfluenceLayer.h"
#include "datautil/TFastRandom.h"
#include "platform/Image.h"
#include "tests/city/MoneyRule.h"

// The game's side of the money: the map holds the amount, these rules test
// and spend it (a price can be paid when money - price >= 0 or price <= 0),
// and every call and floated amount is recorded.
class Bank : public platform::Object {
public:
    TLayer* map = nullptr;
    int enoughCalls = 0;
    std::vector<float> spent;  // amounts taken
    int refusedExpenses = 0;
    std::vector<std::pair<platform::Object*, float>> shown;  // (thing, amount) floated
    std::vector<TLayer::RoadList> bridges;                   // choose-bridge calls
    std::vector<TLayer::RoadList> destroyed;                 // road-destroyed calls
    int hookCalls = 0;
    int hookAnswer = 1;

    static int Enough(platform::Object* o, float price)
    {
        auto* self = static_cast<Bank*>(o);
        ++self->enoughCalls;
        return citymap_test::CanPay(self->map->getMoney(), price);
    }
    static int Expend(platform::Object* o, float amount)
    {
        auto* self = static_cast<Bank*>(o);
        float money = self->map->getMoney();
        if (citymap_test::Pay(money, amount)) {
            self->map->setMoney(money);
            self->spent.push_back(amount);
            return 1;
        }
        ++self->refusedExpenses;
        return 0;
    }
    // The show-money callback gets its own object last.
    static int Show(platform::Object* thing, float amount, platform::Object* o)
    {
        static_cast<Bank*>(o)->shown.emplace_back(thing, amount);
        return 0;
    }
    static int Bridges(platform::Object* o, const TLayer::RoadList& roads)
    {
        static_cast<Bank*>(o)->bridges.push_back(roads);
        return 0;
    }
    static int Destroyed(platform::Object* o, const TLayer::RoadList& roads)
    {
        static_cast<Bank*>(o)->destroyed.push_back(roads);
        return 0;
    }
    static int Hook(platform::Object* o)
    {
        auto* self = static_cast<Bank*>(o);
        ++self->hookCalls;
        return self->hookAnswer;
    }
    platform::Callback<int()> HookCallback() { return {&Bank::Hook, this}; }

    // Registers every callback with the map, as the game does after creating it.
    void Register(TLayer& m)
    {
        map = &m;
        m.setEnoughMoneyToBuyFunc({&Bank::Enough, this});
        m.setExpendMoneyFunc({&Bank::Expend, this});
        m.setShowMoneyFunc(&Bank::Show, this);
        m.setChooseBridgeFunc({&Bank::Bridges, this});
        m.AddOnRoadDestroyedFunc({&Bank::Destroyed, this});
    }
};

// A small land map made by TLayer::Create with every callback registered,
// water and roads where a test puts them, hand-made streets and buildings,
// and the pointer placed on exact tile positions.
class EditingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAll();
        TLayer::Init(640, 480);
        random = TFastRandom::Create(11);
        land = std::make_shared<TPicturePlugin>();
        land->setStructureTyp("ground");
        water = std::make_shared<TPicturePlugin>();
        water->setStructureTyp("water");
    }
    void TearDown() override
    {
        if (map) map->Destroy();
        ResetAll();
    }
    static void ResetAll() { ResetCityState(); }

    void MakeMap(int width, int height, float money = 10000)
    {
        map = TLayer::Create(width, height, random.get());
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->RoadLayer, nullptr);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) map->_SetGround(x, y, 0, land);
        bank.Register(*map);
        map->setMoney(money);
    }

    void Water(int x, int y) { map->_SetGround(x, y, 1, water); }
    void Road(const std::shared_ptr<TStreet>& street, int x, int y)
    {
        ASSERT_NE(map->RoadLayer->_SetTile(street, x, y, {}), nullptr);
    }

    // A street of price 10 on land and 30 over water, without bridges unless asked.
    static std::shared_ptr<TStreet> Street(int bridgeMaxLength = -1)
    {
        auto street = std::make_shared<TStreet>();
        TStreetState& tables = TStreet::State();
        street->SizeX = 1;
        street->SizeY = 1;
        street->sa = tables.sharedStreetAlign;
        street->sf = tables.sharedStreetFrames;
        street->maskframe = tables.streetMaskFrames;
        street->bridgealign = tables.sharedBridgeAlign;
        street->image = platform::Image::Create(32, 16, 40);
        street->price = 10.6f;
        street->bridgePrice = 30.2f;
        if (bridgeMaxLength >= 0) {
            street->bridgeImages.push_back(platform::Image::Create(32, 48, 19));
            street->bridgeNames.push_back("Brücke");
            street->bridgeHeights.push_back(8);
            street->bridgeAble = 1;
            street->nearwater = 1;
            street->bridgeMaxLength = bridgeMaxLength;
        }
        return street;
    }

    // A building plugin of a w x h footprint anchored at its middle, needing
    // no road unless asked.
    static std::shared_ptr<TPicturePlugin> Building(int w, int h, int price = 500,
                                                    int roadNeeded = 0)
    {
        auto p = std::make_shared<TPicturePlugin>();
        p->setStructureTyp("publicbuilding");
        p->SizeX = {w, 1, 1, 1};
        p->SizeY = {h, 1, 1, 1};
        p->mxpos = {0.5f * static_cast<float>(w), 0, 0, 0};
        p->mypos = {0.5f * static_cast<float>(h), 0, 0, 0};
        p->price = price;
        p->noroadneeded = roadNeeded ? 0 : 1;
        return p;
    }

    // A building put straight into the grid: the building on its corner, a
    // place on each other footprint tile.
    std::shared_ptr<TBuilding> PutBuilding(const std::shared_ptr<TPicturePlugin>& p, int x, int y)
    {
        auto b = std::make_shared<TBuilding>();
        b->buildingLayer = map->BuildingLayer.get();
        b->p = p;
        b->x = x;
        b->y = y;
        for (int i = 0; i < p->SizeX[0]; ++i)
            for (int j = 0; j < p->SizeY[0]; ++j) {
                if (i == 0 && j == 0) continue;
                auto place = std::make_shared<TBuildingPlace>();
                place->b = b;
                place->X = x + i;
                place->Y = y + j;
                b->places.push_back(place);
            }
        map->BuildingLayer->_SetTile_(x, y, b);
        for (const auto& place : b->places)
            map->BuildingLayer->_SetTile_(place->X, place->Y, place);
        map->BuildingLayer->arrBuilding.push_back(b);
        return b;
    }

    // The integer screen point whose map position is exactly (fx, fy); pick
    // quarter tiles, which the 32 x 16 projection maps to whole pixels.
    void Pointer(float fx, float fy, int& sx, int& sy) const
    {
        float x = 0, y = 0;
        map->iso->ToIso(fx, fy, x, y);
        sx = static_cast<int>(std::lround(x));
        sy = static_cast<int>(std::lround(y));
        float bx = 0, by = 0;
        map->iso->FromIso(static_cast<float>(sx), static_cast<float>(sy), bx, by);
        EXPECT_FLOAT_EQ(bx, fx);
        EXPECT_FLOAT_EQ(by, fy);
    }

    // One frame of the mode that is on, with the pointer on (fx, fy); the
    // layers' per-frame marks are cleared as the drawing pass would.
    void Frame(float fx, float fy, int hit = 0)
    {
        int sx = 0, sy = 0;
        Pointer(fx, fy, sx, sy);
        EndPass();
        if (map->isRoadMode()) map->_UpdateRoadMode(sx, sy, hit);
        if (map->isBuildMode()) map->_UpdateBuildMode(sx, sy, hit);
        if (map->isDestroyMode()) map->_UpdateDestroyMode(sx, sy, hit);
    }
    // Frame on the middle of a tile.
    void TileFrame(int x, int y, int hit = 0)
    {
        Frame(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, hit);
    }
    // The end of a drawing pass: the layers drop this frame's marks, previews and switches.
    void EndPass()
    {
        map->BuildingLayer->EndDraw();
        map->RoadLayer->EndDraw();
    }

    // The road preview of the frame as (x, y, kind) triples.
    std::vector<std::vector<int>> RoadPreview() const
    {
        std::vector<std::vector<int>> marks;
        const TRoadLayer& r = *map->RoadLayer;
        for (size_t i = 0; i < r._rm_x.size(); ++i)
            marks.push_back({r._rm_x[i], r._rm_y[i], r._rm_a[i]});
        return marks;
    }

    std::shared_ptr<TFastRandom> random;
    std::shared_ptr<TPicturePlugin> land;
    std::shared_ptr<TPicturePlugin> water;
    std::shared_ptr<TLayer> map;
    Bank bank;
};
