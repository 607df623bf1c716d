/*
 * Checks that the game's tools are built at start, are tied to the map and the menu, keep their
 * layout records across restarts, and leave nothing behind when the game ends. MenuEntry finds a
 * command menu entry by its single-line tooltip in the global gadget list, and HomeOnScreen places
 * a home on the map and searches the screen for a point where both the map and the play area pick
 * it. Tests run tool functions directly or through player_'s queue, and the layout checks read the
 * file LayoutFolder holds after EndGame.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/roads/TRoadLayer.h"
#include "game/gui/TGUIGadget.h"
#include "game/tools/TBridgeTool.h"
#include "game/tools/TBuildTool.h"
#include "game/tools/TBuildingTool.h"
#include "game/tools/THideTool.h"
#include "game/tools/TMainTool.h"
#include "game/tools/TMiniMapTool.h"
#include "game/tools/TTaxTool.h"
#include "game/tools/TTouchMouseTool.h"
#include "game/tools/TTutorialTool.h"
#include "tests/city/BuildingFixture.h"
#include "tests/city/StreetSupport.h"
#include "tests/game/interface/InterfaceFixture.h"

using interface_test::InterfaceTest;
using interface_test::LayoutFolder;

namespace {

// The command menu entry with this tooltip.
TGUIGadgetPtr MenuEntry(const std::string& tooltip)
{
    // A linear scan of every listed gadget that returns the first one whose tooltip is exactly
    // this one line; null entries are skipped, and nullptr comes back when none matches.
    for (const TGUIGadgetPtr& g : TGUIGadget::classState.gadgetList)
        if (g && g->tooltip == std::vector<std::string>{tooltip}) return g;
    return nullptr;
}

class ToolsWiringTest : public InterfaceTest {};

TEST_F(ToolsWiringTest, StartsWithTheMinimapShownAndTheOtherToolsHiddenWithoutFlyingCopies)
{
    StartGame();
    // Asserting first stops the test before the checks below dereference a missing tool.
    ASSERT_TRUE(elements_->mmt && elements_->hideTool && elements_->tmt && elements_->bridgeTool &&
                elements_->buildingTool && elements_->tutorialTool && elements_->taxTool);
    EXPECT_EQ(elements_->mmt->isVisible(), 1);
    const std::vector<TGUIElement*> hidden = {
        elements_->hideTool.get(),     elements_->tmt.get(),          elements_->bridgeTool.get(),
        elements_->buildingTool.get(), elements_->tutorialTool.get(), elements_->taxTool.get()};
    for (TGUIElement* tool : hidden) EXPECT_EQ(tool->isVisible(), 0);
    // No gadget is flying off at the start, so hidden tools left no copies behind.
    EXPECT_TRUE(TGUIGadget::classState.escapingGadgets.empty());
    // The minimap's handles carry their tooltips.
    EXPECT_EQ(elements_->mmt->cmdScale->tooltip, std::vector<std::string>{"Größe ändern"});
    EXPECT_EQ(elements_->mmt->ttgg->tooltip, std::vector<std::string>{"Minimap"});
}

TEST_F(ToolsWiringTest, TheViewTogglesShowAndHideAndTheMinimapChoiceSurvivesARestart)
{
    StartGame();
    const TGUIGadgetPtr minimap = MenuEntry("Minimap einblenden");
    const TGUIGadgetPtr hide = MenuEntry("Hidetool einblenden");
    ASSERT_TRUE(minimap && hide);
    // Each entry toggles its tool: the hide tool starts hidden and is shown, the minimap starts
    // shown and is hidden.
    hide->callGameFunc();
    EXPECT_EQ(elements_->hideTool->isVisible(), 1);
    minimap->callGameFunc();
    EXPECT_EQ(elements_->mmt->isVisible(), 0);
    EndGame();
    EXPECT_NE(LayoutFolder::Layout().find("- minimaptool visible\r\n0\r\n"), std::string::npos);

    StartGame();
    EXPECT_EQ(elements_->mmt->isVisible(), 0);
    // Both choices are read back from the layout written at the last exit.
    EXPECT_EQ(elements_->hideTool->isVisible(), 1);
    MenuEntry("Minimap einblenden")->callGameFunc();
    EXPECT_EQ(elements_->mmt->isVisible(), 1);
}

TEST_F(ToolsWiringTest, WithoutAMinimapItsEntryDoesNothingAndItsRecordIsKept)
{
    LayoutFolder::WriteLayout(
        {{"minimaptool xpos", "0.25"}, {"minimaptool ypos", "0.5"}, {"minimaptool visible", "0"}});
    // The lambda runs on the map before the tools are built, so with no mm there is no minimap
    // tool at all.
    StartGame(640, 480, [](TLayer& map) { map.mm = nullptr; });
    EXPECT_FALSE(elements_->mmt);
    const TGUIGadgetPtr entry = MenuEntry("Minimap einblenden");
    ASSERT_TRUE(entry);
    entry->callGameFunc();
    // A few frames pass so any late effect of the entry would show up before the exit.
    for (int i = 0; i < 3; ++i) InterfaceFrame();
    EndGame();
    const std::string layout = LayoutFolder::Layout();
    // The record is kept but written in the file's own format: "0.25" comes back as "0.250000000".
    EXPECT_NE(layout.find("- minimaptool xpos\r\n0.250000000\r\n"), std::string::npos) << layout;
    EXPECT_NE(layout.find("- minimaptool visible\r\n0\r\n"), std::string::npos);
}

TEST_F(ToolsWiringTest, PlusAndMinusZoomAlsoWhileTheMinimapIsHidden)
{
    StartGame();
    elements_->mmt->hideAtOnce();
    TLayer& map = *game_->layer;
    const float scale = map.iso->ScaleX;
    // One press of the first key must raise ScaleX and two presses of the second must bring it
    // below where it started; the hidden minimap must not block either.
    player_->Key(187);
    player_->Idle(30);
    player_->Add([&] { EXPECT_GT(map.iso->ScaleX, scale); });
    player_->Key(189);
    player_->Key(189);
    player_->Idle(30);
    player_->Add([&] { EXPECT_LT(map.iso->ScaleX, scale); });
    EXPECT_EQ(Play(), 0u);
}

namespace {

// A home at (8, 8) of the map and a screen point the map picks it at, away
// from the panels (x is -1 when there is none).
struct PlacedHome {
    std::shared_ptr<TBuilding> home;
    int x = -1, y = -1;
};
PlacedHome HomeOnScreen(TGame& game)
{
    TLayer& map = *game.layer;
    // The home is set straight into tile 8, 8 and read back as a TBuilding; if the cast fails,
    // home stays null and the search is skipped.
    map.BuildingLayer->_SetTile(8, 8, building_test::Home(10));
    PlacedHome placed{std::dynamic_pointer_cast<TBuilding>(map.BuildingLayer->_GetTile(8, 8, 1))};
    // Scans x 200 to 458 and y 150 to 328 in steps of 2 and stops at the first point where
    // getThingAtPos returns the home and atPos reports the map, not a panel.
    for (int y = 150; y < 330 && placed.home && placed.x < 0; y += 2)
        for (int x = 200; x < 460 && placed.x < 0; x += 2)
            if (map.getThingAtPos(static_cast<float>(x), static_cast<float>(y)) == placed.home &&
                game.gameArea->atPos(x, y)) {
                placed.x = x;
                placed.y = y;
            }
    return placed;
}

}  // namespace

TEST_F(ToolsWiringTest, AClickOnABuildingInInfoModeOpensTheInspector)
{
    StartGame();
    const PlacedHome placed = HomeOnScreen(*game_);
    ASSERT_TRUE(placed.home);
    ASSERT_GE(placed.x, 0) << "no point of the building on the screen";
    // Info mode makes a click on a building open the inspector instead of acting on the map.
    game_->infoMode = 1;
    player_->Click(placed.x, placed.y);
    player_->Idle(2);
    player_->Add([&] {
        EXPECT_EQ(elements_->buildingTool->currentBuilding, placed.home);
        EXPECT_EQ(elements_->buildingTool->isVisible(), 1);
    });
    EXPECT_EQ(Play(), 0u);
}

// The tooltip and the inspector of one building, and the status panel, show
// a satisfaction of 0.29 (just below 0.29 in single precision) alike.
TEST_F(ToolsWiringTest, TheInfoTooltipTheInspectorAndTheStatusPanelShowOneSatisfaction)
{
    StartGame();
    const PlacedHome placed = HomeOnScreen(*game_);
    ASSERT_TRUE(placed.home);
    ASSERT_GE(placed.x, 0) << "no point of the building on the screen";
    placed.home->inBuildMode = 0;
    placed.home->buildStartDay = 0;
    game_->infoMode = 1;
    player_->Add([&] {
        // The values are set inside a step so they are in place when that frame runs; 29% is
        // expected everywhere, so none of the three may show 28 for the float just below 0.29.
        placed.home->satisfactionAverage = 0.29f;
        game_->layer->habitantPool->satisfaction = 0.29f;
        platform::PostSystemEvent({platform::EVENT_MOUSEMOVE, 0, 0, placed.x, placed.y});
    });
    player_->Idle(1);
    player_->Add([&] {
        // An assertion inside a step ends only that lambda, not the test.
        ASSERT_FALSE(game_->alternateTooltipp.empty());
        EXPECT_EQ(game_->alternateTooltipp.back(), "Gebäudezufriedenheit: 29%");
    });
    player_->Click(placed.x, placed.y);
    player_->Idle(2);
    player_->Add([&] {
        auto line = std::dynamic_pointer_cast<TCText>(
            elements_->buildingTool->viewGadgetContentLayer->getContent(1));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->str, "Zufriedenheit: 29%");
        auto panel =
            std::dynamic_pointer_cast<TCText>(elements_->mainTool->layerHabitants->getContent(1));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->str, "Zufriedenheit: 29%");
    });
    EXPECT_EQ(Play(), 0u);
}

TEST_F(ToolsWiringTest, AShownTouchPointerIsTheMapPointerAndItsOkTheClick)
{
    StartGame();
    TLayer& map = *game_->layer;
    auto street = road_test::TestStreet(0);
    map.BeginRoadMode(street);
    TTouchMouseTool& pointer = *elements_->tmt;
    pointer.showTool();
    // A hotspot on the map away from the mouse, which stays in a corner.
    const float hx = 300, hy = 240;
    pointer.SetPosition(hx, hy);
    float fx = 0, fy = 0;
    // FromIso turns the hotspot's screen point into map coordinates, and the road must start at
    // their truncated values.
    map.iso->FromIso(hx, hy, fx, fy);
    player_->Idle(40);  // the wobble has settled
    player_->Add([&] {
        EXPECT_EQ(map.rm_mode, 0);
        // The Ok press is simulated while no road is being built, so rm_mode going to 1 comes only
        // from it.
        pointer.initClickEvent();
    });
    player_->Idle(1);
    player_->Add([&] {
        EXPECT_EQ(map.rm_mode, 1) << "the Ok press started a road";
        EXPECT_EQ(map.rm_sx, static_cast<int>(std::trunc(fx)));
        EXPECT_EQ(map.rm_sy, static_cast<int>(std::trunc(fy)));
        // The frame resets clickEvent after reading it, so one press starts one road.
        EXPECT_EQ(pointer.clickEvent, 0) << "read by the frame";
    });
    EXPECT_EQ(Play(), 0u);
}

TEST_F(ToolsWiringTest, TheTouchPointerSwitchComesWithTheBuildToolAndGoesBackToTheLayout)
{
    LayoutFolder::WriteLayout({{"touchmousetool xpos", "0.5"},
                               {"touchmousetool ypos", "0.5"},
                               {"touchmousetool visible", "1"}});
    StartGame();
    TTouchMouseTool& pointer = *elements_->tmt;
    TBuildTool& build = *elements_->buildTool;
    EXPECT_EQ(pointer.isVisible(), 0) << "hidden until the build tool opens";
    EXPECT_EQ(build.activeTouchMouseTool, 1);
    // 0.5 of a 640 x 480 screen is 320, 240, and that place is the pointer's hotspot.
    EXPECT_EQ(pointer.GetX(), 320) << "the stored place is the hotspot's";
    EXPECT_EQ(pointer.GetY(), 240);

    // Opening the destroy mode shows the build tool, and with it the pointer, because its visible
    // record was 1.
    elements_->runDestroyMode();
    ASSERT_EQ(build.isVisible(), 1);
    EXPECT_EQ(pointer.isVisible(), 1);
    // "Abbrechen" switches it off; the build tool ends with it off.
    pointer.cmdCancel->callGameFunc();
    EXPECT_EQ(pointer.isVisible(), 0);
    build.hideTool();
    // Hiding the build tool stores the pointer's off state in activeTouchMouseTool, which is what
    // gets written.
    EXPECT_EQ(build.activeTouchMouseTool, 0);
    EndGame();
    EXPECT_NE(LayoutFolder::Layout().find("- touchmousetool visible\r\n0\r\n"), std::string::npos);

    StartGame();
    EXPECT_EQ(elements_->buildTool->activeTouchMouseTool, 0);
    EXPECT_EQ(elements_->tmt->GetX(), 320);
    elements_->runDestroyMode();
    // After the restart the build tool opens without the pointer.
    EXPECT_EQ(elements_->tmt->isVisible(), 0);
}

// A content that notes, whenever it is drawn, whether the inspector was shown.
struct DrawProbe : platform::Object {
    // Draw looks up the probe through the content's container and counts every draw, plus the
    // draws made while inspector is visible.
    TBuildingTool* inspector = nullptr;
    int drawnWhileShown = 0;
    int drawn = 0;
    static platform::ObjectPtr Draw(TCFunc* content, float, float)
    {
        if (auto* probe = dynamic_cast<DrawProbe*>(content->getContainer().get())) {
            ++probe->drawn;
            if (probe->inspector->isVisible() != 0) ++probe->drawnWhileShown;
        }
        return nullptr;
    }
};

TEST_F(ToolsWiringTest, TheWindowOfABuildingDemolishedInTheFrameIsNotDrawnAgain)
{
    StartGame();
    TLayer& map = *game_->layer;
    map.BuildingLayer->_SetTile(8, 8, building_test::Home(10));
    auto home = std::dynamic_pointer_cast<TBuilding>(map.BuildingLayer->_GetTile(8, 8, 1));
    ASSERT_TRUE(home);
    TBuildingTool& inspector = *elements_->buildingTool;
    elements_->runBuildingInfoTool(home);
    auto probe = std::make_shared<DrawProbe>();
    probe->inspector = &inspector;
    auto content = TCFunc::Load(&DrawProbe::Draw);
    content->setContainer(probe);
    // The probe is added to the group the inspector's view gadget currently shows, so it is drawn
    // whenever that window is.
    std::dynamic_pointer_cast<TCGroup>(inspector.viewGadget->gadget->getCurrentContent())
        ->addContent(content);
    InterfaceFrame();
    // One frame with the inspector open draws the probe once while shown.
    ASSERT_EQ(probe->drawnWhileShown, 1);

    // The map demolishes it before the interface's frame: the window is
    // closed before the drawing (only its flying copy is drawn).
    map.ClearTile(8, 8);
    InterfaceFrame();
    InterfaceFrame();
    EXPECT_EQ(probe->drawnWhileShown, 1);
    // The probe is still drawn in the frames that follow, but only by the copy flying off, with
    // the inspector already hidden.
    EXPECT_GT(probe->drawn, 1) << "the copy flying off";
    EXPECT_EQ(inspector.isVisible(), 0);
}

TEST_F(ToolsWiringTest, ANewBridgeLineReachesTheChooserAndItsDemolitionClosesIt)
{
    StartGame();
    TLayer& map = *game_->layer;
    auto street = road_test::TestStreet(0, 2);
    auto bridge = TRoad::CreateBridge(street, {3, 5, 4, 5, 5, 5}, 0, map.RoadLayer.get());
    ASSERT_TRUE(bridge);
    std::vector<std::shared_ptr<TRoad>> line = {bridge};
    // The chooser receives the bridge together with its b_childs, as one line.
    line.insert(line.end(), bridge->b_childs.begin(), bridge->b_childs.end());
    map._callChooseBridgeFunc(line);
    EXPECT_EQ(elements_->bridgeTool->isVisible(), 1);
    bridge->Destroy();
    // Destroying the bridge and passing it to the map's road-destroyed callback must close the
    // chooser it is shown in.
    map._callOnRoadDestroyed({bridge});
    EXPECT_EQ(elements_->bridgeTool->isVisible(), 0);
}

TEST_F(ToolsWiringTest, AfterDestroyNoneOfTheToolsGadgetsRemains)
{
    StartGame();
    const std::vector<TGUIGadgetPtr> gadgets = {
        elements_->mmt->cmdMove,           elements_->mmt->cmdScale,
        elements_->hideTool->cmdSmoke,     elements_->tmt->cmdOk,
        elements_->bridgeTool->cmdNext,    elements_->buildingTool->tabPeople,
        elements_->tutorialTool->cmdClose, elements_->taxTool->cmdEdit};
    // A weak pointer, so this test itself does not keep the inspector alive.
    const std::weak_ptr<TBuildingTool> inspector = elements_->buildingTool;
    EndGame();
    // The vector still holds these gadgets, so they can be asked, but none may still be in the
    // gadget list after EndGame.
    for (const TGUIGadgetPtr& g : gadgets) EXPECT_FALSE(g->isListed());
    EXPECT_TRUE(inspector.expired()) << "nothing keeps a tool alive";
}

}  // namespace
