#include <gtest/gtest.h>

#include "game/tools/TTutorialTool.h"
#include "tests/game/tools/ToolFixture.h"

using tools_test::PanelTest;

TEST_F(PanelTest, TutorialPanelIsPlacedByItsUpperRightCornerWithTheCloseButtonInIt)
{
    auto tool = TTutorialTool::Create(gui_, 20);
    ASSERT_TRUE(tool);
    // The picture is 180 high with its image's aspect: 320 x 180.
    EXPECT_EQ(tool->panelWidth, 320);
    EXPECT_EQ(tool->panelHeight, 180);
    float x = 0, y = 0;
    tool->GetPosition(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    EXPECT_EQ(X(tool->cmdMove), 240);
    EXPECT_EQ(Y(tool->cmdMove), 390);
    // r = 20: 1.5 r in from the right edge, 0.5 r down from the top edge.
    EXPECT_EQ(X(tool->cmdClose), 370);
    EXPECT_EQ(Y(tool->cmdClose), 310);

    tool->SetPosition(123, 456);
    tool->GetPosition(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
}
