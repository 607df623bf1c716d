/*
 * Tests of the build tool: its buttons placed round the preview and the info window, the road and
 * building launchers that sort their choices by tech level, the nine info lines and their colours,
 * paging, tech-level filtering, and how the map's road, build or destroy mode follows the money
 * and the tool's visibility. Every test runs on the BuildToolTest fixture's map and tool. The
 * helpers above the tests turn a gadget's place into an angle or a distance, count the selected
 * tech-level buttons, make named and priced building plugins, and give a round button that stands
 * in for the touch pointer tool.
 */
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "city/map/TISO.h"
#include "game/tools/TStartBuildTool.h"
#include "platform/Graphics.h"
#include "tests/game/tools/BuildToolFixture.h"

using building_test::BuildingPlugin;
using tool_test::BuildToolTest;

namespace {

// Radians per degree: dividing radians by it gives degrees.
constexpr double kDegree = M_PI / 180.0;

// Angle of a gadget's place relative to its parent, in [0, 360), y down.
double AngleOf(const TGUIGadgetPtr& g)
{
    // atan2 with y growing downward, so 90 is straight below and 225 is up and to the left; a
    // result of -90 becomes 270 after the shift.
    const double a = std::atan2(g->gadget->GetY(0), g->gadget->GetX(0)) / kDegree;
    return a < 0 ? a + 360 : a;
}

double DistanceOf(const TGUIGadgetPtr& g)
{
    // Distance from the parent's origin, for a gadget placed relative to its parent.
    return std::hypot(g->gadget->GetX(0), g->gadget->GetY(0));
}

int SelectedCount(const TBuildTool& tool)
{
    int n = 0;
    // A button counts as selected while its State is nonzero; radio behaviour means the count
    // stays at exactly one.
    for (const auto& b : tool.cmdTechlevel) n += b->gadget->State != 0;
    return n;
}

std::shared_ptr<TPicturePlugin> Building(const std::string& kind, const std::string& name,
                                         int techlevel, int price, int population)
{
    // A 1 x 1 plugin of the kind, with the population and tech level, then given its name and
    // price.
    auto p = BuildingPlugin(kind, 1, 1, population, techlevel);
    p->Name = name;
    p->price = price;
    return p;
}

// A tool whose main gadget is one round button: stands in for the touch pointer.
class PointerTool : public TGUIElement {
public:
    static std::shared_ptr<PointerTool> Create(TGUI& gui)
    {
        auto tool = std::make_shared<PointerTool>();
        // A round button of radius 20 at 500, 400 gives the build tool a main gadget it can show
        // and hide.
        tool->_mainGadget = gui.AddRoundButton(500, 400, 20, nullptr, 0, 0, 0, nullptr);
        return tool;
    }
};

}  // namespace

TEST_F(BuildToolTest, CreateGivesAToolWithFiveTechLevelButtonsAndLevelOneSelected)
{
    ASSERT_TRUE(tool_->viewGadget);
    EXPECT_EQ(tool_->_mainGadget, tool_->viewGadget);
    ASSERT_TRUE(tool_->techLevelParent);
    // Exactly the five tech-level buttons under their parent.
    EXPECT_EQ(tool_->techLevelParent->gadget->children->CountChildren(), 5);
    for (int i = 0; i < 5; ++i) {
        const TGUIGadgetPtr& b = tool_->cmdTechlevel[static_cast<size_t>(i)];
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->gadget->getParent(), tool_->techLevelParent->gadget);
        EXPECT_EQ(b->tooltip, TGUIGadget::Lines{"Techlevel " + std::to_string(i + 1)});
    }
    EXPECT_EQ(tool_->getSelectedTechlevel(), 1);
    EXPECT_EQ(SelectedCount(*tool_), 1);
    // A fresh tool shows the green border and nine empty info lines.
    EXPECT_EQ(tool_->viewGadgetColorLayer->img, gui_->preview_greenBorderImg);
    EXPECT_EQ(tool_->infoTextLines.size(), 9u);
}

