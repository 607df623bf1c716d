// The build tool and the status panel inside the running game: a game on the
// content map in a copy of the program folder, played through posted input
// under the dummy driver, one frame at a time on a hand-moved clock.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/buildings/TBuilding.h"
#include "city/buildings/TBuildingLayer.h"
#include "city/config/TConfig.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/roads/TRoadLayer.h"
#include "city/roads/TStreet.h"
#include "game/GameState.h"
#include "game/TApplication.h"
#include "game/TGame.h"
#include "game/gui/TCOutlinedText.h"
#include "game/interface/TGameGUIElements.h"
#include "game/tools/TBuildTool.h"
#include "game/tools/TMainTool.h"
#include "game/tools/TStartBuildTool.h"
#include "game/tools/TTextFieldTool.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/game/interface/InterfaceFixture.h"
#include "touchkit/TEventReceiver.h"

using namespace platform;

namespace {

constexpr int kKey1 = 49, kKey2 = 50, kKey8 = 56, kKey9 = 57;
constexpr int kKeyR = 82, kKeyT = 84, kKeyZ = 90, kKeyU = 85, kKeyI = 73, kKeyX = 88, kKeyY = 89;

std::string ReadFile(const std::string& path)
{
    return ReadWholeFile(path).value_or("");
}

// The interface test's program folder and clock, with the content pack
// loaded and the game on the content map.
class GameInterfaceTest : public interface_test::InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // The layout as shipped, whatever earlier runs left in the program folder.
        ASSERT_TRUE(WriteFileAtomic("cfg/gadgets.cfg", ReadFile(QV_SOURCE_DIR "/cfg/gadgets.cfg")));
    }

    // The program's start: settings, display, content, interface, the game
    // on the content map.
    void Start()
    {
        app_ = TApplication::Create();
        ASSERT_TRUE(app_);
        app_->Init();
        ASSERT_EQ(app_->xmax, 640);
        app_->InitWindow();
        app_->loadResources(0);
        ASSERT_TRUE(app_->guiReady());
        game_ = TGame::CreateFromImage(app_.get(), "data/maps/128/001r.png");
        ASSERT_TRUE(game_);
        ui_ = game_->guiElements.get();
        ASSERT_TRUE(ui_ && ui_->buildTool && ui_->mainTool);
        map_ = game_->layer.get();
        Frame();
    }

    void Frame(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            clock_.Advance(16);
            game_->_render();
        }
    }
    // A key typed: the next frame's snapshot holds it, the frame after hands
    // it to the interface.
    void Key(int code)
    {
        PostSystemEvent(Event{EVENT_KEYDOWN, code});
        PostSystemEvent(Event{EVENT_KEYUP, code});
        Frame(2);
    }
    void ClickAt(float x, float y)
    {
        const int ix = static_cast<int>(std::lround(x));
        const int iy = static_cast<int>(std::lround(y));
        PostSystemEvent(Event{EVENT_MOUSEMOVE, 0, 0, ix, iy});
        Frame();
        PostSystemEvent(Event{EVENT_MOUSEDOWN, 1, 0, ix, iy});
        Frame();
        PostSystemEvent(Event{EVENT_MOUSEUP, 1, 0, ix, iy});
        Frame(3);
    }
    void ClickTile(int tx, int ty)
    {
        float sx = 0, sy = 0;
        map_->iso->ToIso(static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f, sx, sy);
        ClickAt(sx, sy);
    }
    void ClickOn(const TGUIGadgetPtr& g) { ClickAt(g->gadget->GetX(1), g->gadget->GetY(1)); }

    // A row of `length` land tiles along x with a free land row below it,
    // all shown on the map between the panels.
    bool FindPlot(int length, int& x0, int& y0) const
    {
        for (int y = 40; y < 90; ++y) {
            for (int x = 40; x < 90; ++x) {
                bool fits = map_->_WaterPercentage(x, y, length, 2) == 0.0f;
                for (int i = 0; i < length && fits; ++i) {
                    for (int dy = 0; dy < 2 && fits; ++dy) {
                        float sx = 0, sy = 0;
                        map_->iso->ToIso(x + i + 0.5f, y + dy + 0.5f, sx, sy);
                        fits = map_->IsFree(x + i, y + dy) != 0 && sx > 130 && sx < 330 &&
                               sy > 160 && sy < 300;
                    }
                }
                if (fits) {
                    x0 = x;
                    y0 = y;
                    return true;
                }
            }
        }
        return false;
    }

    std::string Line(int i) const
    {
        return ui_->buildTool->infoTextLines[static_cast<size_t>(i)]->str;
    }

    TGameGUIElements* ui_ = nullptr;
    TLayer* map_ = nullptr;
};

}  // namespace

