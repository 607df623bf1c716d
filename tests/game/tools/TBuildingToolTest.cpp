/*
 * Checks the inspector window that TBuildingTool opens on one building: the info lines it writes
 * and their colours, how they are laid out, the influence and people buttons each tab makes, and
 * the opening, jumping, highlighting and closing behaviour. The fixture makes a 24-tile map with
 * prepared land and a date formatter, then creates the tool hidden at (320, 240) and runs one
 * frame. Each test places finished buildings by hand, fills them with waiting residents through
 * the building's own registration calls, and opens the tool with startBuildingTool. Lines() reads
 * the view layer back as text plus colour, so a whole panel can be compared as one vector.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/buildings/THabitant.h"
#include "city/buildings/THabitantPool.h"
#include "city/map/TISO.h"
#include "city/roads/TRoadLayer.h"
#include "city/terrain/TInfluenceLayer.h"
#include "game/tools/TBuildingTool.h"
#include "platform/Conv.h"
#include "platform/Graphics.h"
#include "tests/city/BuildingFixture.h"
#include "tests/game/tools/ToolFixture.h"

using tools_test::PanelTest;

namespace {

// Date formatter given to the map; it ignores the object and writes "W<weekday>
// <day>.<month>.<year>". In the first case below, a build start day of 4 is expected to read "W5
// 5.1.1".
std::string Date(platform::Object*, int weekday, int day, int month, int year)
{
    return platform::FormatC("W%d %d.%d.%d", weekday, day, month, year);
}

// One drawn text line with its RGB colour; the defaulted == lets EXPECT_EQ compare whole panels.
struct Line {
    std::string text;
    int r, g, b;
    bool operator==(const Line&) const = default;
};

// Lets gtest print a Line, so a failed comparison shows both the text and the colour.
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << '"' << line.text << "\" (" << line.r << ", " << line.g << ", " << line.b << ")";
}

// The colours the fixture gives the hub.
const Line kDefault{"", 40, 40, 40}, kRed{"", 100, 40, 40}, kGreen{"", 40, 100, 40},
    kYellow{"", 100, 100, 40};
// Takes only the RGB of a colour constant and pairs it with the given text; the constant's own
// empty text is dropped.
Line L(const std::string& text, const Line& colour)
{
    return {text, colour.r, colour.g, colour.b};
}

// A 24 x 24 map with roads and influences, buildings placed by hand, the
// inspector at (320, 240).
class InspectorTest : public PanelTest {
protected:
    // Each test starts from a closed window at a known screen position on a fresh map.
    void SetUp() override
    {
        PanelTest::SetUp();
        TLayer& map = Map(24);
        building_test::PrepareLand(map);
        // The object pointer is nullptr because Date never uses it.
        map.setGetRealDateFunc({&Date, nullptr});
        tool_ = TBuildingTool::Create(gui_, 12, 20, &map, 70);
        ASSERT_TRUE(tool_);
        tool_->hideAtOnce();
        tool_->SetPosition(320, 240);
        Frame();
    }

    // A building already complete at tile (x, y), made by the fixture helper on this test's map.
    std::shared_ptr<TBuilding> Finished(const std::shared_ptr<TPicturePlugin>& p, int x, int y)
    {
        return building_test::FinishedBuilding(*map_, p, x, y);
    }
    std::shared_ptr<THabitant> Person()
    {
        return building_test::WaitingResident(*map_->habitantPool);
    }
    // Registers n fresh waiting residents through the building's pool callback, the same way the
    // pool would move them in.
    void MoveIn(const std::shared_ptr<TBuilding>& home, int n)
    {
        for (int i = 0; i < n; ++i) home->poolCallbackFuncRegHabitant(Person());
    }
    // The workplace counterpart of MoveIn: each call registers one new waiting person as a worker.
    void Hire(const std::shared_ptr<TBuilding>& work, int n)
    {
        for (int i = 0; i < n; ++i) work->_regWorker(Person());
    }

    // Walks the view layer's contents in drawing order and reads every content as a TCText with
    // its formation's colour.
    std::vector<Line> Lines() const
    {
        std::vector<Line> lines;
        for (const TContentPtr& c : tool_->viewGadgetContentLayer->getContents()) {
            auto text = std::dynamic_pointer_cast<TCText>(c);
            int r = 0, g = 0, b = 0;
            text->formation->GetColor(r, g, b);
            lines.push_back({text->str, r, g, b});
        }
        return lines;
    }
    // Returns an int so results compare directly with 0 and 1.
    static int Shown(const TGUIGadgetPtr& g) { return g->gadget->isShowed(); }
    // A press on a tab, then the tool's own update of the frame.
    void Press(const TGUIGadgetPtr& tab)
    {
        ClickOn(tab);
        tool_->Update();
    }

    // The tool under test, created again in each SetUp.
    std::shared_ptr<TBuildingTool> tool_;
};

}  // namespace

TEST_F(InspectorTest, InfoLinesAndTheirColours)
{
    using building_test::Home;
    using building_test::Shop;
    // Each case sets a building's people, satisfaction and build state, then expects the exact
    // line list. Colours follow satisfaction: 0.49 is red, 0.5 and 0.75 are yellow, 1.0 is green.
    // A finished building shows five lines. A building in build mode shows progress and the days
    // left. A start day of -1 shows only the preparation line.
    const struct {
        const char* what;
        std::shared_ptr<TPicturePlugin> plugin;
        int people;
        float satisfaction;
        int inBuildMode, buildStartDay;
        float progress;
        std::vector<Line> lines;
    } cases[] = {
        {"a home, 3 of 10",
         Home(10),
         3,
         0.75f,
         0,
         4,
         1,
         {L("Haus residentalbuilding", kDefault), L("Zufriedenheit: 75%", kYellow),
          L("Einwohner: 3/10", kYellow), L("Fahrende Autos: 0", kDefault),
          L("Bau: W5 5.1.1", kDefault)}},
        {"an empty home",
         Home(10),
         0,
         0.49f,
         0,
         0,
         1,
         {L("Haus residentalbuilding", kDefault), L("Zufriedenheit: 49%", kRed),
          L("Einwohner: 0/10", kRed), L("Fahrende Autos: 0", kDefault),
          L("Bau: W1 1.1.1", kDefault)}},
        {"a home for nobody is full",
         Home(0),
         0,
         1.0f,
         0,
         0,
         1,
         {L("Haus residentalbuilding", kDefault), L("Zufriedenheit: 100%", kGreen),
          L("Einwohner: 0/0", kGreen), L("Fahrende Autos: 0", kDefault),
          L("Bau: W1 1.1.1", kDefault)}},
        {"a shop, 7 of 8",
         Shop(8),
         7,
         0.5f,
         0,
         0,
         1,
         {L("Haus commercialbuilding", kDefault), L("Zufriedenheit: 50%", kYellow),
          L("Arbeiter: 7/8", kYellow), L("Fahrende Autos: 0", kDefault),
          L("Bau: W1 1.1.1", kDefault)}},
        {"half built over 30 days",
         Home(10),
         0,
         0,
         1,
         2,
         0.5f,
         {L("Haus residentalbuilding", kDefault), L("Im Bau: 50%", kYellow),
          L("(15 Tage verbleiben)", kYellow), L("Bau: W3 3.1.1", kDefault)}},
        {"half built over more days than an int counts",
         [] {
             auto slow = Home(10);
             // 3e38 is close to the float maximum, so half of it is far above what an int holds.
             // The expected line shows 2147483647, the int maximum.
             slow->constructionTime = 3e38f;
             return slow;
         }(),
         0,
         0,
         1,
         2,
         0.5f,
         {L("Haus residentalbuilding", kDefault), L("Im Bau: 50%", kYellow),
          L("(2147483647 Tage verbleiben)", kYellow), L("Bau: W3 3.1.1", kDefault)}},
        {"not started",
         Shop(8),
         0,
         0,
         1,
         -1,
         0,
         {L("Haus commercialbuilding", kDefault), L("Bau wird vorbereitet", kYellow)}},
    };
    // Each case's building stays on the map, so every case gets its own spot, stepping x along row
    // 2.
    int x = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = Finished(c.plugin, x, 2);
        x += 3;
        // The people count becomes residents ("Einwohner") in a home and workers ("Arbeiter")
        // elsewhere.
        if (b->isResidentalBuilding())
            MoveIn(b, c.people);
        else
            Hire(b, c.people);
        // These fields are set after placing and registering, so they override whatever Finished
        // and the registrations left, just before startBuildingTool reads them.
        b->satisfactionAverage = c.satisfaction;
        b->inBuildMode = c.inBuildMode;
        b->buildStartDay = c.buildStartDay;
        b->buildingProgress = c.progress;
        // The lines are built by this call itself; no Update is needed before reading them.
        tool_->startBuildingTool(b);
        EXPECT_EQ(Lines(), c.lines);
        // Only a finished building has the other two tabs.
        EXPECT_EQ(Shown(tool_->tabInfluence), c.inBuildMode ? 0 : 1);
        EXPECT_EQ(Shown(tool_->tabPeople), c.inBuildMode ? 0 : 1);
        EXPECT_EQ(Shown(tool_->tabInfo), 1);
    }
}

// 0.29 in single precision lies just below 0.29: every line shows 29, as the
// status panel and the info-mode tooltip do.
TEST_F(InspectorTest, EverySatisfactionReadsAsTheStatusPanelShowsIt)
{
    auto home = Finished(building_test::Home(10), 4, 4);
    MoveIn(home, 1);
    home->satisfactionAverage = 0.29f;
    // The resident's own satisfaction appears only in its people button tooltip, which is checked
    // below.
    home->habitants[0]->satisfaction = 0.57f;
    tool_->startBuildingTool(home);
    EXPECT_EQ(Lines()[1], L("Zufriedenheit: 29%", kRed));

    Press(tool_->tabInfluence);
    // On the influence tab the building's average is split over two lines, with the colour on the
    // number alone.
    EXPECT_EQ(Lines(), (std::vector<Line>{L("Zufriedenheit:", kDefault), L("29%", kRed)}));

    Press(tool_->tabPeople);
    // Asserted first, because the next line indexes the first button.
    ASSERT_EQ(tool_->cmdPeoples.size(), 1u);
    EXPECT_EQ(tool_->cmdPeoples[0]->tooltip.back(), "(57% Zufriedenheit)");
}

TEST_F(InspectorTest, TheLinesAreCentredOneTextHeightApart)
{
    auto b = Finished(building_test::Home(10), 4, 4);
    tool_->startBuildingTool(b);
    const auto& texts = tool_->viewGadgetContentLayer->getContents();
    ASSERT_EQ(texts.size(), 5u);
    // The first text's height is used as the line spacing for every line.
    const float h = texts[0]->getHeight();
    ASSERT_GT(h, 0);
    // Five lines: the middle one on the centre, the others two and one
    // heights above and below it.
    for (size_t i = 0; i < 5; ++i) {
        // handle_x is half the width, truncated, so each line is centred horizontally on the
        // window.
        EXPECT_EQ(texts[i]->handle_x, std::trunc(texts[i]->getWidth() / 2));
        // Offsets run from +2h down to -2h. For h = 10 the handles are 25, 15, 5, -5 and -15.
        EXPECT_EQ(texts[i]->handle_y, std::trunc(h / 2 + (2.0f - static_cast<float>(i)) * h)) << i;
    }
    // Two lines: half a height above and below the centre.
    tool_->_setInfoText({"a", "b"}, {});
    // With two lines the offsets are +0.5h and -0.5h. For h = 10 the handles are 10 and 0.
    EXPECT_EQ(tool_->viewGadgetContentLayer->getContent(0)->handle_y, std::trunc(h / 2 + h / 2));
    EXPECT_EQ(tool_->viewGadgetContentLayer->getContent(1)->handle_y, std::trunc(h / 2 - h / 2));
}

TEST_F(InspectorTest, SatisfactionColoursAndBorderByKind)
{
    const struct {
        float satisfaction;
        std::shared_ptr<TCRGBA> colour;
    } colours[] = {{0.49f, gui_->textCol_red},
                   {0.5f, gui_->textCol_yellow},
                   {0.99f, gui_->textCol_yellow},
                   {1.0f, gui_->textCol_green}};
    // Band edges as tested: below 0.5 is red, 0.5 up to 0.99 is yellow, and 1.0 is green. The
    // function returns the hub's own colour objects, so pointers are compared.
    for (const auto& c : colours) EXPECT_EQ(tool_->_getSatisfactionColor(c.satisfaction), c.colour);

    const struct {
        const char* kind;
        platform::ImagePtr border;
    } borders[] = {{"residentalbuilding", gui_->preview_greenBorderImg},
                   {"commercialbuilding", gui_->preview_blueBorderImg},
                   {"industrialbuilding", gui_->preview_yellowBorderImg},
                   {"publicbuilding", gui_->preview_greyBorderImg},
                   {"publicpark", gui_->preview_parkBorderImg},
                   {"award", gui_->preview_awardBorderImg},
                   {"ground", nullptr}};
    for (const auto& c : borders) {
        auto plugin = building_test::BuildingPlugin(c.kind, 1, 1, 4);
        // The border image is chosen from the plugin's kind, and "ground" is expected to get no
        // image at all.
        tool_->redrawBorder(plugin.get());
        EXPECT_EQ(tool_->viewGadgetColorLayer->img, c.border) << c.kind;
    }
}

TEST_F(InspectorTest, InfluenceButtonsAreMadeOnceAndTellHowWellEachNeedIsMet)
{
    auto plugin = building_test::Home(10);
    // Every need is zero except index 12.
    InfluenceBytes needs{};
    needs[12] = 20;  // air pollution up to 20 is fine
    plugin->influenceMask = TInfluenceMask::CreateFromValues(needs, 1);
    // The default mask is given its own copy of the mask just set.
    plugin->defaultInfluenceMask = plugin->influenceMask->Copy(0);
    auto b = Finished(plugin, 6, 6);
    // 80 of pollution: 20 of the 80 clean air it needs.
    map_->InfluenceLayer->arr[6][6][12] = 80;
    b->satisfactionAverage = 0.25f;
    tool_->startBuildingTool(b);
    EXPECT_TRUE(tool_->cmdInfluences.empty()) << "made when the tab is first shown";

    Press(tool_->tabInfluence);
    EXPECT_EQ(tool_->getSelectedTab(), tool_->tabInfluence);
    EXPECT_EQ(tool_->tabInfo->gadget->State, 0);
    // One button is made for each of the 15 influence indices.
    ASSERT_EQ(tool_->cmdInfluences.size(), 15u);
    EXPECT_EQ(tool_->cmdInfluences[12]->tooltip,
              (std::vector<std::string>{"Luftverschmutzung, ", "zu 25% erfüllt"}));
    // Index 0 has a need of 0, so it reads as fully met.
    EXPECT_EQ(tool_->cmdInfluences[0]->tooltip,
              (std::vector<std::string>{"Wasser, ", "zu 100% erfüllt"}));
    // arrInfluences keeps the same fraction the tooltip shows: 0.25.
    EXPECT_FLOAT_EQ(tool_->arrInfluences[12], 0.25f);
    // A satisfaction of 0.25 falls in the red band.
    EXPECT_EQ(Lines(), (std::vector<Line>{L("Zufriedenheit:", kDefault), L("25%", kRed)}));
    // On a circle of radius 58, the first to the right, then clockwise.
    EXPECT_EQ(tool_->cmdInfluences[0]->gadget->GetX(0), 58);
    EXPECT_EQ(tool_->cmdInfluences[0]->gadget->GetY(0), 0);
    // 15 buttons are 360 / 15 = 24 degrees apart, so index 4 sits at 96 degrees. Screen y grows
    // downwards, which makes the order clockwise.
    EXPECT_EQ(tool_->cmdInfluences[4]->gadget->GetX(0), std::trunc(58 * std::cos(96 * M_PI / 180)));
    EXPECT_EQ(tool_->cmdInfluences[4]->gadget->GetY(0), std::trunc(58 * std::sin(96 * M_PI / 180)));
    for (const auto& button : tool_->cmdInfluences) EXPECT_EQ(Shown(button), 1);

    // The vector is kept so the next press can show the buttons were reused, not rebuilt.
    const auto first = tool_->cmdInfluences;
    Press(tool_->tabInfo);
    // Leaving the tab hides its buttons but keeps them.
    for (const auto& button : tool_->cmdInfluences) EXPECT_EQ(Shown(button), 0);
    Press(tool_->tabInfluence);
    EXPECT_EQ(tool_->cmdInfluences, first);

    // The icon and the smiley are drawn on each button.
    platform::StartRecording(640, 480);
    // The smiley image is drawn once per influence button, which gives 15 records.
    gui_->drawAll({}, {}, "");
    int smileys = 0;
    for (const auto& record : platform::StopRecording())
        if (record.image == gui_->smileysImg.get()) ++smileys;
    EXPECT_EQ(smileys, 15);
}

TEST_F(InspectorTest, PeopleButtonsRingTheWindowAndAreRemadeOnlyWhenThePeopleChange)
{
    auto shop = Finished(building_test::Shop(8), 8, 8);
    Hire(shop, 4);
    tool_->startBuildingTool(shop);
    Press(tool_->tabPeople);
    ASSERT_EQ(tool_->cmdPeoples.size(), 4u);
    // On a circle of radius 50, the first at the top, then clockwise.
    const float places[4][2] = {{0, -50}, {50, 0}, {0, 50}, {-50, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tool_->cmdPeoples[i]->gadget->GetX(0), places[i][0]) << i;
        EXPECT_EQ(tool_->cmdPeoples[i]->gadget->GetY(0), places[i][1]) << i;
    }
    // Both lines are yellow for 4 of 8 workers.
    EXPECT_EQ(Lines(), (std::vector<Line>{L("4 von max.", kYellow), L("8 Arbeitern", kYellow)}));
    EXPECT_EQ(tool_->cmdPeoples[0]->tooltip[1], "Arbeitslos");

    // No tab is pressed here: Update alone notices the new worker count and remakes all 7 buttons.
    Hire(shop, 3);
    tool_->Update();
    ASSERT_EQ(tool_->cmdPeoples.size(), 7u);
    EXPECT_EQ(tool_->cmdPeoples[0]->gadget->GetY(0), -50);
    // Button i sits at i * 360 / n - 90 degrees. For n = 7 and i = 2 that is about 12.9 degrees.
    const double a = (2 * 360.0 / 7 - 90) * M_PI / 180;
    EXPECT_EQ(tool_->cmdPeoples[2]->gadget->GetX(0), std::trunc(50 * std::cos(a)));
    EXPECT_EQ(tool_->cmdPeoples[2]->gadget->GetY(0), std::trunc(50 * std::sin(a)));

    const auto seven = tool_->cmdPeoples;
    // With the count unchanged, Update keeps the very same button objects.
    tool_->Update();
    EXPECT_EQ(tool_->cmdPeoples, seven) << "no change, the same buttons";

    // Removing the fourth worker leaves 6. The old buttons are unlisted, and arrPeoples is rebuilt
    // to match the shop's workers.
    shop->_delWorker(shop->workers[3]);
    tool_->Update();
    EXPECT_EQ(tool_->cmdPeoples.size(), 6u);
    EXPECT_FALSE(seven[0]->isListed()) << "the old buttons are gone";
    EXPECT_EQ(tool_->arrPeoples, shop->workers);

    // Jobless people all draw the one empty picture.
    platform::StartRecording(640, 480);
    // Two passes with 6 workers drawing the empty picture each give 12 records.
    gui_->drawAll({}, {}, "");
    gui_->drawAll({}, {}, "");
    int empty = 0;
    for (const auto& record : platform::StopRecording())
        if (record.image == tool_->noJobImage.get()) ++empty;
    EXPECT_EQ(empty, 12);
}

TEST_F(InspectorTest, OpeningClosingJumpingAndHighlighting)
{
    // The close and jump buttons side by side below the window, the tabs
    // centred on its upper left, on the circle of radius 70 + 20.
    EXPECT_EQ(tool_->cmdClose->gadget->GetX(0), -tool_->cmdJumpTo->gadget->GetX(0));
    EXPECT_EQ(tool_->cmdClose->gadget->GetY(0), tool_->cmdJumpTo->gadget->GetY(0));
    EXPECT_GT(tool_->cmdClose->gadget->GetY(0), 80);
    // The tabs sit on radius 70 + 20 = 90 at 225 degrees: 90 * cos(225 degrees) is about -63.6,
    // which truncates to -63.
    EXPECT_EQ(tool_->tabInfluence->gadget->GetX(0), -63);
    EXPECT_EQ(tool_->tabInfluence->gadget->GetY(0), -63);

    auto home = Finished(building_test::Home(10), 10, 10);
    tool_->startBuildingTool(home);
    EXPECT_EQ(tool_->isVisible(), 1);
    // Counts the window's animators, so a second start on the same building can be shown to add
    // none.
    const size_t wobbles = tool_->_mainGadget->gadgetAnimatorList.size();
    tool_->startBuildingTool(home);
    EXPECT_EQ(tool_->_mainGadget->gadgetAnimatorList.size(), wobbles) << "the same: no change";

    // Highlighted for the frame: the building marked on the map.
    map_->BuildingLayer->_bm_x.clear();
    tool_->Update();
    ASSERT_FALSE(map_->BuildingLayer->_bm_x.empty());
    EXPECT_EQ(map_->BuildingLayer->_bm_x[0], 10);

    // "Springe zu" glides the camera to the building in 200 ms.
    TLayer& map = *map_;
    // focusOnThis is called only to learn the camera target. The camera is then moved 300 right
    // and 100 down from it.
    map.focusOnThis(home, 0);
    const float tx = map.GetX(), ty = map.GetY();
    map.SetPosition(tx + 300, ty + 100, 0, 0);
    ClickOn(tool_->cmdJumpTo);
    clock_.Advance(100);
    map._updateMovement();
    // Halfway through the 200 ms the camera is still more than a pixel away from the target.
    EXPECT_GT(std::abs(map.GetX() - tx), 1);
    clock_.Advance(100);
    map._updateMovement();
    EXPECT_FLOAT_EQ(map.GetX(), tx);
    EXPECT_FLOAT_EQ(map.GetY(), ty);

    ClickOn(tool_->cmdClose);
    EXPECT_EQ(tool_->isVisible(), 0);
    // Closing also drops the building reference, so the following Update has no building to work
    // on.
    EXPECT_FALSE(tool_->currentBuilding);
    tool_->Update();  // closed: nothing
}

TEST_F(InspectorTest, ADemolishedBuildingClosesTheWindowBeforeItIsDrawnAgain)
{
    auto home = Finished(building_test::Home(10), 10, 10);
    MoveIn(home, 2);
    tool_->startBuildingTool(home);
    Press(tool_->tabPeople);
    // Clearing the tile demolishes the home, which makes it invalid.
    map_->ClearTile(10, 10);
    ASSERT_EQ(home->IsValid(), 0);
    // Update finds the building invalid and closes the window without being asked.
    tool_->Update();
    EXPECT_EQ(tool_->isVisible(), 0);
    EXPECT_FALSE(tool_->currentBuilding);
    // The selected tab stays for the next building.
    EXPECT_EQ(tool_->getSelectedTab(), tool_->tabPeople);

    platform::StartRecording(640, 480);
    for (int i = 0; i < 40; ++i) {
        // 40 frames of 50 ms give 2 seconds, so every closing animation has finished.
        clock_.Advance(50);  // the flying copy is gone after its flight
        Frame();
    }
    // Throws away the frames' records, so only the single drawAll after this is checked for the
    // home's green border.
    platform::TakeRecords();
    gui_->drawAll({}, {}, "");
    for (const auto& record : platform::StopRecording())
        EXPECT_NE(record.image, gui_->preview_greenBorderImg.get());
}

TEST_F(InspectorTest, NoToolIsKeptAliveByItsButtons)
{
    auto shop = Finished(building_test::Shop(8), 8, 8);
    Hire(shop, 2);
    tool_->startBuildingTool(shop);
    Press(tool_->tabInfluence);
    Press(tool_->tabPeople);
    std::weak_ptr<TBuildingTool> weak = tool_;
    // The weak pointer can expire only if no button made by either tab holds a strong reference to
    // the tool.
    tool_->Destroy();
    tool_ = nullptr;
    EXPECT_TRUE(weak.expired());
}