TEST_F(BuildToolTest, ButtonsSitRoundThePreviewAndTheInfoWindowBesideIt)
{
    // Next and previous below the preview (next to the right), the tech
    // levels on the upper-left arc, each 70 + 20 from the centre.
    EXPECT_NEAR(DistanceOf(tool_->cmdNext), 90, 1.5);
    EXPECT_NEAR(DistanceOf(tool_->cmdPrv), 90, 1.5);
    EXPECT_GT(tool_->cmdNext->gadget->GetY(0), 0);
    EXPECT_GT(tool_->cmdPrv->gadget->GetY(0), 0);
    EXPECT_GT(tool_->cmdNext->gadget->GetX(0), 0);
    EXPECT_LT(tool_->cmdPrv->gadget->GetX(0), 0);
    EXPECT_EQ(tool_->cmdNext->tooltip, TGUIGadget::Lines{"Nächstes"});
    EXPECT_EQ(tool_->cmdPrv->tooltip, TGUIGadget::Lines{"Vorheriges"});
    // The middle one of five on 225 degrees; neighbours touch (2 x 20 apart).
    EXPECT_NEAR(AngleOf(tool_->cmdTechlevel[2]), 225, 1);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(DistanceOf(tool_->cmdTechlevel[i]), 90, 1.5);
        if (i == 0) continue;
        const auto& a = tool_->cmdTechlevel[i - 1]->gadget;
        const auto& b = tool_->cmdTechlevel[i]->gadget;
        // A chord of 40 on radius 90 spans 2 asin(20 / 90), about 25.7 degrees, so the five
        // buttons reach about 51 degrees either side of 225.
        EXPECT_NEAR(std::hypot(a->GetX(0) - b->GetX(0), a->GetY(0) - b->GetY(0)), 40, 1.5);
    }
    // The info window sits 140 to the right of the preview's centre, at its height.
    EXPECT_EQ(tool_->infoGadget->gadget->GetX(0), 140);
    EXPECT_EQ(tool_->infoGadget->gadget->GetY(0), 0);
    EXPECT_FLOAT_EQ(tool_->infoGadgetRadius, 60);
    // 80 from their parent's origin, which is infoGadgetRadius 60 plus the button size of 20.
    EXPECT_NEAR(DistanceOf(tool_->cmdClose), 80, 1.5);
    EXPECT_NEAR(DistanceOf(tool_->cmdBuild), 80, 1.5);
    EXPECT_EQ(tool_->cmdClose->tooltip, TGUIGadget::Lines{"Gebäudeauswahl schließen"});
    EXPECT_EQ(tool_->cmdBuild->tooltip, TGUIGadget::Lines{"Bautool starten"});
}

TEST_F(BuildToolTest, AHubWithoutThePreviewImageStillGivesAToolThatDoesNothing)
{
    // With no preview image, Create gives a tool with no view gadget, and every call after that
    // must leave the map out of any mode.
    gui_->previewImg = nullptr;
    auto bare = TBuildTool::Create(gui_, 20, map_, nullptr, 70);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->viewGadget);
    TBuildTool::StreetLevels levels;
    levels[0] = {Street(0, "Feldweg", 8)};
    bare->startRoadTool(levels);
    bare->nextBuilding();
    bare->startDestroyTool();
    bare->hideTool();
    EXPECT_EQ(bare->isVisible(), 0);
    EXPECT_EQ(Mode(), '-');
}

TEST_F(BuildToolTest, LaunchersSortTheirChoicesByTechLevelInInputOrder)
{
    // Streets of levels 0, 4, 2, 0, 7 and a missing entry: level 7 has no
    // tech-level button.
    std::vector<std::shared_ptr<TStreet>> s;
    // A street's level is its list index, so level 0 goes to tech level 1; level 7 has no list and
    // is dropped, as is the null entry.
    for (int level : {0, 4, 2, 0, 7}) s.push_back(Street(level, "S" + std::to_string(level), 1));
    s.push_back(nullptr);
    auto road = TStartRoadTool::Create(tool_, s);
    ASSERT_TRUE(road);
    EXPECT_EQ(road->buildTool, tool_);
    const TBuildTool::StreetLevels expectedStreets = {
        TBuildTool::StreetList{s[0], s[3]}, {}, {s[2]}, {}, {s[1]}};
    // Within a level the input order stays: s[0] before s[3].
    EXPECT_EQ(road->arrStreet, expectedStreets);

    // Plugins of tech levels 1 to 5, and 0, 6 and a missing entry left out.
    std::vector<std::shared_ptr<TPicturePlugin>> p;
    // A plugin's tech level t goes to list t - 1; levels 0 and 6 and the null entry fall outside
    // the five lists.
    for (int level : {1, 5, 3, 1, 0, 6, 2, 4})
        p.push_back(Building("residentalbuilding", "P", level, 1, 1));
    p.push_back(nullptr);
    auto homes = TStartBuildTool::Create(tool_, p, 4);
    ASSERT_TRUE(homes);
    EXPECT_EQ(homes->color, 4);
    const TBuildTool::BuildingLevels expectedBuildings = {
        TBuildTool::BuildingList{p[0], p[3]}, {p[6]}, {p[2]}, {p[7]}, {p[1]}};
    EXPECT_EQ(homes->arrBuilding, expectedBuildings);

    // Destroy drops the tool, the colour and every list.
    homes->Destroy();
    EXPECT_FALSE(homes->buildTool);
    EXPECT_EQ(homes->color, 0);
    EXPECT_EQ(homes->arrBuilding, TBuildTool::BuildingLevels{});
}