TEST_F(GameInterfaceTest, OneAndTwoClicksLayARoadAndTwoAndAClickPlaceAHomeBesideIt)
{
    Start();
    EXPECT_EQ(ui_->buildTool->isVisible(), 0);
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(FindPlot(6, x0, y0));

    Key(kKey1);
    ASSERT_EQ(ui_->buildTool->isVisible(), 1);
    EXPECT_EQ(map_->isRoadMode(), 1);
    // What a player sees first: the first street of the content pack.
    EXPECT_EQ(Line(1), "Feldweg");
    EXPECT_EQ(Line(2), "Preis: 8,00 (60,00)");

    ClickTile(x0, y0);
    EXPECT_EQ(map_->rm_mode, 1);
    ClickTile(x0 + 5, y0);
    Frame();
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(map_->RoadLayer->_GetTile(x0 + i, y0)) << i;
    EXPECT_FLOAT_EQ(map_->getMoney(), 100000 - 6 * 8);

    Key(kKey2);
    EXPECT_EQ(map_->isBuildMode(), 1);
    ASSERT_TRUE(ui_->buildTool->currentBuilding);
    EXPECT_EQ(Line(1), "Bauernhaus");
    const float price = static_cast<float>(ui_->buildTool->currentBuilding->price);
    ClickTile(x0 + 2, y0 + 1);
    Frame();
    auto home =
        std::dynamic_pointer_cast<TBuilding>(map_->BuildingLayer->_GetTile(x0 + 2, y0 + 1, 1));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->p, ui_->buildTool->currentBuilding);
    EXPECT_FLOAT_EQ(map_->getMoney(), 100000 - 6 * 8 - price);
}

TEST_F(GameInterfaceTest, BuildToolKeysWorkOnlyWhileItIsShownAndNineClosesIt)
{
    Start();
    TBuildTool& tool = *ui_->buildTool;
    // Hidden: the tech and paging keys do nothing.
    for (int key : {kKeyT, kKeyX, kKey9}) Key(key);
    EXPECT_EQ(tool.getSelectedTechlevel(), 1);
    EXPECT_EQ(tool.isVisible(), 0);

    Key(kKey2);
    const std::vector<std::pair<int, int>> techKeys = {{kKeyU, 4}, {kKeyR, 1}, {kKeyI, 5},
                                                       {kKeyT, 2}, {kKeyZ, 3}, {kKeyZ, 3}};
    for (const auto& [key, level] : techKeys) {
        Key(key);
        EXPECT_EQ(tool.getSelectedTechlevel(), level) << key;
        int selected = 0;
        for (const auto& b : tool.cmdTechlevel) selected += b->gadget->State != 0;
        EXPECT_EQ(selected, 1);
    }
    // X and Y page through the homes of tech level 1.
    Key(kKeyR);
    ASSERT_GE(tool.currentBuildingList.size(), 2u);
    Key(kKeyX);
    EXPECT_EQ(tool.currentBuilding, tool.currentBuildingList[1]);
    Key(kKeyY);
    EXPECT_EQ(tool.currentBuilding, tool.currentBuildingList[0]);

    // In demolition X and Y size the square; the tech keys do nothing.
    Key(kKey8);
    EXPECT_EQ(map_->isDestroyMode(), 1);
    const int size = map_->getDestroySize();
    Key(kKeyX);
    EXPECT_EQ(map_->getDestroySize(), std::min(size + 1, 8));
    Key(kKeyI);
    EXPECT_EQ(tool.getSelectedTechlevel(), 1);

    Key(kKey9);
    EXPECT_EQ(tool.isVisible(), 0);
    EXPECT_EQ(map_->isDestroyMode(), 0);
    EXPECT_EQ(map_->isRoadMode() + map_->isBuildMode(), 0);
}

