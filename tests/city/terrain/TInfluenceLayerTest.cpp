/*
 * Tests the per-tile influence layer, a Width x Height grid of byte arrays holding the values of
 * influences 0 to 14 and the byte at flagByte. reCalc fills it from working buildings and
 * trafficked roads as discs that keep the maximum value and clamp at 255, and it runs only once a
 * second has passed since lastCheck; EndDraw makes the same check. The values feed mask states,
 * ground tint colours and a minimap layer that is redrawn only when dirty or for another mask. The
 * first group builds a bare map by hand with empty building and road lists, so each test places
 * exactly the sources it checks. The second group runs full maps through Update with recorded
 * drawing, so the tint can be read back from the draw calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TMiniMap.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/BColor.h"
#include "city/terrain/TInfluenceLayer.h"
#include "city/terrain/TInfluenceMask.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "platform/Graphics.h"
#include "tests/city/CityMapSupport.h"

namespace {

using L = TInfluenceLayer;

// A map of w x h tiles holding the influence layer and empty building and
// road lists for it to read.
struct InfluenceMap {
    std::shared_ptr<TLayer> map = std::make_shared<TLayer>();
    std::shared_ptr<TInfluenceLayer> inf;

    InfluenceMap(int w, int h)
    {
        map->Width = w;
        map->Height = h;
        map->BuildingLayer = std::make_shared<TBuildingLayer>();
        map->BuildingLayer->layer = map.get();
        map->RoadLayer = std::make_shared<TRoadLayer>();
        map->RoadLayer->layer = map.get();
        // _create gets the raw map pointer and sizes its grid from Width and Height, which is why
        // they are set before this line.
        map->InfluenceLayer = TInfluenceLayer::_create(map.get());
        inf = map->InfluenceLayer;
    }

    // A finished, working building of a w x h plugin spreading one value.
    std::shared_ptr<TBuilding> AddBuilding(int x, int y, int w, int h, int influence, int value,
                                           int radius, int work = 1)
    {
        // The same size sits in all four SizeX and SizeY entries, so the footprint is w x h
        // whichever entry is read.
        auto p = std::make_shared<TPicturePlugin>();
        p->SizeX = {w, w, w, w};
        p->SizeY = {h, h, h, h};
        p->influences = std::make_shared<TInfluenceContainer>();
        // Only this one influence gets a value and a radius; the tests expect every other
        // influence to stay 0.
        p->influences->influenceValue[static_cast<size_t>(influence)] = static_cast<uint8_t>(value);
        p->influences->influenceRadius[static_cast<size_t>(influence)] =
            static_cast<uint8_t>(radius);
        auto b = std::make_shared<TBuilding>();
        b->p = p;
        b->x = x;
        b->y = y;
        // Set work to 0 for an idle building, which reCalc skips (see OnlyWorkingBuildingsSpread).
        b->work = work;
        map->BuildingLayer->arrBuilding.push_back(b);
        return b;
    }

    // reCalc spreads traffic times each street value: traffic 2 with noise 40 gives 80 out to
    // noiseRadius, and traffic 0 spreads nothing.
    std::shared_ptr<TRoad> AddRoad(int x, int y, float traffic, int air, int airRadius, int noise,
                                   int noiseRadius)
    {
        auto s = std::make_shared<TStreet>();
        s->airPollutionValue = static_cast<uint8_t>(air);
        s->airPollutionRadius = static_cast<uint8_t>(airRadius);
        s->noiseValue = static_cast<uint8_t>(noise);
        s->noiseRadius = static_cast<uint8_t>(noiseRadius);
        auto r = std::make_shared<TRoad>();
        r->s = s;
        r->x = x;
        r->y = y;
        r->traffic = traffic;
        map->RoadLayer->arrRoad.push_back(r);
        return r;
    }

    // Every tile's value of one influence, [x][y].
    std::vector<std::vector<int>> Values(int influence) const
    {
        // Indexed [x][y] like arr, so v[x][y] reads tile (x, y).
        std::vector<std::vector<int>> v(static_cast<size_t>(map->Width));
        for (int x = 0; x < map->Width; ++x)
            for (int y = 0; y < map->Height; ++y) v[x].push_back(inf->getValue(x, y, influence));
        return v;
    }
};

// Euclidean distance from a tile to a centre that may fall between tiles, e.g. from (4, 6) to
// (4.5, 6.5) it is about 0.71.
float Distance(int x, int y, float cx, float cy)
{
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

TEST(TInfluenceLayer, NewLayerIsEmptyAndSizedLikeTheMap)
{
    InfluenceMap m(7, 5);
    // The grid is arr[x][y]: Width columns of Height tiles, every byte zero until a value is set.
    ASSERT_EQ(m.inf->arr.size(), 7u);
    for (const auto& column : m.inf->arr) {
        ASSERT_EQ(column.size(), 5u);
        for (const auto& tile : column)
            for (uint8_t byte : tile) EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(m.inf->layer, m.map.get());
    // lastCheck 0 means never computed; bRendered 0 means the minimap layer still has to be drawn.
    EXPECT_EQ(m.inf->lastCheck, 0);
    EXPECT_EQ(m.inf->bRendered, 0);
}

TEST(TInfluenceLayer, GetValueOutsideTheMapOrTheIndexesIsMinusOne)
{
    InfluenceMap m(4, 3);
    m.inf->_setValue(3, 2, L::infNoise, 9);
    struct Case {
        int x, y, influence, expected;
    };
    // Influence indexes run from 0 to 14, so 15 and -1 give -1, just like tiles off the 4 x 3 map;
    // an unset value on the map gives 0.
    const Case cases[] = {
        {3, 2, 14, 9},  {3, 2, 0, 0},  {3, 2, 15, -1}, {3, 2, -1, -1}, {-1, 0, 0, -1},
        {0, -1, 0, -1}, {4, 0, 0, -1}, {0, 3, 0, -1},  {0, 0, 14, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.inf->getValue(c.x, c.y, c.influence), c.expected)
            << c.x << "," << c.y << " influence " << c.influence;
    EXPECT_EQ(L::_infExist(0), 1);
    EXPECT_EQ(L::_infExist(14), 1);
    EXPECT_EQ(L::_infExist(15), 0);
    EXPECT_EQ(L::_infExist(-1), 0);
}

TEST(TInfluenceLayer, BuildingDiscReachesItsRadiusAndNoFurther)
{
    // The clock starts at 5000, more than a second after lastCheck 0, so the first reCalc runs.
    platform::ManualClock clock(5000);
    InfluenceMap m(24, 24);
    // Radius 3 around a 1 x 1 building covers every tile whose centre is at most 3 away; counting
    // the columns dx = 0, ±1, ±2, ±3 gives 7 + 2 x 5 + 2 x 5 + 2 x 1 = 29 tiles.
    m.AddBuilding(10, 10, 1, 1, L::infPolice, 50, 3);
    m.inf->reCalc();
    const auto v = m.Values(L::infPolice);
    int reached = 0;
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 24; ++y) {
            const bool inside = Distance(x, y, 10, 10) <= 3.0f;
            EXPECT_EQ(v[x][y], inside ? 50 : 0) << x << "," << y;
            reached += inside;
        }
    EXPECT_EQ(reached, 29);  // the tiles within distance 3 of a tile centre
    // The other influences stay empty.
    EXPECT_EQ(m.inf->getValue(10, 10, L::infWater), 0);
    EXPECT_EQ(m.inf->getValue(10, 10, L::infNoise), 0);
}

TEST(TInfluenceLayer, OverlappingDiscsKeepTheMaximum)
{
    platform::ManualClock clock(5000);
    InfluenceMap m(24, 24);
    m.AddBuilding(10, 10, 1, 1, L::infMedic, 50, 3);
    m.AddBuilding(12, 10, 1, 1, L::infMedic, 30, 3);
    // The weaker one first, so a sum or a last-writer-wins would show.
    std::swap(m.map->BuildingLayer->arrBuilding[0], m.map->BuildingLayer->arrBuilding[1]);
    m.inf->reCalc();
    const auto v = m.Values(L::infMedic);
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 24; ++y) {
            const bool strong = Distance(x, y, 10, 10) <= 3.0f;
            const bool weak = Distance(x, y, 12, 10) <= 3.0f;
            EXPECT_EQ(v[x][y], strong ? 50 : weak ? 30 : 0) << x << "," << y;
        }
    EXPECT_EQ(v[11][10], 50);  // both reach it
    // (15, 10) is 5 from the strong building and exactly 3 from the weak one, the edge of its
    // radius.
    EXPECT_EQ(v[15][10], 30);
}

TEST(TInfluenceLayer, EvenFootprintsSpreadFromBetweenTheTiles)
{
    platform::ManualClock clock(5000);
    InfluenceMap m(12, 12);
    // A 2 x 2 footprint at (4, 6) spreads from (4.5, 6.5). Its own tiles are about 0.71 away and
    // the next ring is at least 1.58 away, so radius 1 reaches only the footprint.
    m.AddBuilding(4, 6, 2, 2, L::infFireDepartment, 70, 1);
    m.inf->reCalc();
    const auto v = m.Values(L::infFireDepartment);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) {
            const bool footprint = x >= 4 && x <= 5 && y >= 6 && y <= 7;
            EXPECT_EQ(v[x][y], footprint ? 70 : 0) << x << "," << y;
        }

    // Radius 0 reaches only a centre that lies on a tile.
    InfluenceMap odd(12, 12);
    // A 3 x 1 footprint at (4, 4) centres on tile (5, 4). A 2 x 1 footprint at (8, 8) centres at
    // (8.5, 8), half a tile from any tile, so radius 0 reaches none.
    odd.AddBuilding(4, 4, 3, 1, L::infSport, 20, 0);
    odd.AddBuilding(8, 8, 2, 1, L::infSport, 20, 0);
    odd.inf->reCalc();
    int reached = 0;
    for (const auto& column : odd.Values(L::infSport))
        for (int value : column) reached += value != 0;
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(odd.inf->getValue(5, 4, L::infSport), 20);
}

TEST(TInfluenceLayer, OnlyWorkingBuildingsSpread)
{
    platform::ManualClock clock(5000);
    InfluenceMap m(10, 10);
    m.AddBuilding(5, 5, 1, 1, L::infCulture, 40, 2, /*work*/ 0);
    m.map->BuildingLayer->arrBuilding.push_back(nullptr);  // empty entries are skipped
    m.inf->reCalc();
    // Every tile's flag byte stays 0, as on a freshly created layer.
    for (const auto& column : m.inf->arr)
        for (const auto& tile : column) EXPECT_EQ(tile[L::flagByte], 0);
}