TEST_F(BuildToolTest, TheLauncherCallbacksStartTheToolInTheirModeAndIgnoreOtherObjects)
{
    auto feldweg = Street(0, "Feldweg", 8);
    auto road = TStartRoadTool::Create(tool_, {feldweg});
    auto home = Building("residentalbuilding", "Bauernhaus", 1, 400, 4);
    auto homes = TStartBuildTool::Create(tool_, {home}, 0);
    // Colour 4 is the one that shows the park border further down.
    auto parks = TStartBuildTool::Create(tool_, {Building("publicpark", "Park", 1, 50, 0)}, 4);

    // A launcher of the other kind, or the tool where a launcher belongs, does nothing.
    tool_->hideTool();
    // Each static callback gets a platform object; one of the wrong kind is ignored and the tool
    // stays hidden.
    TBuildTool::_startRoadTool(homes.get());
    TBuildTool::_startBuildTool(tool_.get());
    TBuildTool::_startDestroyTool(road.get());
    TBuildTool::_nextBuilding(road.get());
    EXPECT_EQ(tool_->isVisible(), 0);

    // The road launcher opens road mode with its first street as the map's street.
    TBuildTool::_startRoadTool(road.get());
    EXPECT_EQ(tool_->isVisible(), 1);
    EXPECT_EQ(tool_->currentMode, TBuildTool::RoadToolMode);
    EXPECT_EQ(tool_->viewGadgetColorLayer->img, gui_->preview_roadBorderImg);
    EXPECT_EQ(map_->rm_s, feldweg);

    TBuildTool::_startBuildTool(homes.get());
    EXPECT_EQ(tool_->currentMode, TBuildTool::BuildToolMode);
    EXPECT_EQ(tool_->viewGadgetColorLayer->img, gui_->preview_greenBorderImg);
    EXPECT_EQ(map_->bm_p, home);
    TBuildTool::_startBuildTool(parks.get());
    EXPECT_EQ(tool_->viewGadgetColorLayer->img, gui_->preview_parkBorderImg);

    // The destroy callback takes the tool itself rather than a launcher.
    TBuildTool::_startDestroyTool(tool_.get());
    EXPECT_EQ(tool_->currentMode, TBuildTool::DestroyToolMode);
    EXPECT_EQ(tool_->viewGadgetColorLayer->img, gui_->preview_destroyBorderImg);
    EXPECT_EQ(Mode(), 'd');

    // Indexes without a border show none.
    for (int index : {-1, 6, 9, 12}) {
        // Only the indexes that have a border image give one; these four give none.
        tool_->SetViewGadgetColor(index);
        EXPECT_FALSE(tool_->viewGadgetColorLayer->img) << index;
    }
}