TEST_F(GameInterfaceTest, StatusPanelShowsTheFirstDayAndRenamesThroughTheTextEntry)
{
    Start();
    TMainTool& panel = *ui_->mainTool;
    EXPECT_EQ(panel.isVisible(), 1);
    // The default layout puts it at (0.5, 0.8) of 640 x 480 (once its wobble is over).
    Frame(40);
    EXPECT_FLOAT_EQ(panel.GetX(), 320);
    EXPECT_FLOAT_EQ(panel.GetY(), 384);
    const auto text = [](const TContentPtr& c) {
        if (auto o = std::dynamic_pointer_cast<TCOutlinedText>(c)) return o->Text->str;
        auto t = std::dynamic_pointer_cast<TCText>(c);
        return t ? t->str : std::string();
    };
    EXPECT_EQ(text(panel.layerName->getContent(0)), "Quarvale City");
    EXPECT_EQ(text(panel.layerName->getContent(1)), "Varno");
    EXPECT_EQ(text(panel.layerMoney->getContent(0)), "100.000,00");
    EXPECT_EQ(text(panel.layerMoney->getContent(1)), "Di. 1.1. Jahr 1");
    EXPECT_EQ(text(panel.layerHabitants->getContent(0)), "Einwohner: 0");
    EXPECT_EQ(text(panel.layerHabitants->getContent(1)), "Zufriedenheit: 50%");
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 1.0f);

    // Releasing "Sehr schnell" runs the clock four times as fast.
    ClickOn(panel.cmdSpeedHyper);
    EXPECT_EQ(panel.getSelectedSpeedButton(), TMainTool::SpeedHyper);
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 4.0f);

    // The name bar opens the text entry with the city name; an empty name
    // keeps it open, another renames the city.
    TTextFieldTool& entry = *ui_->textFieldTool;
    ClickOn(panel.cmdName);
    ASSERT_EQ(entry.isVisible(), 1);
    EXPECT_EQ(entry.cmdTextField->tooltip, TGUIGadget::Lines{"Stadtnamen verändern"});
    EXPECT_EQ(entry.currentText, "Quarvale City");
    entry.currentText.clear();
    entry.onCmdOk();
    EXPECT_EQ(entry.isVisible(), 1);
    EXPECT_EQ(map_->getCityName(), "Quarvale City");
    entry.currentText = "Neustadt";
    entry.onCmdOk();
    EXPECT_EQ(entry.isVisible(), 0);
    EXPECT_EQ(map_->getCityName(), "Neustadt");
    Frame();
    EXPECT_EQ(text(panel.layerName->getContent(0)), "Neustadt");
}

TEST_F(GameInterfaceTest, LayoutKeepsTheBuildToolUncutAndNeverWritesTheStatusPanelsFlag)
{
    // A hidden status panel in the layout file.
    std::string layout = ReadFile("cfg/gadgets.cfg");
    const std::string shown = "- maintool visible\r\n1";
    const size_t at = layout.find(shown);
    ASSERT_NE(at, std::string::npos) << "the shipped layout is written as the game writes it";
    layout.replace(at, shown.size(), "- maintool visible\r\n0");
    ASSERT_TRUE(WriteFileAtomic("cfg/gadgets.cfg", layout));
    Start();
    EXPECT_EQ(ui_->mainTool->isVisible(), 0);
    float x = 0, y = 0;
    ui_->buildTool->GetPosition(x, y);
    EXPECT_FLOAT_EQ(x, 0.7f * 640);
    EXPECT_FLOAT_EQ(y, 0.25f * 480);
    ui_->buildTool->infoGadget->gadget->GetPosition(x, y, 0);
    EXPECT_FLOAT_EQ(x, 0.19f * 640);
    EXPECT_FLOAT_EQ(y, -0.05f * 480);

    // Opened, used and closed, nothing moved: the file comes back byte for byte.
    Key(kKey1);
    Frame(40);
    Key(kKey9);
    game_->saveGadgetSettings();
    EXPECT_EQ(ReadFile("cfg/gadgets.cfg"), layout);

    // A panel dragged elsewhere is written where it is.
    ui_->mainTool->SetPosition(100, 200);
    game_->saveGadgetSettings();
    EXPECT_FLOAT_EQ(Config().mainToolConfig->GetX(640), 100);
    EXPECT_FLOAT_EQ(Config().mainToolConfig->GetY(480), 200);
    EXPECT_EQ(Config().mainToolConfig->isVisible(), 0);
}