TEST(TInfluenceLayer, RoadsSpreadTrafficTimesTheirStreetsValues)
{
    platform::ManualClock clock(5000);
    InfluenceMap m(20, 20);
    // With traffic 2, noise is 2 x 40 = 80 within radius 2 and air pollution is 2 x 15 = 30 within
    // radius 1.
    m.AddRoad(8, 8, 2.0f, 15, 1, 40, 2);
    m.AddRoad(2, 2, 0.0f, 90, 3, 90, 3);  // no traffic: nothing
    m.inf->reCalc();
    const auto noise = m.Values(L::infNoise);
    const auto air = m.Values(L::infAirPollution);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            EXPECT_EQ(noise[x][y], Distance(x, y, 8, 8) <= 2.0f ? 80 : 0) << x << "," << y;
            EXPECT_EQ(air[x][y], Distance(x, y, 8, 8) <= 1.0f ? 30 : 0) << x << "," << y;
        }
    // The flag byte is set on tiles a road reached and stays 0 where the road without traffic
    // stands.
    EXPECT_EQ(m.inf->arr[2][2][L::flagByte], 0);
    EXPECT_EQ(m.inf->arr[8][8][L::flagByte], 1);
    // Fractional traffic is truncated after the product.
    InfluenceMap f(5, 5);
    // 1.5 x 25 = 37.5, stored as 37.
    f.AddRoad(2, 2, 1.5f, 0, 0, 25, 0);
    f.inf->reCalc();
    EXPECT_EQ(f.inf->getValue(2, 2, L::infNoise), 37);
}