TEST_F(BuildToolTest, InfoLinesListTheFactsOfTheChoice)
{
    using Lines = std::vector<std::pair<std::string, int>>;
    const int light = TBuildTool::Color_Light;
    const int plain = TBuildTool::Color_Default;
    const int green = TBuildTool::Color_Green;
    const int red = TBuildTool::Color_Red;
    // Nine blank lines in the default colour, as a tech level without choices leaves them.
    const Lines empty(9, {"", plain});
    struct Case {
        const char* name;
        std::function<void()> start;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"a path with one bridge kind",
         [&] { StartRoads({Street(0, "Feldweg", 8, 1, 60)}); },
         {{"1/1", light},
          {"Feldweg", plain},
          {"Preis: 8,00 (60,00)", green},
          {"Nahe Wasser: 1", plain},
          {"Brücken: 1", plain},
          {"Größe: 1*1", plain},
          {"", plain},
          {"", plain},
          {"", plain}}},
        {"tech level 2, second of two streets",
         [&] {
             TBuildTool::StreetLevels levels;
             // Tech level 2 is list 1; it is selected before starting so the tool lists it, and
             // nextBuilding moves to the second street, whose bridge price of 120 shows in
             // brackets after the price.
             levels[1] = {Street(1, "Allee", 20), Street(1, "Landstraße", 15, 2, 120)};
             tool_->selectTechlevel(2);
             tool_->startRoadTool(levels);
             tool_->nextBuilding();
         },
         {{"2/2", light},
          {"Landstraße", plain},
          {"Preis: 15,00 (120,00)", green},
          {"Nahe Wasser: 1", plain},
          {"Brücken: 2", plain},
          {"Größe: 1*1", plain},
          {"", plain},
          {"", plain},
          {"", plain}}},
        {"a street without bridges",
         [&] { StartRoads({Street(0, "Pflaster", 12.5f)}); },
         {{"1/1", light},
          {"Pflaster", plain},
          {"Preis: 12,50", green},
          {"Nahe Wasser: 1", plain},
          {"Keine Brücken vorhanden", plain},
          {"Größe: 1*1", plain},
          {"", plain},
          {"", plain},
          {"", plain}}},
        {"the first of two homes",
         [&] {
             auto farm = Building("residentalbuilding", "Bauernhaus", 1, 400, 4);
             farm->alimony = 5;
             farm->maxcars = 1;
             // 8.75 days shows as 8, the fraction dropped; the other homes show BuildingPlugin's
             // 30 days.
             farm->constructionTime = 8.75f;
             StartBuildings({farm, Building("residentalbuilding", "Holzhaus", 1, 300, 3)});
         },
         {{"1/2", light},
          {"Bauernhaus", plain},
          {"Preis: 400,00", green},
          {"Unterhalt: 5,00", plain},
          {"Größe: 1x1 Felder", plain},
          {"Bewohner: 4", plain},
          {"Autos: 1", plain},
          {"Bauzeit: 8 Tage", plain},
          {"Straße benötigt", plain}}},
        {"the second of two homes",
         [&] {
             StartBuildings({Building("residentalbuilding", "Bauernhaus", 1, 400, 4),
                             Building("residentalbuilding", "Holzhaus", 1, 300, 3)});
             tool_->nextBuilding();
         },
         {{"2/2", light},
          {"Holzhaus", plain},
          {"Preis: 300,00", green},
          {"Unterhalt: 0,00", plain},
          {"Größe: 1x1 Felder", plain},
          {"Bewohner: 3", plain},
          {"Autos: 0", plain},
          {"Bauzeit: 30 Tage", plain},
          {"Straße benötigt", plain}}},
        // A plugin may give any finite number of days: beyond what an int
        // counts, the panel shows its end, never a number the conversion
        // makes up.
        {"a home that takes longer than days can be counted",
         [&] {
             auto slow = Building("residentalbuilding", "Schneckenhaus", 1, 400, 4);
             slow->constructionTime = 3e38f;
             // 2147483647 is the largest 32-bit int.
             StartBuildings({slow});
         },
         {{"1/1", light},
          {"Schneckenhaus", plain},
          {"Preis: 400,00", green},
          {"Unterhalt: 0,00", plain},
          {"Größe: 1x1 Felder", plain},
          {"Bewohner: 4", plain},
          {"Autos: 0", plain},
          {"Bauzeit: 2147483647 Tage", plain},
          {"Straße benötigt", plain}}},
        {"a shop of 2 x 3 tiles",
         [&] {
             auto shop = BuildingPlugin("commercialbuilding", 2, 3, 6, 1);
             shop->Name = "Laden";
             // A commercial building lists its population as workers, and its size as 2x3.
             StartBuildings({shop}, 1);
         },
         {{"1/1", light},
          {"Laden", plain},
          {"Preis: 0,00", green},
          {"Unterhalt: 0,00", plain},
          {"Größe: 2x3 Felder", plain},
          {"Arbeiter: 6", plain},
          {"Autos: 0", plain},
          {"Bauzeit: 30 Tage", plain},
          {"Straße benötigt", plain}}},
        {"a park that needs no road",
         [&] {
             auto park = Building("publicpark", "Wiese", 1, 50, 0);
             // A park that does not need a road reads "Auch ohne Straße" on the last line instead
             // of "Straße benötigt".
             park->noroadneeded = 1;
             StartBuildings({park}, 4);
         },
         {{"1/1", light},
          {"Wiese", plain},
          {"Preis: 50,00", green},
          {"Unterhalt: 0,00", plain},
          {"Größe: 1x1 Felder", plain},
          {"Arbeiter: 0", plain},
          {"Autos: 0", plain},
          {"Bauzeit: 30 Tage", plain},
          {"Auch ohne Straße", plain}}},
        {"a price the money cannot pay",
         [&] {
             map_->setMoney(100);
             // 100.01 against 100 in the bank: one hundredth over turns the price red.
             StartRoads({Street(0, "Feldweg", 100.01f)});
         },
         {{"1/1", light},
          {"Feldweg", plain},
          {"Preis: 100,01", red},
          {"Nahe Wasser: 1", plain},
          {"Keine Brücken vorhanden", plain},
          {"Größe: 1*1", plain},
          {"", plain},
          {"", plain},
          {"", plain}}},
        {"demolition",
         [&] {
             map_->setDestroySize(3);
             tool_->startDestroyTool();
         },
         {{"Größe: 3*3", plain},
          {"", plain},
          {"", plain},
          {"", plain},
          {"", plain},
          {"", plain},
          {"", plain},
          {"", plain},
          {"", plain}}},
        {"a tech level without choices", [&] { StartRoads({}); }, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from lines left by the one before.
        c.start();
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(Line(i), c.lines[static_cast<size_t>(i)].first) << "line " << i;
            // The fixture gives each colour its own object, so comparing the pointers tells the
            // colours apart.
            EXPECT_EQ(tool_->infoTextLines[static_cast<size_t>(i)]->formation->rgba,
                      HubColour(c.lines[static_cast<size_t>(i)].second))
                << "line " << i;
        }
        // Hide, go back to level 1 and refill the bank, so no case inherits the mode, level or
        // money of the one before.
        tool_->hideTool();
        tool_->selectTechlevel(1);
        map_->setMoney(100000);
    }
}

