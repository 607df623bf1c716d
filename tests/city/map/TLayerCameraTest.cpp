#include <gtest/gtest.h>

#include <cmath>

#include "city/buildings/TTree.h"
#include "city/map/TISO.h"
#include "city/time/TTicker.h"
#include "datautil/TFastRandom.h"
#include "platform/Clock.h"
#include "tests/city/CityMapSupport.h"

using namespace citymap_test;

namespace {

// The 128 x 128 map of the game in a 1280 x 720 view, camera on the middle.
struct CameraFixture : ::testing::Test {
    CityState state;
    platform::ManualClock clock{10000};
    TFastRandom random;
    std::shared_ptr<TLayer> map;

    void SetUp() override
    {
        TLayer::Init(1280, 720);
        AddPlainPlugins();
        map = TLayer::Create(128, 128, &random);
        for (int x = 0; x < 128; ++x)
            for (int y = 0; y < 128; ++y) map->_SetGround(x, y, x < 4 ? 1 : 0, nullptr);
        map->midPosition(0);
    }
    // The fractional tile at the centre of the view.
    void centreTile(float& x, float& y) const { map->iso->FromIso(640, 360, x, y); }
};

}  // namespace

TEST_F(CameraFixture, ExtentsAndTheMiddleTile)
{
    EXPECT_FLOAT_EQ(map->getWidth(0), 4096);
    EXPECT_FLOAT_EQ(map->getHeight(0), 2048);
    EXPECT_FLOAT_EQ(map->_width, 4096);
    EXPECT_FLOAT_EQ(map->_height, 2048);
    EXPECT_FLOAT_EQ(map->getWidth(7), 0);
    EXPECT_FLOAT_EQ(map->getHeight(-1), 0);
    float x = 0, y = 0;
    centreTile(x, y);
    EXPECT_NEAR(x, 64, 1e-3);
    EXPECT_NEAR(y, 64, 1e-3);
    // The camera position is the map centre's offset from the view centre.
    EXPECT_NEAR(map->GetX(), 0, 1e-3);
    EXPECT_NEAR(map->GetY(), 0, 1e-3);
    map->SetMapScale(2, 2, 0);
    EXPECT_FLOAT_EQ(map->getWidth(1), 8192);
    EXPECT_FLOAT_EQ(map->getHeight(1), 4096);
    EXPECT_FLOAT_EQ(map->getWidth(0), 4096);
}

TEST_F(CameraFixture, MovesThatWouldLeaveTheMapAreRefusedWhole)
{
    // Moving the offset by dx shifts the view centre by -dx / 32 tiles along
    // both x and y, by dy by dy / 16 tiles along y and -dy / 16 along x:
    // 2048 pixels reach tile 0, and the centre may sit up to one tile
    // before it since the tile is truncated.
    struct Case {
        float dx, dy;
        bool taken;
    };
    const Case cases[] = {
        {1000, 0, true},  {2047, 0, true},   {2079, 0, true},   {2080, 0, false},
        {-2000, 0, true}, {-2100, 0, false}, {0, 1020, true},   {0, 1030, false},
        {0, -1020, true}, {0, -1030, false}, {1000, 500, true}, {1500, 500, false},
    };
    for (const Case& c : cases) {
        map->midPosition(0);
        const float mx = map->iso->moveX, my = map->iso->moveY;
        map->Move(c.dx, c.dy);
        if (c.taken) {
            EXPECT_FLOAT_EQ(map->iso->moveX, mx + c.dx) << c.dx << "," << c.dy;
            EXPECT_FLOAT_EQ(map->iso->moveY, my + c.dy) << c.dx << "," << c.dy;
        } else {
            EXPECT_FLOAT_EQ(map->iso->moveX, mx) << c.dx << "," << c.dy;
            EXPECT_FLOAT_EQ(map->iso->moveY, my) << c.dx << "," << c.dy;
        }
    }
    // SetPosition with the check refuses as well; without it anything goes.
    map->midPosition(0);
    const float mx = map->iso->moveX;
    map->SetPosition(5000, 0, 1, 0);
    EXPECT_FLOAT_EQ(map->iso->moveX, mx);
    map->SetPosition(5000, 0, 0, 0);
    EXPECT_NEAR(map->GetX(), 5000, 1e-3);
}