TEST(TInfluenceLayer, HeavyPollutionClampsInsteadOfWrapping)
{
    platform::ManualClock clock(5000);
    InfluenceMap m(10, 10);
    // 4 x 255 = 1020 would wrap round to 252, 4 x 70 = 280 to 24.
    m.AddRoad(3, 3, 4.0f, 255, 0, 70, 1);
    // A lighter road over the same tiles must not win over the clamped value.
    m.AddRoad(3, 3, 1.0f, 200, 0, 100, 1);
    m.inf->reCalc();
    EXPECT_EQ(m.inf->getValue(3, 3, L::infAirPollution), 255);
    EXPECT_EQ(m.inf->getValue(3, 3, L::infNoise), 255);
    // (4, 3) lies inside noise radius 1, so it also gets the clamped 255.
    EXPECT_EQ(m.inf->getValue(4, 3, L::infNoise), 255);

    // _setValue clamps at both ends, into 0..255: 300 becomes 255 and -5 becomes 0.
    m.inf->_setValue(0, 0, L::infWater, 300);
    EXPECT_EQ(m.inf->getValue(0, 0, L::infWater), 255);
    m.inf->_setValue(0, 0, L::infWater, -5);
    EXPECT_EQ(m.inf->getValue(0, 0, L::infWater), 0);
    // _addToField adds to the stored value and clamps the sum, so 256 onto 0 and then 257 more
    // both end at 255.
    m.inf->_addToField(1, 1, L::infWater, 256);
    EXPECT_EQ(m.inf->getValue(1, 1, L::infWater), 255);
    m.inf->_addToField(1, 1, L::infWater, 257);  // would have stored 1 over the 255
    EXPECT_EQ(m.inf->getValue(1, 1, L::infWater), 255);
}