TEST_F(BuildToolTest, TheSamePriceTurnsFromGreenToRedWithTheMoney)
{
    // A one-choice industrial list with colour 2; 400 is affordable with 100000 in the bank.
    StartBuildings({Building("industrialbuilding", "Mühle", 1, 400, 5)}, 2);
    const auto& price = tool_->infoTextLines[2];
    EXPECT_EQ(price->formation->rgba, gui_->textCol_green);
    map_->setMoney(100);
    // The colour changes on the next Update, while the text stays the same.
    tool_->Update();
    EXPECT_EQ(price->formation->rgba, gui_->textCol_red);
    EXPECT_EQ(price->str, "Preis: 400,00");
    // Money equal to the price is enough: green again.
    map_->setMoney(400);
    tool_->Update();
    EXPECT_EQ(price->formation->rgba, gui_->textCol_green);
}

TEST_F(BuildToolTest, AnEmptyTechLevelShowsNoPictureAndKeepsTheMapOutOfItsMode)
{
    TBuildTool::StreetLevels levels;
    levels[0] = {Street(0, "Feldweg", 8)};
    tool_->startRoadTool(levels);
    EXPECT_EQ(Mode(), 'r');
    EXPECT_FLOAT_EQ(tool_->viewGadgetImageLayer->formation->GetAlpha(), 1.0f);

    // Tech level 3 has no streets; techlevelEvent applies the new selection.
    tool_->selectTechlevel(3);
    tool_->techlevelEvent();
    EXPECT_FALSE(tool_->currentRoad);
    EXPECT_TRUE(tool_->currentRoadList.empty());
    // An alpha of 0 hides the picture instead of removing it.
    EXPECT_FLOAT_EQ(tool_->viewGadgetImageLayer->formation->GetAlpha(), 0.0f);
    EXPECT_EQ(Mode(), '-');
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Line(i), "") << i;

    // No level selected reads as an empty list as well.
    tool_->selectTechlevel(0);
    EXPECT_EQ(tool_->getSelectedTechlevel(), 0);
    // Level 0 has no list, so updating the tool gives an empty choice.
    tool_->updateTool();
    EXPECT_EQ(Mode(), '-');

    // Before any launcher the lists are empty.
    auto fresh = TBuildTool::Create(gui_, 20, map_, nullptr, 70);
    // A fresh tool's list for the current level is empty, so starting it chooses nothing.
    fresh->startBuildTool(fresh->currentTechlevelBuildingList, 0);
    EXPECT_FALSE(fresh->currentBuilding);
    EXPECT_EQ(Mode(), '-');
}