TEST_F(CameraFixture, TheCameraGlidesForTwoHundredMilliseconds)
{
    const float x0 = map->iso->moveX, y0 = map->iso->moveY;
    map->SetPosition(map->GetX() + 100, map->GetY() - 40, 1, 1);
    EXPECT_EQ(map->movementStartMS, platform::Millisecs());
    EXPECT_FLOAT_EQ(map->iso->moveX, x0);  // nothing moves before the frame
    clock.Advance(50);
    map->_updateMovement();
    EXPECT_NEAR(map->iso->moveX, x0 + 100 * TLayer::smooth(0.25f), 1e-3);
    clock.Advance(50);
    map->_updateMovement();
    EXPECT_NEAR(map->iso->moveX, x0 + 50, 1e-3);  // eased: halfway at half time
    EXPECT_NEAR(map->iso->moveY, y0 - 20, 1e-3);
    EXPECT_NE(map->movementStartMS, -1);
    clock.Advance(100);
    map->_updateMovement();
    EXPECT_FLOAT_EQ(map->iso->moveX, x0 + 100);
    EXPECT_FLOAT_EQ(map->iso->moveY, y0 - 40);
    EXPECT_EQ(map->movementStartMS, -1);
    // Idle: further frames change nothing, also a direct move stays.
    map->Move(10, 0);
    clock.Advance(100);
    map->_updateMovement();
    EXPECT_FLOAT_EQ(map->iso->moveX, x0 + 110);

    EXPECT_FLOAT_EQ(TLayer::smooth(0), 0);
    EXPECT_NEAR(TLayer::smooth(1), 1, 1e-6);
    EXPECT_NEAR(TLayer::smooth(0.5f), 0.5f, 1e-6);
}

TEST_F(CameraFixture, ZoomGlidesToItsTargetWithinTheLimits)
{
    const float root2 = Config().zoomFactor;
    map->zoomIn(1);
    ASSERT_TRUE(map->scaleTicker);
    EXPECT_FLOAT_EQ(map->tsx, root2);
    EXPECT_FLOAT_EQ(map->asx, 1);
    clock.Advance(250);  // half of a one-step glide of 500 ms
    map->_updateScale();
    const float e = TLayer::smooth(0.5f) * TLayer::smooth(0.5f);
    EXPECT_NEAR(map->iso->ScaleX, 1 + e * (root2 - 1), 1e-4);
    EXPECT_NEAR(map->iso->ScaleY, 1 + e * (root2 - 1), 1e-4);
    clock.Advance(250);
    map->_updateScale();
    EXPECT_FLOAT_EQ(map->iso->ScaleX, root2);
    EXPECT_FALSE(map->scaleTicker);

    // Two steps in quick succession: the second starts from the first's target.
    map->zoomIn(1);
    clock.Advance(10);
    map->_updateScale();
    map->zoomIn(1);
    EXPECT_NEAR(map->tsx, 2 * root2, 1e-4);
    clock.Advance(1000);
    map->_updateScale();
    EXPECT_NEAR(map->iso->ScaleX, 2 * root2, 1e-4);

    // At the upper limit the target stays 4 and the glide lasts 500 x sqrt(2) ms.
    map->SetMapScale(4, 4, 1);
    map->zoomIn(1);
    EXPECT_FLOAT_EQ(map->tsx, 4);
    clock.Advance(700);
    map->_updateScale();
    EXPECT_TRUE(map->scaleTicker);
    clock.Advance(8);
    map->_updateScale();
    EXPECT_FALSE(map->scaleTicker);
    EXPECT_FLOAT_EQ(map->iso->ScaleX, 4);

    // Down to the lower limit and no further.
    for (int k = 0; k < 8; ++k) {
        map->zoomOut(1);
        clock.Advance(1000);
        map->_updateScale();
    }
    EXPECT_FLOAT_EQ(map->iso->ScaleX, 0.5f);
    map->SetMapScale(0.1f, 9, 0);
    EXPECT_FLOAT_EQ(map->iso->ScaleX, 0.5f);
    EXPECT_FLOAT_EQ(map->iso->ScaleY, 4);
}

TEST_F(CameraFixture, SetMapScaleKeepsTheCentrePoint)
{
    map->Move(-300, 120);
    float x0 = 0, y0 = 0;
    centreTile(x0, y0);
    for (float s : {2.0f, 0.5f, 4.0f, 1.0f}) {
        map->SetMapScale(s, s, 1);
        float x = 0, y = 0;
        centreTile(x, y);
        EXPECT_NEAR(x, x0, 1e-2) << s;
        EXPECT_NEAR(y, y0, 1e-2) << s;
    }
}

