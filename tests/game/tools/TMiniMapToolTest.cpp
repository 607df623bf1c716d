#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "city/map/TLayer.h"
#include "city/map/TMiniMap.h"
#include "game/tools/TMiniMapTool.h"
#include "platform/Graphics.h"
#include "tests/game/tools/ToolFixture.h"

using tools_test::MousePress;
using tools_test::PanelTest;

namespace {

int gZoomIns = 0;
int ZoomIn(platform::Object*)
{
    return ++gZoomIns;
}
int ZoomOut(platform::Object*)
{
    return 0;
}

// A 128 x 128 map: its minimap is 256 x 128, so a base width of 155 gives a
// picture 77.5 high. Made at the origin, the frame's buttons lie at the
// middles of its edges pushed 1.5 r out: move (8, 73), scale (146, 4),
// zoom in (8, 4), zoom out (146, 73) (whole pixels).
class MiniMapTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        gZoomIns = 0;
        tool_ = TMiniMapTool::Create(&Map(128), gui_, 155, 20, &ZoomIn, &ZoomOut, gui_);
        ASSERT_TRUE(tool_);
    }
    void ExpectAt(const TGUIGadgetPtr& g, float x, float y, const char* name)
    {
        EXPECT_NEAR(X(g), x, 1e-3) << name;
        EXPECT_NEAR(Y(g), y, 1e-3) << name;
    }
    // One interface frame with the tool's own update, as the game runs them.
    void ToolFrame(const std::vector<TTouchPointPtr>& points = {})
    {
        tool_->Update();
        Frame(points);
    }

    std::shared_ptr<TMiniMapTool> tool_;
};

}  // namespace

TEST_F(MiniMapTest, MadeAtTheOriginWithTheBaseSize)
{
    EXPECT_EQ(tool_->width, 155);
    EXPECT_EQ(tool_->Height, 77.5);
    EXPECT_EQ(tool_->minWidth, 155);
    EXPECT_EQ(tool_->maxWidth, 310);
    EXPECT_EQ(tool_->sx, 1);
    ExpectAt(tool_->cmdMove, 8, 73, "move");
    ExpectAt(tool_->cmdScale, 146, 4, "scale");
    ExpectAt(tool_->cmdIn, 8, 4, "zoom in");
    ExpectAt(tool_->cmdOut, 146, 73, "zoom out");
    ExpectAt(tool_->ttgg, 0, 0, "frame");
    EXPECT_NEAR(tool_->scaledif, std::sqrt(138.0 * 138 + 69.0 * 69), 1e-3);
    EXPECT_NEAR(tool_->difa, 360 - std::atan2(69.0, 138.0) * 180 / 3.14159265358979, 1e-3);
    EXPECT_EQ(tool_->_mainGadget, tool_->cmdMove);
    // The frame's buttons hang under it, the frame under the move button.
    EXPECT_EQ(tool_->ttgg->gadget->getParent(), tool_->cmdMove->gadget);
    EXPECT_EQ(tool_->cmdScale->gadget->getParent(), tool_->ttgg->gadget);
}

TEST_F(MiniMapTest, WidthsAreClampedAndThePictureGrowsFaster)
{
    const struct {
        float asked, scale, width, height;
    } cases[] = {
        {310, 2.75f, 426.25f, 213.125f},
        {1000, 2.75f, 426.25f, 213.125f},
        {232.5f, 1.875f, 290.625f, 145.3125f},
        {155, 1, 155, 77.5f},
        {100, 1, 155, 77.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked));
        tool_->setWidth(c.asked);
        EXPECT_FLOAT_EQ(tool_->sx, c.scale);
        EXPECT_FLOAT_EQ(tool_->sy, c.scale);
        EXPECT_FLOAT_EQ(tool_->getWidth(), c.width);
        EXPECT_FLOAT_EQ(tool_->getHeight(), c.height);
    }
    tool_->setHeight(155);
    EXPECT_FLOAT_EQ(tool_->getWidth(), 426.25f);
}

TEST_F(MiniMapTest, ButtonsAndFrameAtTheSmallestAndLargestSize)
{
    tool_->SetPosition(100, 400);
    tool_->setWidth(155);
    ExpectAt(tool_->cmdMove, 100, 400, "move");
    ExpectAt(tool_->cmdScale, 238, 331, "scale");
    ExpectAt(tool_->cmdIn, 100, 331, "zoom in");
    ExpectAt(tool_->cmdOut, 238, 400, "zoom out");
    ExpectAt(tool_->ttgg, 92, 327, "frame");

    // r = 2: the scale button twice as far along the same direction; the
    // frame (s = 2.75, A = 0.25 x 1.75 x 155, B = 0.25 x 1.75 x 77.5 on a
    // square map) moves up by 77.5 x 1.75 - B and left by A.
    tool_->setWidth(310);
    ExpectAt(tool_->cmdMove, 100, 400, "move");
    ExpectAt(tool_->cmdScale, 376, 262, "scale");
    ExpectAt(tool_->cmdIn, 100, 262, "zoom in");
    ExpectAt(tool_->cmdOut, 376, 400, "zoom out");
    ExpectAt(tool_->ttgg, 100 - 8 - 67.8125f, 400 - 73 - 135.625f + 33.90625f, "frame");
    float fx = 0, fy = 0;
    tool_->ttgg->gadget->getState0Content()->formation->GetScale(fx, fy);
    EXPECT_FLOAT_EQ(fx, 2.75f);
    double tx = 0, ty = 0;
    tool_->ttgg->gadget->getState0TouchObject()->GetScale(tx, ty);
    EXPECT_FLOAT_EQ(static_cast<float>(ty), 2.75f);

    for (int frame = 0; frame < 5; ++frame) ToolFrame();
    EXPECT_FLOAT_EQ(tool_->sx, 2.75f) << "the size holds over frames";
    ExpectAt(tool_->cmdScale, 376, 262, "scale");
}

