#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "city/buildings/TBuildingLayer.h"
#include "city/plugins/StructureKind.h"
#include "game/tools/THideTool.h"
#include "tests/game/tools/ToolFixture.h"

using tools_test::PanelTest;

namespace {

class HideSwitchTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        tool_ = THideTool::Create(gui_, 20, &Map(16));
        ASSERT_TRUE(tool_);
        tool_->SetPosition(300, 200);
        Frame();  // the touch objects follow the panel in the tree update
    }

    // What the map is told to leave out of the next drawing pass; then it
    // forgets, as the end of a pass does.
    struct Hidden {
        std::vector<StructureKind> kinds;
        int trees, cars, smoke;
    };
    Hidden Apply()
    {
        TBuildingLayer& layer = *map_->BuildingLayer;
        tool_->Update();
        Hidden h{layer.hideStructureTyp, layer.hidetrees, layer.hidecars, layer._bm_hidesmoke};
        layer.hideStructureTyp.clear();
        layer.hidetrees = layer.hidecars = layer._bm_hidesmoke = 0;
        return h;
    }

    std::shared_ptr<THideTool> tool_;
};

}  // namespace

TEST_F(HideSwitchTest, EachSwitchAtItsPlaceHidesItsThing)
{
    const float s = std::sqrt(3.0f) * 20;
    const struct {
        float dx, dy;  // from the move button, worked out from the honeycomb of spacing 40
        StructureKind kind;
        int trees, cars, smoke;
    } cases[] = {
        {-60, -s, StructureKind::Residential, 0, 0, 0},
        {-80, 0, StructureKind::Commercial, 0, 0, 0},
        {-60, s, StructureKind::Industrial, 0, 0, 0},
        {-20, -s, StructureKind::PublicPark, 0, 0, 0},
        {-40, 0, StructureKind::PublicBuilding, 0, 0, 0},
        {-20, s, StructureKind::Award, 0, 0, 0},
        {20, -s, StructureKind::Other, 1, 0, 0},
        {40, 0, StructureKind::Other, 0, 1, 0},
        {20, s, StructureKind::Other, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        Click(300 + c.dx, 200 + c.dy);
        Hidden h = Apply();
        if (c.kind == StructureKind::Other)
            EXPECT_TRUE(h.kinds.empty());
        else
            EXPECT_EQ(h.kinds, std::vector<StructureKind>{c.kind});
        EXPECT_EQ(h.trees, c.trees);
        EXPECT_EQ(h.cars, c.cars);
        EXPECT_EQ(h.smoke, c.smoke);

        // The second press switches it on again.
        Click(300 + c.dx, 200 + c.dy);
        h = Apply();
        EXPECT_TRUE(h.kinds.empty());
        EXPECT_EQ(h.trees + h.cars + h.smoke, 0);
    }
}

TEST_F(HideSwitchTest, SwitchesKeepApplyingWhileThePanelIsHidden)
{
    ClickOn(tool_->cmdTree);
    ClickOn(tool_->cmdResidental);
    ClickOn(tool_->cmdAward);
    ClickOn(tool_->cmdCar);
    tool_->hideTool();
    for (int frame = 0; frame < 3; ++frame) {
        Hidden h = Apply();
        // The map is told in the order award, commercial, ..., residential.
        EXPECT_EQ(h.kinds,
                  (std::vector<StructureKind>{StructureKind::Award, StructureKind::Residential}));
        EXPECT_EQ(h.trees, 1);
        EXPECT_EQ(h.cars, 1);
        EXPECT_EQ(h.smoke, 0);
    }
    EXPECT_EQ(tool_->cmdTree->gadget->isShowed(), 0);
}