TEST_F(BuildToolTest, PagingWrapsRoundAndTheDemolitionSquareStaysWithinOneAndEight)
{
    auto a = Street(0, "A", 1), b = Street(0, "B", 1), c = Street(0, "C", 1);
    StartRoads({a, b, c});
    EXPECT_EQ(tool_->currentRoad, a);
    std::vector<std::string> seen;
    // Three steps from A go B, C, then wrap to A, and Line(0) counts 1/3 again.
    for (int i = 0; i < 3; ++i) {
        tool_->nextBuilding();
        seen.push_back(Line(1) + " " + Line(0));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"B 2/3", "C 3/3", "A 1/3"}));
    EXPECT_EQ(map_->rm_s, a);
    // Previous from the first choice wraps to the last one, and the map's street follows.
    tool_->prevBuilding();
    EXPECT_EQ(tool_->currentRoad, c);
    EXPECT_EQ(map_->rm_s, c);

    auto h1 = Building("residentalbuilding", "H1", 1, 1, 1);
    auto h2 = Building("residentalbuilding", "H2", 1, 1, 1);
    StartBuildings({h1, h2});
    // The same wrap for buildings: previous from h1 gives h2.
    tool_->prevBuilding();
    EXPECT_EQ(tool_->currentBuilding, h2);
    tool_->nextBuilding();
    EXPECT_EQ(tool_->currentBuilding, h1);

    map_->setDestroySize(1);
    tool_->startDestroyTool();
    // Ten steps up from 1 stop at 8, and ten down stop at 1: the size is clamped, not wrapped.
    for (int i = 0; i < 10; ++i) tool_->nextBuilding();
    EXPECT_EQ(map_->getDestroySize(), 8);
    EXPECT_EQ(Line(0), "Größe: 8*8");
    for (int i = 0; i < 10; ++i) tool_->prevBuilding();
    EXPECT_EQ(map_->getDestroySize(), 1);
    EXPECT_EQ(Line(0), "Größe: 1*1");
}

TEST_F(BuildToolTest, TechLevelButtonsAreRadioButtonsThatFilterTheChoice)
{
    auto path = Street(0, "Pfad", 1), avenue = Street(2, "Allee", 1);
    TBuildTool::StreetLevels levels;
    levels[0] = {path};
    levels[2] = {avenue};
    tool_->SetPosition(300, 240);
    tool_->startRoadTool(levels);
    // Time moves on and a frame is drawn before clicking, so the buttons are at their places on
    // screen.
    clock_.Advance(600);
    Frame();

    const auto& third = tool_->cmdTechlevel[2]->gadget;
    for (int press = 0; press < 2; ++press) {
        // Pressing the selected level keeps it.
        Click(third->GetX(1), third->GetY(1));
        EXPECT_EQ(tool_->getSelectedTechlevel(), 3) << press;
        EXPECT_EQ(SelectedCount(*tool_), 1) << press;
        EXPECT_EQ(tool_->currentRoad, avenue);
        EXPECT_EQ(Line(1), "Allee");
        EXPECT_EQ(map_->rm_s, avenue);
    }
    const auto& first = tool_->cmdTechlevel[0]->gadget;
    Click(first->GetX(1), first->GetY(1));
    EXPECT_EQ(tool_->getSelectedTechlevel(), 1);
    EXPECT_EQ(SelectedCount(*tool_), 1);
    EXPECT_EQ(map_->rm_s, path);
}

TEST_F(BuildToolTest, TheMapIsInTheModeExactlyInTheFramesTheChoiceCanBePaid)
{
    struct Step {
        float money;
        char mode;
    };
    struct Case {
        const char* name;
        bool road;
        float price;
        std::vector<Step> steps;
    };
    // The map is in the mode only while the money is at least the price: 399.5 against 400 is out,
    // 400 is in, and a free street stays in even with -100.
    const std::vector<Case> cases = {
        {"home of 400",
         false,
         400,
         {{100000, 'b'}, {399.5f, '-'}, {400, 'b'}, {50, '-'}, {-20, '-'}, {1000, 'b'}}},
        {"street of 8", true, 8, {{8, 'r'}, {7.99f, '-'}, {7.99f, '-'}, {9, 'r'}}},
        {"free street", true, 0, {{-100, 'r'}, {0, 'r'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.road) {
            StartRoads({Street(0, "S", c.price)});
        } else {
            // The building's price is an int, so only whole prices are tried here.
            StartBuildings({Building("residentalbuilding", "H", 1, static_cast<int>(c.price), 2)});
        }
        for (size_t i = 0; i < c.steps.size(); ++i) {
            map_->setMoney(c.steps[i].money);
            // Money set, then one Update per frame, which puts the map in or out of the mode.
            tool_->Update();
            EXPECT_EQ(Mode(), c.steps[i].mode) << "frame " << i;
        }
        tool_->hideTool();
    }
    // A hidden tool leaves the map alone.
    map_->BeginDestroyMode();
    tool_->Update();
    EXPECT_EQ(Mode(), 'd');
}

TEST_F(BuildToolTest, ARoadDragSurvivesTheCallsOfEveryFrame)
{
    StartRoads({Street(0, "Feldweg", 8)});
    float sx = 0, sy = 0;
    // The middle of tile 4, 5 in screen coordinates, rounded, starts a road drag there.
    map_->iso->ToIso(4.5f, 5.5f, sx, sy);
    map_->_UpdateRoadMode(static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)), 1);
    ASSERT_EQ(map_->rm_mode, 1);
    // Five frames of Update must not end the drag or move its start tile.
    for (int frame = 0; frame < 5; ++frame) tool_->Update();
    EXPECT_EQ(map_->rm_mode, 1);
    EXPECT_EQ(map_->rm_sx, 4);
    EXPECT_EQ(map_->rm_sy, 5);
}

