#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TGUIGadget.h"
#include "game/tools/TMultiFunctionalTool.h"
#include "tests/game/tools/ToolFixture.h"
#include "touchkit/TTouchPoint.h"

using tools_test::PanelTest;

namespace {

// What the commands call: a count per command and a state for the toggles.
class Target : public platform::Object {
public:
    int calls = 0;
    int state = 0;
    static int Act(platform::Object* object)
    {
        if (auto* t = dynamic_cast<Target*>(object)) ++t->calls;
        return 0;
    }
    static int State(platform::Object* object)
    {
        auto* t = dynamic_cast<Target*>(object);
        return t ? t->state : 0;
    }
};

// The menu as the game makes it, with three commands under "Bauen", two
// under "Anzeige" (the second a toggle) and one under "Optionen" that does
// nothing.
class MenuTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        menu_ = TMultiFunctionalTool::Create(0, 0, gui_, 70, 20);
        ASSERT_TRUE(menu_);
        for (auto& target : build_) {
            target = std::make_shared<Target>();
            menu_->addBuildChild(gui_->buttonRoadRailImg, "Bau", &Target::Act, target, nullptr,
                                 nullptr);
        }
        view_ = std::make_shared<Target>();
        menu_->addViewChild(gui_->zoomInImg, "Zoom", &Target::Act, view_, nullptr, nullptr);
        toggle_ = menu_->addViewChild(gui_->buttonInfoModeImg, "Info", &Target::Act, view_,
                                      &Target::State, view_);
        menu_->addOptionsChild(gui_->buttonSaveImg, "Speichern", nullptr, nullptr, nullptr,
                               nullptr);
        menu_->SHOW();
        MenuFrame();
        clock_.Advance(600);  // the wobble of the showing runs out
        MenuFrame();
    }

    // One interface frame: the menu's update, then the touch objects and gadgets.
    void MenuFrame(const std::vector<TTouchPointPtr>& points = {})
    {
        clock_.Advance(16);
        menu_->Update();
        Frame(points);
    }
    void Tap(float x, float y)
    {
        TTouchPointPtr p = tools_test::MousePress(x, y);
        MenuFrame({p});
        MenuFrame({p});
        p->Active = 0;
        MenuFrame({p});
        MenuFrame();
    }
    static int Open(const TGUIGadgetPtr& category) { return category->gadget->State; }
    static int CommandsShown(const TGUIGadgetPtr& category)
    {
        int shown = 0;
        for (const auto& c : category->gadget->children->children) shown += c->isShowed();
        return shown;
    }

    std::shared_ptr<TMultiFunctionalTool> menu_;
    std::shared_ptr<Target> build_[3];
    std::shared_ptr<Target> view_;
    TGUIGadgetPtr toggle_;
};

TEST_F(MenuTest, CategoriesSitAtTheLeftEdgeAndCommandsOpenInARowToTheRight)
{
    EXPECT_EQ(X(menu_->cmdBuild), 20);
    EXPECT_EQ(Y(menu_->cmdBuild), 20);
    EXPECT_EQ(Y(menu_->cmdView), 60);
    EXPECT_EQ(Y(menu_->cmdOptions), 100);
    for (const TGUIGadgetPtr& c : {menu_->cmdBuild, menu_->cmdView, menu_->cmdOptions})
        EXPECT_EQ(CommandsShown(c), 0);
    // Commands k = 1, 2, ... lie 40 k to the right of their category.
    for (int k = 4; k <= 5; ++k)
        menu_->addBuildChild(gui_->buttonAwardImg, "", nullptr, nullptr, nullptr, nullptr);
    const auto& row = menu_->cmdBuild->gadget->children->children;
    ASSERT_EQ(row.size(), 5u);
    for (size_t k = 0; k < row.size(); ++k) {
        EXPECT_FLOAT_EQ(row[k]->GetX(1), 20 + 40.0f * static_cast<float>(k + 1)) << k;
        EXPECT_FLOAT_EQ(row[k]->GetY(1), 20) << k;
    }
    EXPECT_FLOAT_EQ(row[4]->GetX(1) - X(menu_->cmdBuild), 200);
    // Placing the menu leaves it where it is; asking for its place says nothing.
    menu_->SetPosition(300, 200);
    EXPECT_EQ(X(menu_->cmdBuild), 20);
    float x = -7, y = -8;
    menu_->GetPosition(x, y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);
}

