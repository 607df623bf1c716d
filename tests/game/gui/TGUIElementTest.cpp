/*
 * Checks TGUIElement, a tool built around a main gadget whose children are buttons. Hiding throws
 * off one escaping copy and hides the tree. Showing brings the main gadget to the front of both
 * the draw order and the touch list, and adds a wobble animator that settles back to the set
 * position. PanelTool counts calls of its SHOW and HIDE overrides so the tests can see that every
 * path goes through them. Also covered: static callbacks that ignore non-tools, Destroy removing
 * the whole tree, and sortChildrenAsCircle placing children on an arc.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TEscapingGadget.h"
#include "game/gui/TGUIElement.h"
#include "tests/game/gui/GuiFixture.h"

using namespace platform;
using gui_test::GuiTest;

namespace {

// A tool of a main button at (200, 150) with two child buttons; it counts the
// calls of its own SHOW and HIDE.
class PanelTool : public TGUIElement {
public:
    int shows = 0;
    int hides = 0;
    TGUIGadgetPtr left, right;

    // The main button has radius 20 at (200, 150), and the two children of radius 10 sit 30 pixels
    // to its left and right.
    static std::shared_ptr<PanelTool> Create(TGUI& gui)
    {
        auto tool = std::make_shared<PanelTool>();
        tool->_mainGadget = gui.AddRoundButton(200, 150, 20, nullptr, 0, 0, 0, nullptr);
        tool->left = gui.AddRoundButton(-30, 0, 10, tool->_mainGadget, 0, 0, 0, nullptr);
        tool->right = gui.AddRoundButton(30, 0, 10, tool->_mainGadget, 0, 0, 0, nullptr);
        return tool;
    }
    // Counts the call, then forwards to the base, so the tool's real behaviour is unchanged.
    int SHOW() override
    {
        ++shows;
        return TGUIElement::SHOW();
    }
    int HIDE() override
    {
        ++hides;
        return TGUIElement::HIDE();
    }
};

class ToolTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        tool_ = PanelTool::Create(*gui_);
    }
    // The number of escaping copies currently flying.
    size_t Flying() const { return TGUIGadget::classState.escapingGadgets.size(); }
    std::shared_ptr<PanelTool> tool_;
};

}  // namespace

TEST_F(ToolTest, HidingThrowsOneCopyOffAndHidingAgainDoesNothing)
{
    ASSERT_EQ(tool_->isVisible(), 1);
    // The first hide throws one copy. The second still passes through HIDE but adds no copy.
    tool_->hideTool();
    EXPECT_EQ(tool_->isVisible(), 0);
    EXPECT_EQ(tool_->left->gadget->isShowed(), 0);
    EXPECT_EQ(Flying(), 1u);
    tool_->hideTool();
    EXPECT_EQ(Flying(), 1u);
    EXPECT_EQ(tool_->hides, 2) << "through the tool's own HIDE";
}

TEST_F(ToolTest, HidingAtOnceGoesThroughTheToolsHideWithoutACopy)
{
    // hideAtOnce hides without a copy, and it does not stop a later hideTool from throwing one.
    tool_->hideAtOnce();
    EXPECT_EQ(tool_->isVisible(), 0);
    EXPECT_EQ(tool_->right->gadget->isShowed(), 0);
    EXPECT_EQ(tool_->hides, 1);
    EXPECT_EQ(Flying(), 0u);
    // Later hidings throw their copy again.
    tool_->showTool();
    tool_->hideTool();
    EXPECT_EQ(Flying(), 1u);
}

TEST_F(ToolTest, ShowingAgainBringsToTheFrontAndRestartsTheWobble)
{
    // The extra button makes the move to the front observable.
    auto other = gui_->AddRoundButton(400, 150, 20, nullptr, 0, 0, 0, nullptr);
    tool_->showTool();
    // Each show adds a wobble animator, so two shows leave two.
    tool_->showTool();
    EXPECT_EQ(tool_->shows, 2);
    EXPECT_EQ(tool_->_mainGadget->gadgetAnimatorList.size(), 2u);
    const auto& order = gui_->root->root->children->children;
    // The tool's main gadget ends up last in both the tree's children and the touch object list.
    EXPECT_EQ(order.back(), tool_->_mainGadget->gadget);
    EXPECT_EQ(TTouchObject::State().touchObjects.back(),
              tool_->_mainGadget->gadget->getState0TouchObject());
}

TEST_F(ToolTest, TheWobbleReturnsTheToolAndItsChildrenToRest)
{
    // SetPosition cuts 200.4 to 200, which is where the wobble must come to rest.
    tool_->SetPosition(200.4f, 151);
    tool_->showTool();
    Frame();
    EXPECT_NE(tool_->GetX(), 200) << "the wobble starts 4 pixels off";
    // 600 ms in 16 ms frames outlasts the wobble, so its animator is removed.
    for (int t = 0; t < 600; t += 16) {
        clock_.Advance(16);
        Frame();
    }
    EXPECT_TRUE(tool_->_mainGadget->gadgetAnimatorList.empty());
    EXPECT_EQ(tool_->GetX(), 200);
    EXPECT_EQ(tool_->GetY(), 151);
    // The children follow the rest position: the left one is 200 - 30 = 170 on the screen, and the
    // right one shares the y of 151.
    EXPECT_EQ(tool_->left->gadget->GetX(1), 170);
    EXPECT_EQ(tool_->right->gadget->GetY(1), 151);
}

TEST_F(ToolTest, APressAnimationReturnsTheFaceToItsHandle)
{
    TGUIGadgetPtr b = gui_->AddRoundButton(300, 300, 21, nullptr, 0, 0, 0, nullptr);
    // The button's game function shows the tool, and space (32) is its hotkey.
    b->setGameFunc(&TGUIElement::_showTool, tool_);
    b->setKeyAction(32, 0);
    const float hx = b->gadget->getState0Content()->handle_x;
    // A single key hit presses the button, which starts a press animation that moves the face
    // handles. After 600 ms both state faces are back at their original handle.
    Frame({}, KeyHit(32));
    for (int t = 0; t < 600; t += 7) {
        clock_.Advance(7);
        Frame();
    }
    EXPECT_EQ(b->gadget->getState0Content()->handle_x, hx);
    EXPECT_EQ(b->gadget->getState1Content()->handle_x, hx);
    EXPECT_EQ(tool_->shows, 1);
}

TEST_F(ToolTest, PlacedInWholePixelsOnlyThroughSetPosition)
{
    // 10.7 becomes 10 and 20.2 becomes 20, so the right child lands at 10 + 30 = 40.
    tool_->SetPosition(10.7f, 20.2f);
    EXPECT_EQ(tool_->GetX(), 10);
    EXPECT_EQ(tool_->GetY(), 20);
    EXPECT_EQ(tool_->right->gadget->GetX(1), 40);
    // SetX and SetY store exact values, unlike SetPosition.
    tool_->SetX(10.7f);
    tool_->SetY(-3.5f);
    float x = 0, y = 0;
    tool_->GetPosition(x, y);
    EXPECT_FLOAT_EQ(x, 10.7f);
    EXPECT_FLOAT_EQ(y, -3.5f);
}

TEST_F(ToolTest, VisibilityTogglesAndSurvivesAHideAll)
{
    tool_->changeState();
    EXPECT_EQ(tool_->isVisible(), 0);
    tool_->changeState();
    EXPECT_EQ(tool_->isVisible(), 1);

    // ShowAll brings back only a tool that HideALL hid, not one that was already hidden.
    tool_->HideALL();
    EXPECT_EQ(tool_->isVisible(), 0);
    tool_->ShowAll();
    EXPECT_EQ(tool_->isVisible(), 1);

    tool_->hideTool();
    tool_->HideALL();
    tool_->ShowAll();
    EXPECT_EQ(tool_->isVisible(), 0) << "hidden before the hide-all";
    EXPECT_EQ(tool_->shows, 2);
    EXPECT_EQ(tool_->hides, 5) << "every way goes through the tool's own HIDE";

    auto fresh = PanelTool::Create(*gui_);
    fresh->ShowAll();
    EXPECT_EQ(fresh->isVisible(), 0) << "no hide-all seen";
}

TEST_F(ToolTest, ClassFunctionsWorkOnToolsOnly)
{
    // Each static callback returns 0 and does nothing for an object that is not a tool, or for
    // null.
    auto notATool = std::make_shared<Object>();
    using Fn = int (*)(Object*);
    for (Fn f : {Fn(&TGUIElement::_showTool), Fn(&TGUIElement::_hideTool),
                 Fn(&TGUIElement::_changeState), Fn(&TGUIElement::_isVisible)}) {
        EXPECT_EQ(f(notATool.get()), 0);
        EXPECT_EQ(f(nullptr), 0);
    }
    EXPECT_EQ(tool_->shows + tool_->hides, 0);
    EXPECT_EQ(TGUIElement::_isVisible(tool_.get()), 1);
    // _hideTool hides the tool but still returns 0.
    EXPECT_EQ(TGUIElement::_hideTool(tool_.get()), 0);
    EXPECT_EQ(TGUIElement::_isVisible(tool_.get()), 0);
    TGUIElement::_changeState(tool_.get());
    EXPECT_EQ(TGUIElement::_isVisible(tool_.get()), 1);
    TGUIElement::_showTool(tool_.get());
    EXPECT_EQ(tool_->shows, 2);

    auto other = gui_->AddRoundButton(400, 150, 20, nullptr, 0, 0, 0, nullptr);
    // A hotkey on a child checks that Destroy unlists the children as well as the main gadget.
    tool_->left->setKeyAction(32, 1);
    tool_->Destroy();
    EXPECT_FALSE(tool_->_mainGadget->isListed());
    // Its buttons go too: a hotkey of one no longer fires.
    EXPECT_FALSE(tool_->left->isListed());
    EXPECT_FALSE(tool_->right->isListed());
    EXPECT_TRUE(other->isListed()) << "other gadgets stay";
    // Only the unrelated button remains under the root.
    EXPECT_EQ(gui_->root->root->children->CountChildren(), 1);
}

TEST_F(ToolTest, ChildrenOnAnArcTouchTheirNeighboursCentredOnTheAngle)
{
    auto hub = gui_->AddRoundButton(300, 300, 20, nullptr, 0, 0, 0, nullptr);
    auto only = gui_->AddRoundButton(0, 0, 10, hub, 0, 0, 0, nullptr);
    // The hub radius 20 plus the child radius 10 gives a distance of 30. An angle of 90 points
    // down, since y grows downwards, and align 0.5 centres the children on that angle.
    TGUIElement::sortChildrenAsCircle(hub, 20, 10, 90, 0.5f, 0);
    EXPECT_NEAR(only->gadget->GetX(0), 0, 1e-4);
    EXPECT_NEAR(only->gadget->GetY(0), 30, 1e-4) << "straight below";

    auto second = gui_->AddRoundButton(0, 0, 10, hub, 0, 0, 0, nullptr);
    auto third = gui_->AddRoundButton(0, 0, 10, hub, 0, 0, 0, nullptr);
    TGUIElement::sortChildrenAsCircle(hub, 20, 10, 90, 0.5f, 0);
    // Neighbours 2 x 10 / (2 pi x 30) x 360 degrees apart, the middle one below.
    const double step = 20.0 / (2 * M_PI * 30) * 360;
    // 20 / (60π) · 360 ≈ 38.197 degrees between neighbour centres.
    EXPECT_NEAR(step, 38.197, 1e-3);
    const TGUIGadgetPtr kids[3] = {only, second, third};
    for (int k = 0; k < 3; ++k) {
        const double a = (90 + (k - 1) * step) * M_PI / 180;
        EXPECT_NEAR(kids[k]->gadget->GetX(0), 30 * std::cos(a), 1e-3) << k;
        EXPECT_NEAR(kids[k]->gadget->GetY(0), 30 * std::sin(a), 1e-3) << k;
    }

    // align 0 starts the arc at the angle; whole pixels cut toward zero.
    TGUIElement::sortChildrenAsCircle(hub, 20, 10, 0, 0, 1);
    const double first = step / 2 * M_PI / 180;
    EXPECT_EQ(only->gadget->GetX(0), std::trunc(30 * std::cos(first)));
    EXPECT_EQ(only->gadget->GetY(0), std::trunc(30 * std::sin(first)));
    // The third child lies at 2.5 steps, which is five half-steps.
    EXPECT_EQ(third->gadget->GetY(0), std::trunc(30 * std::sin(first * 5)));
}
