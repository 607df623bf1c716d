// The first screen a player sees: the default layout, built in or shipped in
// cfg/gadgets.cfg, places every panel it shows whole inside the default
// screen of 640 x 480, and so the build tool with its info window when the
// menu opens it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/gui/TGUIElement.h"
#include "game/gui/TGUIGadget.h"
#include "game/tools/TBridgeTool.h"
#include "game/tools/TBuildTool.h"
#include "game/tools/TBuildingTool.h"
#include "game/tools/THideTool.h"
#include "game/tools/TMainTool.h"
#include "game/tools/TMiniMapTool.h"
#include "game/tools/TMultiFunctionalTool.h"
#include "game/tools/TTaxTool.h"
#include "game/tools/TTextFieldTool.h"
#include "game/tools/TTouchMouseTool.h"
#include "game/tools/TTutorialTool.h"
#include "platform/Files.h"
#include "tests/game/interface/InterfaceFixture.h"

using interface_test::InterfaceTest;

namespace {

// The smallest box round what a panel shows.
struct Box {
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;

    bool empty() const { return left > right; }
    void Add(float x, float y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    bool Inside(float width, float height) const
    {
        return left >= 0 && top >= 0 && right <= width && bottom <= height;
    }
    std::string Text() const
    {
        std::ostringstream text;
        text << "x " << left << " to " << right << ", y " << top << " to " << bottom;
        return text.str();
    }
};

// Adds the shown gadgets of the tree, as drawing walks it: each gadget's face
// is a disk or an outline that its hit area covers exactly, so the hit
// areas, where they lie on the screen, are what the panel shows.
void AddShown(const TTGUIGadget& gadget, Box& box)
{
    if (gadget.isShowed() != 0) {
        if (const TTouchObjectPtr area = gadget.getCurrentTouchObject()) {
            const std::vector<float> xy = area->GetPolygon(1);
            for (size_t i = 0; i + 1 < xy.size(); i += 2) box.Add(xy[i], xy[i + 1]);
        }
    }
    if (gadget.children && gadget.children->isShowed() != 0) {
        for (const TTGUIGadgetPtr& child : gadget.children->children)
            if (child) AddShown(*child, box);
    }
}

Box Shows(const TGUIElement& tool)
{
    Box box;
    if (tool._mainGadget && tool._mainGadget->gadget) AddShown(*tool._mainGadget->gadget, box);
    return box;
}

class DefaultLayoutTest : public InterfaceTest {
protected:
    // Every panel the interface shows, by name.
    std::vector<std::pair<std::string, const TGUIElement*>> Panels() const
    {
        const TGameGUIElements& ui = *elements_;
        return {{"text entry", ui.textFieldTool.get()},
                {"command menu", ui.mft.get()},
                {"minimap", ui.mmt.get()},
                {"touch pointer", ui.tmt.get()},
                {"build tool", ui.buildTool.get()},
                {"status panel", ui.mainTool.get()},
                {"hide tool", ui.hideTool.get()},
                {"bridge chooser", ui.bridgeTool.get()},
                {"inspector", ui.buildingTool.get()},
                {"tutorial", ui.tutorialTool.get()},
                {"tax tool", ui.taxTool.get()}};
    }
};

}  // namespace

TEST_F(DefaultLayoutTest, EveryPanelShownAtTheStartAndTheBuildToolLieWholeOnTheDefaultScreen)
{
    struct Case {
        const char* layout;
        // The layout file put in cfg/ before the start; empty: none, the
        // built-in placements hold.
        std::string file;
    };
    const Case cases[] = {
        {"built in", ""},
        {"shipped cfg/gadgets.cfg", std::string(QV_SOURCE_DIR) + "/cfg/gadgets.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::remove("cfg/gadgets.cfg");
        if (!c.file.empty()) {
            const auto shipped = platform::ReadWholeFile(c.file);
            ASSERT_TRUE(shipped) << c.file;
            ASSERT_TRUE(platform::WriteFileAtomic("cfg/gadgets.cfg", *shipped));
        }
        StartGame(640, 480);
        // The menu's first entry opens the build tool with its info window.
        elements_->runBuildRoad();
        TGUIGadget::finishAllAnimations();
        InterfaceFrame();
        ASSERT_EQ(elements_->buildTool->isVisible(), 1);
        ASSERT_EQ(elements_->buildTool->infoGadget->gadget->children->isShowed(), 1);

        int shown = 0;
        for (const auto& [name, panel] : Panels()) {
            if (!panel || panel->isVisible() == 0) continue;
            ++shown;
            const Box box = Shows(*panel);
            ASSERT_FALSE(box.empty()) << name;
            EXPECT_TRUE(box.Inside(640, 480)) << name << " shows " << box.Text();
        }
        // The command menu, the minimap, the status panel and the build tool.
        EXPECT_EQ(shown, 4);
        EndGame();
    }
}