TEST(TInfluenceLayer, RecalculatesAtMostOnceASecond)
{
    // Starting at 10000 lets lastCheck be compared with the clock reading of the run.
    platform::ManualClock clock(10000);
    InfluenceMap m(10, 10);
    m.AddBuilding(2, 2, 1, 1, L::infEnergy, 60, 1);
    m.inf->reCalc();
    EXPECT_EQ(m.inf->lastCheck, 10000);
    EXPECT_EQ(m.inf->getValue(2, 2, L::infEnergy), 60);
    // Marks the minimap layer as drawn, so the test can see a real recomputation reset it.
    m.inf->bRendered = 1;

    // Changes wait for the next recomputation.
    m.AddBuilding(7, 7, 1, 1, L::infEnergy, 60, 1);
    m.map->BuildingLayer->arrBuilding.erase(m.map->BuildingLayer->arrBuilding.begin());
    // At 500 ms after lastCheck, reCalc returns without touching the values or bRendered.
    clock.Advance(500);
    m.inf->reCalc();
    EXPECT_EQ(m.inf->getValue(2, 2, L::infEnergy), 60);
    EXPECT_EQ(m.inf->getValue(7, 7, L::infEnergy), 0);
    EXPECT_EQ(m.inf->bRendered, 1);
    EXPECT_EQ(m.inf->lastCheck, 10000);

    clock.Advance(499);
    // EndDraw applies the same one-second check, and 999 ms is still too early.
    m.inf->EndDraw();
    EXPECT_EQ(m.inf->getValue(7, 7, L::infEnergy), 0);

    // At exactly 1000 ms the grid is rebuilt from the current lists: the removed building's tile
    // drops to 0, the new one appears and lastCheck moves to 11000.
    clock.Advance(1);
    m.inf->EndDraw();
    EXPECT_EQ(m.inf->getValue(2, 2, L::infEnergy), 0);  // recomputed from scratch
    EXPECT_EQ(m.inf->arr[2][2][L::flagByte], 0);
    EXPECT_EQ(m.inf->getValue(7, 7, L::infEnergy), 60);
    EXPECT_EQ(m.inf->bRendered, 0);
    EXPECT_EQ(m.inf->lastCheck, 11000);
}