TEST_F(BuildToolTest, TheCloseButtonEndsTheModeAndHidesTheTool)
{
    tool_->SetPosition(200, 200);
    StartRoads({Street(0, "Feldweg", 8)});
    clock_.Advance(600);
    Frame();
    ASSERT_EQ(Mode(), 'r');
    const auto& close = tool_->cmdClose->gadget;
    // Clicking close at its screen place hides the tool and ends road mode.
    Click(close->GetX(1), close->GetY(1));
    EXPECT_EQ(tool_->isVisible(), 0);
    EXPECT_EQ(Mode(), '-');
    // Every button of the tool is hidden with it, so no hotkey of it works.
    for (const auto& b : tool_->cmdTechlevel) EXPECT_EQ(b->gadget->isShowed(), 0);
    EXPECT_EQ(tool_->cmdClose->gadget->isShowed(), 0);
    EXPECT_EQ(tool_->cmdBuild->gadget->isShowed(), 0);
    EXPECT_EQ(tool_->cmdNext->gadget->isShowed(), 0);
}

TEST_F(BuildToolTest, SwitchingLaunchersKeepsAChoiceThatIsInTheNewList)
{
    auto a = Building("residentalbuilding", "A", 1, 1, 1);
    auto b = Building("residentalbuilding", "B", 1, 1, 1);
    auto c = Building("residentalbuilding", "C", 1, 1, 1);
    StartBuildings({a, b});
    tool_->nextBuilding();
    ASSERT_EQ(tool_->currentBuilding, b);
    // B is also in the new list, at place 2 of 2, so it stays chosen.
    StartBuildings({c, b});
    EXPECT_EQ(tool_->currentBuilding, b);
    EXPECT_EQ(Line(0), "2/2");
    // B is not in the new list, so the first choice, A, takes its place on the tool and the map.
    StartBuildings({a, c});
    EXPECT_EQ(tool_->currentBuilding, a);
    EXPECT_EQ(map_->bm_p, a);
}

TEST_F(BuildToolTest, DemolitionHidesTheTechLevelsAndAnotherModeShowsThemAgain)
{
    tool_->startDestroyTool();
    EXPECT_EQ(tool_->isVisible(), 1);
    EXPECT_EQ(Mode(), 'd');
    // Demolition shows the bulldozer image; the tech levels are hidden while close and next stay
    // shown.
    EXPECT_EQ(tool_->viewGadgetImageLayer->img, gui_->bulldozerImg);
    for (const auto& b : tool_->cmdTechlevel) EXPECT_EQ(b->gadget->isShowed(), 0);
    EXPECT_EQ(tool_->cmdClose->gadget->isShowed(), 1);
    EXPECT_EQ(tool_->cmdNext->gadget->isShowed(), 1);
    StartRoads({Street(0, "Feldweg", 8)});
    // Road mode shows the tech levels again.
    for (const auto& b : tool_->cmdTechlevel) EXPECT_EQ(b->gadget->isShowed(), 1);
    EXPECT_EQ(Mode(), 'r');
}

TEST_F(BuildToolTest, TheTouchPointerIsHiddenWithTheToolAndComesBackWithIt)
{
    auto pointer = PointerTool::Create(*gui_);
    auto tool = TBuildTool::Create(gui_, 20, map_, pointer, 70);
    tool->HIDE();
    pointer->HIDE();
    // The switch set to 1 with both hidden: starting the tool must show the pointer, even with
    // empty lists.
    tool->activeTouchMouseTool = 1;
    TBuildTool::StreetLevels levels;
    tool->startRoadTool(levels);
    EXPECT_EQ(pointer->isVisible(), 1);
    // The build button shows it too.
    pointer->HIDE();
    tool->cmdBuild->callGameFunc();
    EXPECT_EQ(pointer->isVisible(), 1);

    // Hiding the tool hides the pointer, and the switch stays 1 because the pointer was showing.
    tool->hideTool();
    EXPECT_EQ(pointer->isVisible(), 0);
    EXPECT_EQ(tool->activeTouchMouseTool, 1);
    tool->startRoadTool(levels);
    EXPECT_EQ(pointer->isVisible(), 1);

    // Hidden by the player before the tool closes: it stays hidden next time.
    pointer->HIDE();
    tool->hideTool();
    // The pointer was already hidden, so the switch turns 0 and later starts leave it hidden.
    EXPECT_EQ(tool->activeTouchMouseTool, 0);
    tool->startDestroyTool();
    EXPECT_EQ(pointer->isVisible(), 0);

    // Without a touch pointer tool the switch keeps what it was loaded with.
    tool_->activeTouchMouseTool = 1;
    tool_->startDestroyTool();
    tool_->hideTool();
    EXPECT_EQ(tool_->activeTouchMouseTool, 1);
    // The build button also runs when the tool has no pointer tool.
    tool_->cmdBuild->callGameFunc();
}