TEST_F(CameraFixture, InViewAtTheEdges)
{
    struct Case {
        float sx, sy, extra, scale;
        int in;
    };
    const Case cases[] = {
        {-32, 100, 0, 1, 1},  {-32.5f, 100, 0, 1, 0},  {100, -8, 0, 1, 1},  {100, -8.5f, 0, 1, 0},
        {1280, 100, 0, 1, 1}, {1280.5f, 100, 0, 1, 0}, {100, 728, 0, 1, 1}, {100, 728.5f, 0, 1, 0},
        {100, 760, 32, 1, 1}, {100, 760.5f, 32, 1, 0}, {-64, -16, 0, 2, 1}, {-64.5f, 0, 0, 2, 0},
        {100, 800, 32, 2, 1}, {100, 800.5f, 32, 2, 0},
    };
    for (const Case& c : cases) {
        map->SetMapScale(c.scale, c.scale, 0);
        EXPECT_EQ(map->_InView(c.sx, c.sy, c.extra), c.in)
            << c.sx << "," << c.sy << " x" << c.scale;
    }
}

TEST_F(CameraFixture, PickingAndFocusing)
{
    map->_PlantTree(10, 20, 3);
    float sx = 0, sy = 0;
    map->iso->ToIso(10.5f, 20.5f, sx, sy);
    auto thing = map->getThingAtPos(sx, sy);
    auto tree = std::dynamic_pointer_cast<TTree>(thing);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Frame, 3);
    // Water or bare ground: nothing; off the map: nothing.
    map->iso->ToIso(2.5f, 20.5f, sx, sy);
    EXPECT_FALSE(map->getThingAtPos(sx, sy));
    map->iso->ToIso(-3.5f, 20.5f, sx, sy);
    EXPECT_FALSE(map->getThingAtPos(sx, sy));

    float tx = -1, ty = -1;
    EXPECT_EQ(map->getPosOfThis(thing, tx, ty), 1);
    EXPECT_EQ(tx, 10);
    EXPECT_EQ(ty, 20);
    EXPECT_EQ(map->getPosOfThis(map, tx, ty), 0);
    EXPECT_EQ(map->getPosOfThis(nullptr, tx, ty), 0);

    map->focusOnThis(thing, 0);
    float cx = 0, cy = 0;
    centreTile(cx, cy);
    EXPECT_NEAR(cx, 10, 1e-3);
    EXPECT_NEAR(cy, 20, 1e-3);
    // With the glide flag the camera gets there in 200 ms.
    map->midPosition(0);
    map->focusOnThis(thing, 1);
    clock.Advance(200);
    map->_updateMovement();
    centreTile(cx, cy);
    EXPECT_NEAR(cx, 10, 1e-3);
    EXPECT_NEAR(cy, 20, 1e-3);
}

TEST_F(CameraFixture, DisplaySwitchesAreSetForTheNextPass)
{
    map->hideBuildings(1, 0, 1, 0, 0, 1, 0);
    EXPECT_EQ(map->BuildingLayer->hideStructureTyp,
              (std::vector<StructureKind>{StructureKind::Award, StructureKind::Industrial,
                                          StructureKind::Residential}));
    EXPECT_EQ(map->BuildingLayer->hidetrees, 0);
    map->hideBuildings(0, 1, 0, 1, 1, 0, 1);
    EXPECT_EQ(map->BuildingLayer->hideStructureTyp.size(), 6u);
    EXPECT_EQ(map->BuildingLayer->hidetrees, 1);
    map->HideSmoke();
    map->HideCars();
    EXPECT_EQ(map->BuildingLayer->_bm_hidesmoke, 1);
    EXPECT_EQ(map->BuildingLayer->hidecars, 1);
    float sx = 0, sy = 0;
    map->iso->ToIso(30, 40, sx, sy);
    map->HideThings(static_cast<int>(sx), static_cast<int>(sy));
    EXPECT_EQ(map->BuildingLayer->transparency, 1);
    EXPECT_NEAR(map->BuildingLayer->tx, 30, 0.1);
    EXPECT_NEAR(map->BuildingLayer->ty, 40, 0.1);
    map->BuildingLayer->EndDraw();
    EXPECT_TRUE(map->BuildingLayer->hideStructureTyp.empty());
    EXPECT_EQ(map->BuildingLayer->hidetrees, 0);
    EXPECT_EQ(map->BuildingLayer->hidecars, 0);
    EXPECT_EQ(map->BuildingLayer->_bm_hidesmoke, 0);
    EXPECT_EQ(map->BuildingLayer->transparency, 0);
}