TEST(TInfluenceLayer, AddValueSkipsTilesOffTheMap)
{
    InfluenceMap m(6, 4);
    // Radius 2 around the corner (0, 0) reaches six tiles on the map, at distances 0, 1, 2, 1,
    // about 1.41 and 2; the rest of the disc lies off the map and is skipped.
    m.inf->addValue(0.0f, 0.0f, L::infRadio, 10, 2.0f);
    m.inf->addValue(5.0f, 3.0f, L::infTV, 10, 200.0f);  // covers the whole map
    m.inf->addValue(2.0f, 2.0f, 15, 10, 5.0f);          // no such influence
    // This disc lies wholly off the map, so no tile changes.
    m.inf->addValue(-40.0f, -40.0f, L::infLearn, 10, 3.0f);
    int radio = 0;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) {
            radio += m.inf->getValue(x, y, L::infRadio) == 10;
            EXPECT_EQ(m.inf->getValue(x, y, L::infTV), 10);
            EXPECT_EQ(m.inf->getValue(x, y, L::infLearn), 0);
        }
    EXPECT_EQ(radio, 6);  // (0,0) (1,0) (2,0) (0,1) (1,1) (0,2)
}

TEST(TInfluenceLayer, MaskStateOfATile)
{
    InfluenceMap m(5, 5);
    // needs holds the value required per influence; only water is required here.
    InfluenceBytes needs{};
    needs[L::infWater] = 40;
    auto mask = TInfluenceMask::CreateFromValues(needs, 1);
    m.inf->_setValue(1, 1, L::infWater, 40);
    m.inf->_setValue(2, 1, L::infWater, 10);
    // The state is value over need: 40 / 40 = 1, 10 / 40 = 0.25, and an unset tile gives 0.
    EXPECT_FLOAT_EQ(m.inf->GetInfluenceMaskState(1, 1, *mask), 1.0f);
    EXPECT_FLOAT_EQ(m.inf->GetInfluenceMaskState(2, 1, *mask), 0.25f);
    EXPECT_FLOAT_EQ(m.inf->GetInfluenceMaskState(3, 3, *mask), 0.0f);
    // Off the map even a mask without needs gives 0.
    auto none = TInfluenceMask::CreateFromValues(InfluenceBytes{}, 1);
    // With nothing needed, a tile on the map is fully satisfied.
    EXPECT_FLOAT_EQ(m.inf->GetInfluenceMaskState(3, 3, *none), 1.0f);
    EXPECT_FLOAT_EQ(m.inf->GetInfluenceMaskState(-1, 0, *none), 0.0f);
    EXPECT_FLOAT_EQ(m.inf->GetInfluenceMaskState(0, 5, *none), 0.0f);
}

TEST(TInfluenceLayer, GroundColoursOfTheInfluenceView)
{
    InfluenceMap m(5, 5);
    InfluenceBytes needs{};
    needs[L::infWater] = 40;
    auto mask = TInfluenceMask::CreateFromValues(needs, 0);
    m.inf->_setValue(1, 1, L::infWater, 20);

    // No mask, or a tile off the map, gives no colour.
    EXPECT_EQ(m.inf->GetGroundColor(1, 1, nullptr), nullptr);
    EXPECT_EQ(m.inf->GetGroundColor(5, 0, mask), nullptr);
    EXPECT_EQ(m.inf->GetGroundColor(0, -1, mask), nullptr);

    // 20 of the needed 40 is state 0.5, so the colour matches the mask's colour for 0.5.
    const auto half = m.inf->GetGroundColor(1, 1, mask);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->toARGB(), mask->GetColorOfState(0.5f)->toARGB());

    // Influence-free tiles share one colour until the next drawing pass.
    const auto empty = m.inf->GetGroundColor(0, 0, mask);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->toARGB(), mask->GetColorOfState(0.0f)->toARGB());
    // Same pointer: the colour for a tile without values is cached in defaultGroundColor and
    // returned again.
    EXPECT_EQ(m.inf->GetGroundColor(4, 4, mask), empty);
    EXPECT_NE(m.inf->GetGroundColor(1, 1, mask), half);  // tiles with values get their own

    // A new ground drawing drops the cached colour, so the next mask builds its own.
    m.inf->startNewGroundDrawing();
    EXPECT_EQ(m.inf->defaultGroundColor, nullptr);
    InfluenceBytes nothing{};
    auto easy = TInfluenceMask::CreateFromValues(nothing, 0);
    // With no needs, a tile without values is at state 1, so the cached default is the mask's
    // colour for 1, not for 0.
    const auto fresh = m.inf->GetGroundColor(4, 4, easy);
    EXPECT_NE(fresh, empty);
    EXPECT_EQ(fresh->toARGB(), easy->GetColorOfState(1.0f)->toARGB());
}

