/*
 * Tests the road layer working inside the whole map. Roads are laid from the pixel colours of a
 * map image. The ground pass pastes road surfaces into a panel and draws marks over them, and the
 * building pass draws bridges, traffic lights and cars. Picking, minimap colours and one-pass
 * overlay flags are checked too. Each test builds its map through RoadFixture helpers such as
 * MakeMap, Street, Roads and At. It then inspects the draw records captured between
 * platform::StartRecording and TakeRecords or StopRecording.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "city/buildings/TBuildingLayer.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TOPPanel.h"
#include "city/roads/TCar.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "city/terrain/TGroundLayer.h"
#include "platform/Graphics.h"
#include "platform/Pixmap.h"
#include "tests/city/RoadFixture.h"
#include "tests/city/TempDir.h"

// The road layer inside the map: loading from the map image, the ground and
// building passes, picking and the minimap.
namespace {

using TRoadMapTest = RoadFixture;

// Road0 pixels carry level-0 streets and road1 pixels level-1 streets, as the first test checks;
// the other two colours lay no road.
constexpr uint32_t land = 0xFF808080u;
constexpr uint32_t water = 0xFF008080u;
constexpr uint32_t road0 = 0xFF282828u;  // (40, 40, 40)
constexpr uint32_t road1 = 0xFF636363u;  // (99, 99, 99)

// A map image from rows of pixels, the first row at the top of the image.
std::string writeMap(const TempDir& dir, const std::vector<std::vector<uint32_t>>& rows)
{
    // The width comes from the first row and the height from the row count, so rows must not be
    // empty.
    auto pixels =
        platform::Pixmap::Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x)
            pixels->WritePixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    }
    // Every call writes the same file name inside dir, so a second map in the same directory
    // replaces the first.
    const std::string path = dir / "map.png";
    // EXPECT rather than ASSERT, so the path is still returned after a failed save and the
    // caller's load check reports it.
    EXPECT_TRUE(pixels->SavePNG(path));
    return path;
}

// True when any recorded image call used exactly this image and frame; position and alpha are
// ignored.
bool drewImage(const std::vector<platform::DrawRecord>& records, const platform::ImagePtr& image,
               int frame)
{
    for (const auto& r : records) {
        if (r.call == platform::DrawCall::Image && r.image == image.get() && r.frame == frame)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(TRoadMapTest, TheMapImageLaysRoadsOfTheFirstStreetOfTheirLevel)
{
    TempDir dir;
    // The bottom row of the image is tile row 0.
    const std::string path = writeMap(dir, {
                                               {land, road1, road1, land, land},
                                               {land, road0, land, water, land},
                                               {road0, road0, road0, land, land},
                                           });
    // Two level-0 streets are registered in order; the loader gives every level-0 tile the first
    // one, checked below.
    const auto first0 = Street(0);
    const auto second0 = Street(0);
    TStreet::_add(first0);
    TStreet::_add(second0);

    // Without a street of level 1 its pixels stay plain ground.
    map = TLayer::LoadFromImage(path, random.get());
    // Image rows flip into tile rows, so the road0 row lays (0,0) to (2,0), the middle road0 pixel
    // lays (1,1), and the road1 pixels would be (1,2) and (2,2).
    ASSERT_TRUE(map);
    roads = map->RoadLayer;
    ASSERT_TRUE(roads);
    EXPECT_EQ(roads->arrRoad.size(), 4u);
    for (const auto& tile : roads->arrRoad) EXPECT_EQ(tile->s, first0);
    EXPECT_TRUE(At(0, 0) && At(1, 0) && At(2, 0) && At(1, 1));
    EXPECT_FALSE(At(1, 2) || At(2, 2));
    // Tile (1,0) has road neighbours at (0,0), (2,0) and (1,1).
    EXPECT_EQ(At(1, 0)->Frame, 18);
    // The loader closes every direction without a neighbouring road.
    EXPECT_EQ(At(1, 1)->getIgn(), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(At(0, 0)->getIgn(), (std::vector<int>{1, 0, 1, 1}));
    // The map is destroyed before the second load so that load starts from nothing.
    map->Destroy();

    const auto first1 = Street(1);
    TStreet::_add(first1);
    map = TLayer::LoadFromImage(path, random.get());
    roads = map->RoadLayer;
    // The four level-0 tiles plus the two road1 pixels, now that a level-1 street exists.
    EXPECT_EQ(roads->arrRoad.size(), 6u);
    EXPECT_EQ(At(1, 2)->s, first1);
    EXPECT_EQ(At(2, 2)->s, first1);
    // The two levels join each other like any roads.
    EXPECT_EQ(At(1, 1)->Frame, 0);
    EXPECT_EQ(At(1, 2)->Frame, 9);
}

TEST_F(TRoadMapTest, TheGroundPassPastesRoadSurfacesOnceAndDrawsMarksEveryFrame)
{
    MakeMap(6, 6);
    const auto street = Street(0);
    Roads(street, Line(1, 2, 3, 2));
    // Baseline of the panel queue, to check that the first draw pastes exactly once.
    const int queued = TOPPanel::State().panelQueueCount;

    platform::StartRecording(640, 480);
    map->GroundLayer->Draw(2, 2, nullptr, 0);
    auto records = platform::TakeRecords();
    EXPECT_TRUE(drewImage(records, street->image, 1));
    EXPECT_EQ(TOPPanel::State().panelQueueCount, queued + 1);

    // From the panel now: not drawn again until the road changes.
    map->GroundLayer->Draw(2, 2, nullptr, 0);
    EXPECT_FALSE(drewImage(platform::TakeRecords(), street->image, 1));
    // A new road at (2,3) changes the shape of (2,2), so the next pass pastes it again with a
    // different frame.
    roads->_SetTile(street, 2, 3, {});
    map->GroundLayer->Draw(2, 2, nullptr, 0);
    EXPECT_TRUE(drewImage(platform::TakeRecords(), street->image, 18));

    // Marks and masks show on every visible tile, pasted or not.
    TStreet::State().streetMaskImage = platform::Image::Create(32, 16, 40);
    map->midPosition(0);
    // Marking a tile that is already pasted still draws the mask every pass.
    roads->_MarkTile(2, 2, -2);
    map->GroundLayer->Draw(2, 2, nullptr, 0);
    records = platform::StopRecording();
    EXPECT_TRUE(drewImage(records, TStreet::State().streetMaskImage, 19));
}

TEST_F(TRoadMapTest, TheObjectPassDrawsBridgesAndTrafficLights)
{
    MakeMap(10, 10);
    map->midPosition(0);
    const auto street = Street(0, 1, true);
    for (int x = 4; x <= 5; ++x) Water(x, 5);
    // The line crosses water at x = 4 and 5, so BuildRoad makes a bridge with ramps at x = 3 and
    // 6.
    roads->BuildRoad(street, Line(3, 5, 6, 5), 1, 0);
    // The vertical road and the stub at (8,5) make (7,5) a four-way crossing with the ramp at
    // (6,5).
    Roads(street, Line(7, 3, 7, 7));
    Roads(street, {8, 5});
    ASSERT_EQ(At(7, 5)->Frame, TRoad::CrossingFrame);
    // Sets the crossing's light frame that the draw below is checked against.
    roads->UpdateTrafficLights();

    platform::StartRecording(640, 480);
    map->BuildingLayer->Draw(0);
    const auto records = platform::StopRecording();
    const auto& bridge = street->bridgeImages[0];
    EXPECT_TRUE(drewImage(records, bridge, 3)) << "the first ramp";
    EXPECT_TRUE(drewImage(records, bridge, 14)) << "a span";
    EXPECT_TRUE(drewImage(records, bridge, 18)) << "the span's front over the cars";
    EXPECT_TRUE(drewImage(records, bridge, 2)) << "the last ramp";
    EXPECT_TRUE(drewImage(records, street->trafficlights, At(7, 5)->_tfframe));

    // Cars stand on the roads unless they are hidden for the pass.
    auto vehicle = std::make_shared<TCarVehicle>();
    vehicle->picture.push_back(platform::Image::Create(32, 24, 4));
    auto car = std::make_shared<TCar>();
    car->c = vehicle;
    car->_r = At(7, 4);
    car->blendMode = TCar::blend_Solid;
    At(7, 4)->carpos[0] = car;
    platform::StartRecording(640, 480);
    map->BuildingLayer->Draw(0);
    EXPECT_TRUE(drewImage(platform::TakeRecords(), vehicle->picture[0], car->currentFrame()));
    map->HideCars();
    map->BuildingLayer->Draw(0);
    EXPECT_FALSE(drewImage(platform::StopRecording(), vehicle->picture[0], car->currentFrame()));
    // Cleared so the car does not stay on the tile after the test.
    At(7, 4)->carpos[0].reset();
}

TEST_F(TRoadMapTest, PickingSwitchesAndTheMinimapKnowRoads)
{
    MakeMap(8, 8);
    const auto street = Street(1);
    Roads(street, Line(2, 3, 4, 3));
    float sx = 0, sy = 0;
    // The screen point of tile centre (3.5,3.5) at height 0 picks road tile (3,3); (3,5) has no
    // road, so nothing is picked.
    map->iso->ToIso(3.5f, 3.5f, sx, sy, 0);
    EXPECT_EQ(map->getThingAtPos(sx, sy), At(3, 3));
    map->iso->ToIso(3.5f, 5.5f, sx, sy, 0);
    EXPECT_FALSE(map->getThingAtPos(sx, sy));

    float x = 0, y = 0;
    // Returns 1 and gives the tile's map coordinates.
    EXPECT_EQ(map->getPosOfThis(At(4, 3), x, y), 1);
    EXPECT_FLOAT_EQ(x, 4);
    EXPECT_FLOAT_EQ(y, 3);

    // A road tile has its own minimap colour, which a plain tile next to it does not share.
    EXPECT_EQ(static_cast<uint32_t>(map->_RedrawMM(3, 3)), 0xFFBEBFBEu);
    EXPECT_NE(static_cast<uint32_t>(map->_RedrawMM(3, 4)), 0xFFBEBFBEu);

    // Both flags last for a single drawing pass and are cleared by it.
    map->ShowTrafficColors();
    map->ShowRoadMask();
    EXPECT_EQ(roads->showtrafficcolors, 1);
    EXPECT_EQ(roads->mask, 1);
    platform::StartRecording(640, 480);
    map->BuildingLayer->Draw(0);
    platform::StopRecording();
    EXPECT_EQ(roads->showtrafficcolors, 0) << "one drawing pass only";
    EXPECT_EQ(roads->mask, 0);
}

TEST_F(TRoadMapTest, OverlaysShowAtFullStrengthNextToSeeThroughObjects)
{
    // Trees everywhere, drawn see-through around the pointer as the editing
    // modes do: the overlays of the ground pass must not take the alpha of
    // whichever object the scan drew just before them.
    MakeMap(16, 12);
    map->midPosition(0);
    TStreet::State().streetMaskImage = platform::Image::Create(32, 16, 40);
    TGroundLayer::State().deleteMarkImage = platform::Image::Create(16, 8, 1);
    const auto street = Street(0);
    Roads(street, {8, 2, 8, 3});
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 12; ++y)
            if (!roads->_GetTile(x, y)) map->_PlantTree(x, y, 0);
    platform::StartRecording(640, 480);
    // The first update pastes both road grounds into the panel, and the second draws them from it.
    map->Update(0, 0, 0, 0);
    map->Update(0, 0, 0, 0);  // the ground of both road tiles comes from the panel now
    platform::TakeRecords();

    // The last argument of Update is set to 0 on the first round and 1 on the second.
    for (int blocked = 0; blocked <= 1; ++blocked) {
        float sx = 0, sy = 0;
        map->iso->ToIso(8.5f, 2.5f, sx, sy, 0);
        // Objects near the pointer's screen position are drawn see-through.
        map->HideThings(static_cast<int>(sx), static_cast<int>(sy));
        // The marks and the mask flag are set again each round because the previous pass cleared
        // the mask flag.
        map->GroundLayer->markTileForDelete(8, 2);
        roads->_MarkTile(8, 2, -2);
        roads->_MarkTile(8, 3, -2);
        map->ShowRoadMask();
        map->Update(0, 0, 0, blocked);
        const auto records = platform::TakeRecords();
        int overlays = 0;
        for (const auto& r : records) {
            if (r.call != platform::DrawCall::Image) continue;
            const bool mark = r.image == TGroundLayer::State().deleteMarkImage.get();
            const bool mask = r.image == TStreet::State().streetMaskImage.get();
            if (!mark && !mask) continue;
            ++overlays;
            // Full strength unless blocked; when blocked, the delete mark is drawn at 0.2 and mask
            // frame 19 at 0.35, while other mask frames stay full.
            float expected = 1.0f;
            if (blocked && mark) expected = 0.2f;
            if (blocked && mask && r.frame == 19) expected = 0.35f;
            EXPECT_FLOAT_EQ(r.alpha, expected)
                << (mark ? "delete mark" : "mask frame ") << r.frame << " at " << r.x << "," << r.y
                << " over the interface " << blocked;
        }
        // One delete mark; the two roads' direction masks and destroy marks.
        EXPECT_EQ(overlays, 5) << blocked;
    }
    platform::StopRecording();
}
