/*
 * Tests the touch pointer tool on the shared panel fixture, each test with a fresh tool of radius
 * 20. Placing the pointer by its hotspot moves its OK, move and cancel buttons with it. Only a
 * shown pointer reports a position. OK clicks build up a count that reading clears. Cancel hides
 * the pointer, and the count wraps past 255.
 */
#include <gtest/gtest.h>

#include "game/tools/TTouchMouseTool.h"
#include "tests/game/tools/ToolFixture.h"

using tools_test::PanelTest;

namespace {

class TouchPointerTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        tool_ = TTouchMouseTool::Create(gui_, 20);
        ASSERT_TRUE(tool_);
    }
    TTouchMouseToolPtr tool_;
};

}  // namespace

TEST_F(TouchPointerTest, TheHotspotLiesTwoRadiiAboveOkAndIsWhatIsPlaced)
{
    tool_->SetPosition(100, 100);
    EXPECT_EQ(X(tool_->cmdOk), 100);
    // With radius 20 the OK button sits 40 below the hotspot, two radii, and the move and cancel
    // buttons sit 42 to either side of it.
    EXPECT_EQ(Y(tool_->cmdOk), 140);
    EXPECT_EQ(X(tool_->cmdMove), 58);
    EXPECT_EQ(Y(tool_->cmdMove), 140);
    EXPECT_EQ(X(tool_->cmdCancel), 142);
    float x = 0, y = 0;
    tool_->GetPosition(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);

    // One coordinate at a time keeps the other.
    tool_->SetX(300);
    EXPECT_EQ(tool_->GetX(), 300);
    EXPECT_EQ(tool_->GetY(), 100);
    tool_->SetY(50);
    EXPECT_EQ(tool_->GetX(), 300);
    EXPECT_EQ(tool_->GetY(), 50);
    // The buttons follow a single-coordinate change: the new Y of 50 plus the two radii gives 90.
    EXPECT_EQ(Y(tool_->cmdMove), 90);

    // Through the tool base, as the layout is stored and restored.
    TGUIElement& base = *tool_;
    // Called through a base reference, the position is still the hotspot and not a button's place.
    base.SetPosition(200, 220);
    EXPECT_EQ(base.GetX(), 200);
    EXPECT_EQ(base.GetY(), 220);
}

TEST_F(TouchPointerTest, OnlyAShownPointerGivesAPosition)
{
    tool_->SetPosition(120, 80);
    tool_->hideTool();
    EXPECT_TRUE(tool_->getArrPosition().empty());
    tool_->showTool();
    EXPECT_EQ(tool_->getArrPosition(), (std::vector<float>{120, 80}));
}

TEST_F(TouchPointerTest, OkPressesAreCountedUntilReadAndCancelHidesThePointer)
{
    tool_->SetPosition(200, 200);
    Frame();
    for (int i = 0; i < 3; ++i) ClickOn(tool_->cmdOk);
    // Three clicks on OK give 3 at the first read, and the read sets the count back to 0.
    EXPECT_EQ(tool_->hitEvent(), 3);
    EXPECT_EQ(tool_->hitEvent(), 0) << "reading forgets the clicks";

    ClickOn(tool_->cmdCancel);
    EXPECT_EQ(tool_->isVisible(), 0);
    EXPECT_EQ(tool_->hitEvent(), 0);
}

TEST_F(TouchPointerTest, TheClickCountWrapsAt256)
{
    for (int i = 0; i < 255; ++i) tool_->initClickEvent();
    EXPECT_EQ(tool_->clickEvent, 255);
    // The 256th increment, through the static hook given the tool, wraps 255 back to 0.
    TTouchMouseTool::_initClickEvent(tool_.get());
    EXPECT_EQ(tool_->hitEvent(), 0);
    // Given the hub rather than a pointer tool, the hook changes no count.
    TTouchMouseTool::_initClickEvent(gui_.get());  // not a pointer: nothing
    EXPECT_EQ(tool_->hitEvent(), 0);
}