// The ARGB value of tile (x, y) in a minimap layer (its left pixel).
uint32_t MiniMapTile(const TMiniMap& mm, int layer, int x, int y)
{
    // _pixmap holds one image per minimap layer; a layer without one reads as 0.
    const auto& pixels = mm._pixmap[static_cast<size_t>(layer)];
    // Tile (x, y) sits at column x + y and row (x - y + Height) / 2; on the 6 x 4 minimap, tile
    // (0, 0) is pixel (0, 2), the pixel the tests overwrite.
    const int row = static_cast<int>(0.5f * static_cast<float>(x - y) + 0.5f * mm.Height);
    return pixels ? pixels->ReadPixel(x + y, row) : 0u;
}

TEST(TInfluenceLayer, MiniMapLayerIsRenderedOnlyWhenDirtyOrForAnotherMask)
{
    platform::ManualClock clock(5000);
    InfluenceMap m(6, 4);
    auto mm = TMiniMap::Create(6, 4, 2);
    ASSERT_NE(mm, nullptr);
    InfluenceBytes needs{};
    needs[L::infWater] = 40;
    auto mask = TInfluenceMask::CreateFromValues(needs, 0);
    // Radius 0 puts water 20 on tile (1, 1) alone, half of the needed 40.
    m.AddBuilding(1, 1, 1, 1, L::infWater, 20, 0);
    m.inf->reCalc();

    // Draws each tile's state colour into the influence layer and records bRendered and
    // lastRenderedMask.
    m.inf->renderMiniMap(*mm, mask, TMiniMap::Layer_Influence);
    EXPECT_EQ(m.inf->bRendered, 1);
    EXPECT_EQ(m.inf->lastRenderedMask, mask);
    const uint32_t half = mask->GetColorOfState(0.5f)->toARGB();
    const uint32_t none = mask->GetColorOfState(0.0f)->toARGB();
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(MiniMapTile(*mm, 1, x, y), x == 1 && y == 1 ? half : none) << x << "," << y;
    EXPECT_EQ(mm->_pixmap[0], nullptr);  // the map layer is left alone

    // Nothing changed: the layer is not written again.
    mm->_pixmap[1]->WritePixel(0, 2, 0xFF123456u);
    m.inf->renderMiniMap(*mm, mask, TMiniMap::Layer_Influence);
    EXPECT_EQ(MiniMapTile(*mm, 1, 0, 0), 0xFF123456u);

    // Another mask, even with the same needs, renders again.
    auto other = TInfluenceMask::CreateFromValues(needs, 0);
    // Masks are compared by pointer, so a second mask with the same needs counts as new.
    m.inf->renderMiniMap(*mm, other, TMiniMap::Layer_Influence);
    EXPECT_EQ(MiniMapTile(*mm, 1, 0, 0), none);
    EXPECT_EQ(m.inf->lastRenderedMask, other);

    // So does a recomputation.
    mm->_pixmap[1]->WritePixel(0, 2, 0xFF123456u);
    clock.Advance(1000);
    // A recomputation one second later clears bRendered, so the same mask draws again.
    m.inf->reCalc();
    EXPECT_EQ(m.inf->bRendered, 0);
    m.inf->renderMiniMap(*mm, other, TMiniMap::Layer_Influence);
    EXPECT_EQ(MiniMapTile(*mm, 1, 0, 0), none);

    // Without a mask there is nothing to show.
    mm->_pixmap[1]->WritePixel(0, 2, 0xFF123456u);
    // bRendered is cleared by hand, so only the missing mask can stop the draw.
    m.inf->bRendered = 0;
    m.inf->renderMiniMap(*mm, nullptr, TMiniMap::Layer_Influence);
    EXPECT_EQ(MiniMapTile(*mm, 1, 0, 0), 0xFF123456u);
}