TEST_F(MenuTest, CategoriesAreRadioTogglesThatOpenAndCloseTheirCommands)
{
    Tap(20, 20);
    EXPECT_EQ(Open(menu_->cmdBuild), 1);
    EXPECT_EQ(CommandsShown(menu_->cmdBuild), 3);
    Tap(20, 60);
    EXPECT_EQ(Open(menu_->cmdView), 1);
    EXPECT_EQ(CommandsShown(menu_->cmdView), 2);
    EXPECT_EQ(Open(menu_->cmdBuild), 0);
    EXPECT_EQ(CommandsShown(menu_->cmdBuild), 0);
    Tap(20, 60);
    EXPECT_EQ(Open(menu_->cmdView), 0);
    EXPECT_EQ(CommandsShown(menu_->cmdView), 0);
    // A closed category's commands take no clicks.
    Tap(60, 20);
    EXPECT_EQ(build_[0]->calls, 0);
}

TEST_F(MenuTest, ACommandHeldForFramesRunsOnceOnReleaseAndClosesItsCategory)
{
    Tap(20, 20);
    TTouchPointPtr p = tools_test::MousePress(100, 20);  // the second command
    MenuFrame({p});
    MenuFrame({p});
    // The category closed in the frame after the press.
    EXPECT_EQ(Open(menu_->cmdBuild), 0);
    EXPECT_EQ(CommandsShown(menu_->cmdBuild), 0);
    for (int i = 0; i < 5; ++i) MenuFrame({p});
    EXPECT_EQ(build_[1]->calls, 0);
    p->Active = 0;
    MenuFrame({p});
    MenuFrame();
    MenuFrame();
    EXPECT_EQ(build_[1]->calls, 1);
    EXPECT_EQ(build_[0]->calls + build_[2]->calls, 0);

    // The options command without a function closes its category and calls nothing.
    Tap(20, 100);
    Tap(60, 100);
    EXPECT_EQ(Open(menu_->cmdOptions), 0);
}

TEST_F(MenuTest, AToggleShowsTheStateItsFunctionReports)
{
    ASSERT_EQ(menu_->stateButtons, std::vector<TGUIGadgetPtr>{toggle_});
    Tap(20, 60);
    TTouchPointPtr p = tools_test::MousePress(X(toggle_), Y(toggle_));
    MenuFrame({p});
    EXPECT_EQ(toggle_->gadget->State, 1);  // the press flipped it
    MenuFrame({p});
    EXPECT_EQ(toggle_->gadget->State, 0);  // the state function still says 0
    p->Active = 0;
    MenuFrame({p});
    MenuFrame();
    EXPECT_EQ(view_->calls, 1);
    view_->state = 1;
    MenuFrame();
    EXPECT_EQ(toggle_->gadget->State, 1);
}

TEST_F(MenuTest, AHiddenMenuTakesNoClicksAndShowsItsOpenCategoryAgain)
{
    Tap(20, 20);
    menu_->HIDE();
    MenuFrame();
    EXPECT_EQ(CommandsShown(menu_->cmdBuild), 0);
    Tap(60, 20);
    EXPECT_EQ(build_[0]->calls, 0);
    menu_->SHOW();
    EXPECT_EQ(Open(menu_->cmdBuild), 1);
    EXPECT_EQ(CommandsShown(menu_->cmdBuild), 3);
    EXPECT_EQ(CommandsShown(menu_->cmdView), 0);
}

TEST_F(MenuTest, TheEarlierRingMenuMakesACommandMenuOfTheRingRadius)
{
    std::shared_ptr<TMultiFunctionalTool> old = oldTMultiFunctionalTool::Create(5, 5, gui_, 30, 20);
    ASSERT_TRUE(old);
    EXPECT_EQ(X(old->cmdBuild), 30);
    EXPECT_EQ(Y(old->cmdView), 90);
    EXPECT_EQ(old->buttonRadius, 20);
    TGUIGadgetPtr first =
        old->addOptionsChild(gui_->buttonSaveImg, "", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(X(first), 30 + 40);
}

}  // namespace