TEST_F(MiniMapTest, DraggingTheScaleButtonResizesWithinBoundsAndSnapsBack)
{
    tool_->SetPosition(100, 400);
    ToolFrame();
    // Three times as far out, beyond the bound: held at r = 2.
    tool_->cmdScale->gadget->SetPosition(100 + 3 * 138.0f, 400 - 3 * 69.0f + 30, 1);
    ToolFrame();
    EXPECT_FLOAT_EQ(tool_->sx, 2.75f);
    ExpectAt(tool_->cmdScale, 376, 262, "scale snapped onto its direction");
    // Onto the move button: the smallest size.
    tool_->cmdScale->gadget->SetPosition(100, 400, 1);
    ToolFrame();
    EXPECT_FLOAT_EQ(tool_->sx, 1);
    ExpectAt(tool_->cmdScale, 238, 331, "scale");

    // A real drag with the mouse: the button follows and the picture grows.
    TTouchPointPtr p = MousePress(238, 331);
    ToolFrame({p});
    for (int step = 1; step <= 10; ++step) {
        p->lastx = p->x;
        p->lasty = p->y;
        p->x = p->_x = 238 + 6.9f * step;
        p->y = p->_y = 331 - 3.45f * step;
        ToolFrame({p});
    }
    // The tool follows the button of the frame before.
    EXPECT_NEAR(tool_->sx, 1.7875f, 0.01f) << "r = 1.45, one step behind";
    p->lastx = p->x;
    p->lasty = p->y;
    p->Active = 0;
    ToolFrame({p});
    ToolFrame();
    EXPECT_NEAR(tool_->sx, 1.875f, 0.01f) << "half again as far: r = 1.5";
    const float r = (tool_->sx + 0.75f) / 1.75f;
    EXPECT_NEAR(X(tool_->cmdScale), 100 + 138 * r, 0.01f) << "on the diagonal";
    EXPECT_NEAR(Y(tool_->cmdScale), 400 - 69 * r, 0.01f);
}

TEST_F(MiniMapTest, PressingTheDiamondPutsTheCameraThereAndOffTheMapDoesNot)
{
    tool_->SetPosition(100, 400);
    ToolFrame();
    TLayer& map = *map_;
    map.midPosition(0);
    const float midX = map.GetX(), midY = map.GetY();
    map.SetPosition(midX + 600, midY - 300, 1, 0);
    ASSERT_NE(map.GetX(), midX);

    platform::StartRecording(640, 480);
    // The frame's corner is at (92, 327); the diamond's middle 77.5 right and
    // 38.9 down from there.
    TTouchPointPtr p = MousePress(92 + 77.5f, 327 + 39);
    Frame({p});
    gui_->drawAll({}, {}, "");
    // One minimap pixel of the picture is about a tile: 26 pixels of camera.
    EXPECT_NEAR(map.GetX(), midX, 30);
    EXPECT_NEAR(map.GetY(), midY, 30);

    // Still held and moved: the camera follows every frame.
    p->x = p->_x = 92 + 77.5f + 20;
    Frame({p});
    gui_->drawAll({}, {}, "");
    EXPECT_LT(map.GetX(), midX - 400) << "20 pixels right on the picture: about 500 of camera";
    p->Active = 0;
    Frame({p});
    Frame();

    // On the frame's border left of the diamond: off the map, refused.
    const float x = map.GetX(), y = map.GetY();
    TTouchPointPtr off = MousePress(92 - 4, 327 + 39);
    Frame({off});
    ASSERT_GT(tool_->ttgg->gadget->getCurrentTouchObject()->CountTouchPoints(), 0);
    gui_->drawAll({}, {}, "");
    EXPECT_EQ(map.GetX(), x);
    EXPECT_EQ(map.GetY(), y);
}

TEST_F(MiniMapTest, HidingCoversTheButtonsOnTheFrame)
{
    tool_->hideTool();
    for (const TGUIGadgetPtr& g :
         {tool_->cmdMove, tool_->ttgg, tool_->cmdScale, tool_->cmdIn, tool_->cmdOut}) {
        EXPECT_EQ(g->gadget->isShowed(), 0);
        EXPECT_EQ(g->gadget->getCurrentTouchObject()->IsActive(), 0);
    }
    tool_->showTool();
    for (const TGUIGadgetPtr& g : {tool_->cmdScale, tool_->cmdIn, tool_->cmdOut})
        EXPECT_EQ(g->gadget->getCurrentTouchObject()->IsActive(), 1);

    // The zoom buttons carry the game's callbacks.
    tool_->SetPosition(100, 400);
    Frame();
    ClickOn(tool_->cmdIn);
    EXPECT_EQ(gZoomIns, 1);
}

TEST_F(PanelTest, NoMinimapToolWithoutAMinimapOrAnOutline)
{
    TLayer& map = Map(16);
    const size_t wrappers = TGUIGadget::classState.gadgetList.size();
    map.mm->Destroy();
    EXPECT_FALSE(TMiniMapTool::Create(&map, gui_, 155, 20, nullptr, nullptr, nullptr));
    map.mm = nullptr;
    EXPECT_FALSE(TMiniMapTool::Create(&map, gui_, 155, 20, nullptr, nullptr, nullptr));
    EXPECT_EQ(TGUIGadget::classState.gadgetList.size(), wrappers) << "nothing left behind";
}