TEST_F(BuildToolTest, PlacedByThePreviewWindowWithoutCutting)
{
    // Fractional places are kept as given, not rounded, and the info window follows at 140 to the
    // right on screen.
    tool_->SetPosition(460.8f, 105.6f);
    float x = 0, y = 0;
    tool_->GetPosition(x, y);
    EXPECT_FLOAT_EQ(x, 460.8f);
    EXPECT_FLOAT_EQ(y, 105.6f);
    EXPECT_FLOAT_EQ(tool_->infoGadget->gadget->GetX(1), 460.8f + 140);
}

TEST_F(BuildToolTest, InfoLinesAreCentredAndSpreadOverTheInfoWindow)
{
    const std::string text = "Größe: 3*3";
    tool_->SetInfoText(text, 0, TBuildTool::Color_Blue);
    tool_->SetInfoText(text, 8, TBuildTool::Color_Yellow);
    // Indexes 9 and -1 are outside the nine lines and change nothing.
    tool_->SetInfoText("ignored", 9, 0);
    tool_->SetInfoText("ignored", -1, 0);
    const auto& top = tool_->infoTextLines[0];
    const auto& bottom = tool_->infoTextLines[8];
    const float w = static_cast<float>(platform::TextWidth(text));
    const float h = static_cast<float>(platform::TextHeight(text));
    ASSERT_GT(w, 0);
    EXPECT_FLOAT_EQ(top->Width, w);
    // Line 0's middle 40.5 pixels (0.675 x 60) above the window's middle,
    // line 8's 34.5 (0.575 x 60) below it.
    EXPECT_FLOAT_EQ(top->handle_x, std::trunc(w / 2));
    EXPECT_FLOAT_EQ(top->handle_y, std::trunc(40.5f + h / 2));
    EXPECT_FLOAT_EQ(bottom->handle_y, std::trunc(-34.5f + h / 2));
    EXPECT_EQ(top->formation->rgba, gui_->textCol_blue);
    EXPECT_EQ(bottom->formation->rgba, gui_->textCol_yellow);
    // An unknown colour index leaves the line without a colour.
    tool_->SetInfoText(text, 8, 7);
    EXPECT_FALSE(bottom->formation->rgba);
    for (size_t i = 1; i < 8; ++i) EXPECT_EQ(tool_->infoTextLines[i]->str, "");
}

TEST_F(BuildToolTest, ThePreviewScalesAnImageIntoTheWindowAndCentresItWhateverItsHandle)
{
    // 40 x 20 with its handle far off the middle.
    platform::ImagePtr image = gui_test::MakeImage(40, 20);
    image->SetHandle(30, 5);
    tool_->setIcon(image);
    const auto& picture = tool_->viewGadgetImageLayer;
    float kx = 0, ky = 0;
    picture->formation->GetScale(kx, ky);
    // The longer side, 40, is scaled to sqrt(2) x 0.95 x 70, so k = 94.05 / 40, about 2.35.
    const float k = std::sqrt(2.0f) * 0.95f * 70 / 40;
    EXPECT_FLOAT_EQ(kx, k);
    EXPECT_FLOAT_EQ(ky, k);
    EXPECT_FLOAT_EQ(picture->formation->GetAlpha(), 1.0f);

    // Drawn at the preview's middle, the image's box is centred on it.
    platform::StartRecording(640, 480);
    picture->Draw(300, 200);
    const std::vector<platform::DrawRecord> records = platform::StopRecording();
    ASSERT_EQ(records.size(), 1u);
    const platform::DrawRecord& r = records[0];
    // The box's left and top edges are the drawn point minus the handle 30, 5 at scale; half of 40
    // by 20 from there must land on 300, 200.
    const float left = r.x - 30 * r.scaleX;
    const float topEdge = r.y - 5 * r.scaleY;
    EXPECT_NEAR(left + 20 * r.scaleX, 300, 0.01);
    EXPECT_NEAR(topEdge + 10 * r.scaleY, 200, 0.01);

    // A null icon hides the picture through alpha 0.
    tool_->setIcon(nullptr);
    EXPECT_FLOAT_EQ(picture->formation->GetAlpha(), 0.0f);
}