TEST(TInfluenceLayer, DestroyDropsEverything)
{
    InfluenceMap m(3, 3);
    InfluenceBytes nothing{};
    auto mask = TInfluenceMask::CreateFromValues(nothing, 0);
    m.inf->GetGroundColor(0, 0, mask);
    m.inf->lastRenderedMask = mask;
    // Destroy releases the grid, the back pointer and both cached objects; reads afterwards answer
    // as if off the map.
    m.inf->Destroy();
    EXPECT_TRUE(m.inf->arr.empty());
    EXPECT_EQ(m.inf->layer, nullptr);
    EXPECT_EQ(m.inf->defaultGroundColor, nullptr);
    EXPECT_EQ(m.inf->lastRenderedMask, nullptr);
    EXPECT_EQ(m.inf->getValue(0, 0, 0), -1);
    EXPECT_FLOAT_EQ(m.inf->GetInfluenceMaskState(0, 0, *mask), 0.0f);
}

}  // namespace

namespace {

using namespace citymap_test;

// A full map from TLayer::Create, with graphics recorded rather than shown so that ground draws
// can be read back; the clock starts at 5000, so the first recomputation is due.
struct InfluenceOnMap : ::testing::Test {
    CityState state;
    platform::ManualClock clock{5000};
    TFastRandom random;

    void SetUp() override
    {
        platform::StartRecording(320, 240);
        TLayer::Init(320, 240);
        AddPlainPlugins();
    }
    void TearDown() override { platform::StopRecording(); }

    // Every tile gets land ground, so each one has a ground image for GroundColours to find.
    std::shared_ptr<TLayer> Map(int w, int h)
    {
        auto map = TLayer::Create(w, h, &random);
        UseMoneyRule(*map);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) map->_SetGround(x, y, 0, nullptr);
        map->midPosition(0);
        return map;
    }

    // The colour each ground tile was drawn with in the recorded frame, [x][y];
    // -1 for a tile not drawn. Takes the records of the frame.
    static std::vector<std::vector<int64_t>> GroundColours(const TLayer& map)
    {
        // TakeRecords empties the record list, so each call sees only the draws since the previous
        // one; tests call it before Update to drop older draws.
        const std::vector<platform::DrawRecord> records = platform::TakeRecords();
        std::vector<std::vector<int64_t>> colours(static_cast<size_t>(map.Width),
                                                  std::vector<int64_t>(map.Height, -1));
        const platform::Image* ground = TGroundLayer::State().groundPlugins[0]->picture[0].get();
        for (const platform::DrawRecord& r : records) {
            // Only draws of the first ground plugin's first picture count; every other image is
            // skipped.
            if (r.call != platform::DrawCall::Image || r.image != ground) continue;
            for (int x = 0; x < map.Width; ++x)
                for (int y = 0; y < map.Height; ++y) {
                    float sx = 0, sy = 0;
                    map.iso->ToIso(static_cast<float>(x), static_cast<float>(y), sx, sy);
                    // A draw belongs to the tile whose isometric position it matches within 0.01
                    // pixel; a later draw at the same spot overwrites an earlier one.
                    if (std::abs(sx - r.x) < 0.01f && std::abs(sy - r.y) < 0.01f)
                        colours[x][y] = (255LL << 24) | (r.r << 16) | (r.g << 8) | r.b;
                }
        }
        return colours;
    }
};

