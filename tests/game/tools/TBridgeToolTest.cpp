/*
 * Tests of the bridge tool, which opens a window for a newly built line of roads whose street
 * offers more than one bridge kind, and pages through those kinds. The BridgeTest fixture lays a
 * river of tiles across the map, builds lines through the road layer, and reads back the window's
 * single text and each road's bridgeKind. Each test hands a line to startTool, then drives it
 * through callNext, callPrv, callOk, clicks or roadRemoved, and checks the window's visibility,
 * its "name (i/n)" text and which pieces changed kind. The last test checks the window's layer
 * order, where its buttons sit on a circle, and the drawn sample.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoad.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "city/terrain/TGroundLayer.h"
#include "game/tools/TBridgeTool.h"
#include "tests/city/StreetSupport.h"
#include "tests/game/tools/ToolFixture.h"

using tools_test::PanelTest;

namespace {

using RoadList = std::vector<std::shared_ptr<TRoad>>;

// A 16 x 16 land map with a river across tiles x = 4 to 6; a line along
// row 5 from x = 1 to 9 bridges it from 3 to 7.
class BridgeTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        TLayer& map = Map(16);
        if (!map.RoadLayer) map.RoadLayer = TRoadLayer::_create(&map);
        auto land = std::make_shared<TPicturePlugin>();
        land->setStructureTyp("ground");
        auto water = std::make_shared<TPicturePlugin>();
        water->setStructureTyp("water");
        // Columns 4 to 6 get tile index 1 with the water plugin and every other column index 0
        // with land, in all 16 rows, so any line along a row meets the river at the same x.
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                map.GroundLayer->_SetTile(x, y, x >= 4 && x <= 6 ? 1 : 0,
                                          x >= 4 && x <= 6 ? water : land);
        tool_ = TBridgeTool::Create(gui_, 20, 70);
        ASSERT_TRUE(tool_);
        // Hidden at once, so each test starts with isVisible() at 0 and only startTool can open
        // the window.
        tool_->hideAtOnce();
    }

    // The number of names is passed to TestStreet as the count of bridge kinds, and the names then
    // replace its bridgeNames, so a test can drop one name afterwards.
    static std::shared_ptr<TStreet> Street(int level, std::vector<std::string> names)
    {
        auto street = road_test::TestStreet(level, static_cast<int>(names.size()));
        street->bridgeNames = std::move(names);
        return street;
    }

    // One x, y pair per tile along row 5; with the defaults 1 to 9 the road layer returns nine
    // slots, slot i at x = i + 1, so slot 4 is tile 5 in mid-river.
    RoadList Build(const std::shared_ptr<TStreet>& street, int x0 = 1, int x1 = 9)
    {
        std::vector<int> points;
        for (int x = x0; x <= x1; ++x) points.insert(points.end(), {x, 5});
        return map_->RoadLayer->BuildRoad(street, points, 1, 0);
    }

    // The line's text as shown in the window.
    std::string Text() const
    {
        // Any count but one, including none, reads as "(none)", so a missing or doubled text shows
        // up in the comparison.
        if (tool_->viewGadgetTextLayer->countContents() != 1) return "(none)";
        auto text = std::dynamic_pointer_cast<TCText>(tool_->viewGadgetTextLayer->getContent(0));
        return text ? text->str : "(not a text)";
    }

    std::vector<int> Kinds(const RoadList& line) const
    {
        // A null slot reads as -1, telling an empty slot from kind 0.
        std::vector<int> kinds;
        for (const auto& road : line) kinds.push_back(road ? road->bridgeKind : -1);
        return kinds;
    }

    std::shared_ptr<TBridgeTool> tool_;
};

}  // namespace

TEST_F(BridgeTest, OpensForABridgeOfAStreetWithAChoice)
{
    // Each row gives the street's names and bridgeAble flag, the stretch of row 5 to build, and
    // whether the window opens with which text; in these rows it opens only over water, with two
    // or more names and bridgeAble 1.
    const struct {
        const char* what;
        std::vector<std::string> names;
        int bridgeAble;
        int x0, x1;  // the line along row 5
        bool opens;
        const char* text;
    } cases[] = {
        {"three kinds over water", {"A", "B", "C"}, 1, 1, 9, true, "A (1/3)"},
        {"two kinds over water", {"Holzbrücke", "Stahlbrücke"}, 1, 1, 9, true, "Holzbrücke (1/2)"},
        {"one kind", {"A"}, 1, 1, 9, false, ""},
        {"a line on land only", {"A", "B", "C"}, 1, 8, 12, false, ""},
        {"a street that carries no bridges", {"A", "B"}, 0, 1, 9, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto street = Street(0, c.names);
        street->bridgeAble = c.bridgeAble;
        // Each case on a fresh stretch of river: the map keeps older roads.
        for (int x = 0; x < 16; ++x) map_->RoadLayer->_Clear(x, 5, 1);
        tool_->startTool(Build(street, c.x0, c.x1));
        EXPECT_EQ(tool_->isVisible(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(Text(), c.text);
        }
        // OK after every case, so the next one starts hidden; a case that never opened has no line
        // for it to act on.
        tool_->callOk();
    }
}

TEST_F(BridgeTest, NextAndPreviousWrapAndChangeOnlyTheBridgePiecesAtOnce)
{
    const RoadList line = Build(Street(0, {"A", "B", "C"}));
    ASSERT_EQ(line.size(), 9u);
    tool_->startTool(line);
    ASSERT_EQ(tool_->isVisible(), 1);

    // The window is placed and one frame is drawn before clicking, so the click lands on the
    // buttons' places on screen.
    tool_->SetPosition(300, 200);
    Frame();
    ClickOn(tool_->cmdNext);
    EXPECT_EQ(Text(), "B (2/3)");
    // Tiles 3 to 7 are the bridge; 1, 2, 8 and 9 plain road.
    EXPECT_EQ(Kinds(line), (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0}));
    // From B, two more steps reach C and then wrap past the third kind back to A.
    tool_->callNext();
    tool_->callNext();
    EXPECT_EQ(Text(), "A (1/3)");
    EXPECT_EQ(Kinds(line)[4], 0);
    // Previous from the first kind wraps to the last one, C, which is kind 2.
    ClickOn(tool_->cmdPrv);
    EXPECT_EQ(Text(), "C (3/3)");
    EXPECT_EQ(Kinds(line)[4], 2);

    ClickOn(tool_->cmdOk);
    EXPECT_EQ(tool_->isVisible(), 0);
    // OK closes the window and drops the line it was working on.
    EXPECT_TRUE(tool_->currentBridge.empty());
    EXPECT_EQ(Kinds(line), (std::vector<int>{0, 0, 2, 2, 2, 2, 2, 0, 0})) << "the kind stays";
    tool_->callOk();  // with no line at hand: nothing
    EXPECT_EQ(tool_->isVisible(), 0);
}

TEST_F(BridgeTest, DemolishingAPieceClosesTheWindowKeepingTheKind)
{
    const RoadList line = Build(Street(0, {"A", "B", "C"}));
    tool_->startTool(line);
    // One step on sets the bridge pieces to kind 1.
    tool_->callNext();
    // A plain road of the line going does not close it.
    map_->RoadLayer->_Clear(1, 5, 1);
    tool_->roadRemoved({line[0]});
    EXPECT_EQ(tool_->isVisible(), 1);

    // Tile 5 is slot 4, a bridge piece; losing it closes the window.
    map_->RoadLayer->_Clear(5, 5, 1);
    tool_->roadRemoved({line[4]});
    EXPECT_EQ(tool_->isVisible(), 0);
    EXPECT_EQ(line[3]->bridgeKind, 1);
    EXPECT_TRUE(tool_->currentBridge.empty());
}

TEST_F(BridgeTest, EmptySlotsAreSkippedAndALineWithoutRoadsLeavesItHidden)
{
    const RoadList line = Build(Street(0, {"A", "B"}));
    // Null, the five bridge pieces (slots 2 to 6, tiles 3 to 7), null: the nulls at both ends must
    // be skipped.
    RoadList holed = {nullptr};
    holed.insert(holed.end(), line.begin() + 2, line.begin() + 7);
    holed.push_back(nullptr);
    tool_->startTool(holed);
    EXPECT_EQ(tool_->isVisible(), 1);
    EXPECT_EQ(Text(), "A (1/2)");
    tool_->callNext();
    EXPECT_EQ(line[2]->bridgeKind, 1);
    tool_->roadRemoved({});
    tool_->callOk();

    // Neither an empty list nor a list of nulls opens the window, and every call made afterwards
    // has no line to act on.
    for (const RoadList& nothing : {RoadList{}, RoadList{nullptr, nullptr}}) {
        tool_->startTool(nothing);
        EXPECT_EQ(tool_->isVisible(), 0);
        tool_->roadRemoved(nothing);
        tool_->callNext();
        tool_->callPrv();
        tool_->callOk();
    }
}

TEST_F(BridgeTest, TheBridgeStreetIsThatOfThePiecesNotOfAnOlderRoadInTheFirstSlot)
{
    // A road of a higher street stays where the new line starts.
    auto higher = Street(1, {"H1", "H2", "H3"});
    map_->RoadLayer->_SetTile(higher, 1, 5, {});
    const RoadList line = Build(Street(0, {"L1", "L2"}));
    // Building over tile 1 keeps the older road of the higher street in slot 0.
    ASSERT_EQ(line[0]->s, higher);
    tool_->startTool(line);
    ASSERT_EQ(tool_->isVisible(), 1);
    EXPECT_EQ(Text(), "L1 (1/2)");
    // Previous from 1 of 2 wraps to 2, which is kind 1.
    tool_->callPrv();
    EXPECT_EQ(Text(), "L2 (2/2)");
    EXPECT_EQ(line[4]->bridgeKind, 1);
}

TEST_F(BridgeTest, AStreetWithMoreImagesThanNamesShowsTheMissingNameAsUnnamed)
{
    auto street = Street(0, {"A", "B"});
    // With one name removed, the second kind has no name left.
    street->bridgeNames.pop_back();
    tool_->startTool(Build(street));
    tool_->callNext();
    EXPECT_EQ(Text(), "unnamed bridge (2/2)");
}

TEST_F(BridgeTest, ButtonsSideBySideUnderTheWindowAndTheSampleAlongTheDiagonal)
{
    // The window's layers, bottom to top.
    auto group = std::dynamic_pointer_cast<TCGroup>(tool_->viewGadget->gadget->getState0Content());
    ASSERT_TRUE(group);
    // Four contents; the other three are checked by their index.
    ASSERT_EQ(group->countContents(), 4);
    EXPECT_EQ(group->getContent(1), tool_->viewGadgetBorderLayer);
    EXPECT_EQ(tool_->viewGadgetBorderLayer->img, gui_->preview_bridgeBorderImg);
    EXPECT_EQ(group->getContent(2), tool_->viewGadgetImageLayer);
    EXPECT_EQ(group->getContent(3), tool_->viewGadgetTextLayer);
    // The text sits 0.33 x 70 = 23.1 above the window's middle.
    EXPECT_FLOAT_EQ(tool_->viewGadgetTextLayer->handle_y, -0.33f * 70);

    // On the circle of radius 90, one step of 360 x 40 / (2 pi 90) degrees
    // apart, the middle one straight below.
    const double step = 360.0 * 40 / (2 * 3.14159265358979 * 90) * 3.14159265358979 / 180;
    const struct {
        TGUIGadgetPtr button;
        double angle;
    } places[] = {{tool_->cmdNext, 3.14159265358979 / 2 - step},
                  {tool_->cmdOk, 3.14159265358979 / 2},
                  {tool_->cmdPrv, 3.14159265358979 / 2 + step}};
    for (const auto& p : places) {
        EXPECT_NEAR(p.button->gadget->GetX(0), 90 * std::cos(p.angle), 1e-3);
        EXPECT_NEAR(p.button->gadget->GetY(0), 90 * std::sin(p.angle), 1e-3);
    }
    EXPECT_LT(tool_->cmdNext->gadget->GetX(0), 40) << "next on the right";

    // Each frame of the first kind's strip in a colour of its own.
    auto street = Street(0, {"A", "B"});
    const platform::ImagePtr& strip = street->bridgeImages[0];
    // Frame f gets f as its low byte, so the pixel read back tells which frame a piece shows.
    for (int f = 0; f < 19; ++f) {
        strip->Lock(f)->Fill(0xFF000000u | static_cast<uint32_t>(f));
        strip->Unlock(f);
    }
    tool_->startTool(Build(street));
    auto& pieces = tool_->viewGadgetImageLayer->getContents();
    ASSERT_EQ(pieces.size(), 12u);
    const int frames[12] = {3, 14, 18, 12, 17, 13, 16, 12, 17, 14, 18, 2};
    // Scale 70 / (4.9 x the half tile's diagonal); each piece's tile point
    // 16 x k, 8 x k - 10.5 from the middle, its frame centred on it.
    const float s = static_cast<float>(70 / (4.9 * std::sqrt(16.0 * 16 + 8 * 8)));
    // Twelve pieces in pairs on steps -3 to 3, so for k = -3 the handle is 16 + 48 = 64 across and
    // -(-24 - 10.5) = 34.5 down.
    const int steps[12] = {-3, -2, -2, -1, -1, 0, 0, 1, 1, 2, 2, 3};
    for (size_t i = 0; i < 12; ++i) {
        auto piece = std::dynamic_pointer_cast<TCPicture>(pieces[i]);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->img->FramePixmap(0)->ReadPixel(16, 24),
                  0xFF000000u | static_cast<uint32_t>(frames[i]))
            << i;
        EXPECT_FLOAT_EQ(piece->handle_x, 16.0f - 16.0f * static_cast<float>(steps[i])) << i;
        EXPECT_FLOAT_EQ(piece->handle_y, -(8.0f * static_cast<float>(steps[i]) - 10.5f)) << i;
        float fx = 0, fy = 0;
        piece->formation->GetScale(fx, fy);
        EXPECT_FLOAT_EQ(fx, s);
    }
}