TEST_F(InfluenceOnMap, CreateMakesTheLayerAndDestroyDropsIt)
{
    auto map = TLayer::Create(6, 4, &random);
    ASSERT_NE(map->InfluenceLayer, nullptr);
    EXPECT_EQ(map->InfluenceLayer->layer, map.get());
    EXPECT_EQ(map->InfluenceLayer->arr.size(), 6u);
    EXPECT_EQ(map->InfluenceLayer->arr[5].size(), 4u);
    EXPECT_EQ(map->getDestroySize(), 1);
    ASSERT_EQ(map->allowToBuildFuncs.size(), 1u);
    EXPECT_EQ(map->allowToBuildFuncs[0], &TLayer::_ableToBuildBuilding);

    auto influences = map->InfluenceLayer;
    // Destroying the map also destroys its influence layer, which the pointer still held here can
    // observe.
    map->Destroy();
    EXPECT_EQ(map->InfluenceLayer, nullptr);
    EXPECT_TRUE(influences->arr.empty());
    EXPECT_EQ(influences->layer, nullptr);
}

TEST_F(InfluenceOnMap, DrawingPassTintsTheGroundAndRecomputesAtItsEnd)
{
    auto map = Map(5, 4);
    auto p = std::make_shared<TPicturePlugin>();
    p->SizeX = {1, 1, 1, 1};
    p->SizeY = {1, 1, 1, 1};
    p->influences = std::make_shared<TInfluenceContainer>();
    // The radius is left at the container's initial value; the expected colours show only (2, 1)
    // reached.
    p->influences->influenceValue[L::infWater] = 20;
    auto b = std::make_shared<TBuilding>();
    b->p = p;
    b->x = 2;
    b->y = 1;
    b->work = 1;
    map->BuildingLayer->arrBuilding.push_back(b);

    InfluenceBytes needs{};
    needs[L::infWater] = 40;
    auto mask = TInfluenceMask::CreateFromValues(needs, 0);
    const int64_t none = mask->GetColorOfState(0.0f)->toARGB();
    const int64_t half = mask->GetColorOfState(0.5f)->toARGB();

    // The first pass draws with the empty values; they are computed at its end.
    map->GroundLayer->setInfluenceMask(mask);
    platform::TakeRecords();
    map->Update(0, 0, 0, 0);
    for (const auto& column : GroundColours(*map))
        for (int64_t c : column) EXPECT_EQ(c, none);
    EXPECT_EQ(map->InfluenceLayer->getValue(2, 1, L::infWater), 20);
    // lastCheck takes the clock reading of the run at the end of the pass.
    EXPECT_EQ(map->InfluenceLayer->lastCheck, 5000);

    map->GroundLayer->setInfluenceMask(mask);
    platform::TakeRecords();
    map->Update(0, 0, 0, 0);
    // The values from the first pass are now in place: only (2, 1), at 20 of 40, is tinted half.
    const auto colours = GroundColours(*map);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(colours[x][y], x == 2 && y == 1 ? half : none) << x << "," << y;

    // The minimap's influence layer shows the values while the mask is shown.
    ASSERT_NE(map->mm, nullptr);
    // Layer_Influence is shown, blended with Light, while a mask is set.
    EXPECT_EQ(map->mm->isVisible(TMiniMap::Layer_Influence), 1);
    EXPECT_EQ(map->mm->GetBlendMode(TMiniMap::Layer_Influence),
              static_cast<int>(platform::BlendMode::Light));
    EXPECT_EQ(MiniMapTile(*map->mm, TMiniMap::Layer_Influence, 2, 1), half);
    EXPECT_EQ(MiniMapTile(*map->mm, TMiniMap::Layer_Influence, 3, 1), none);

    // Without a mask (the pass cleared it) the ground is drawn as it is and
    // the minimap's influence layer is hidden.
    platform::TakeRecords();
    map->Update(0, 0, 0, 0);
    for (const auto& column : GroundColours(*map))
        for (int64_t c : column) EXPECT_TRUE(c == -1 || c == 0xFFFFFFFF) << std::hex << c;
    EXPECT_EQ(map->mm->isVisible(TMiniMap::Layer_Influence), 0);
}

}  // namespace
