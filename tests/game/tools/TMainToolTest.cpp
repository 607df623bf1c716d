/*
 * Checks the status panel TMainTool. It covers where its three bars and five speed buttons sit
 * around the move button, how releasing a speed button sets the map's game speed and time rate,
 * and what the name, money and resident bars show and where. It also covers the clock needle, the
 * overlay on each bar face and the city name setter. The fixture gives an 8-tile map a city and
 * mayor name and TGame's money and date formats, puts 100000 in the treasury and advances time
 * once. It then creates the panel at (320, 384) and runs one frame.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/buildings/THabitantPool.h"
#include "city/map/TLayer.h"
#include "city/time/TTimeSystem.h"
#include "datautil/TFastRandom.h"
#include "game/TGame.h"
#include "game/gui/TCOutlinedText.h"
#include "game/tools/TMainTool.h"
#include "tests/game/tools/BuildToolFixture.h"

using tool_test::ToolHubTest;

namespace {

// The status panel on a small map with the game's names and formats, placed
// where the default layout puts it on a 640 x 480 screen.
class MainToolTest : public ToolHubTest {
protected:
    void SetUp() override
    {
        ToolHubTest::SetUp();
        Map(8);
        ASSERT_TRUE(map_);
        map_->setCityName("Quarvale City");
        map_->setMayorName("Varno");
        // Money is formatted by TGame::GetRealMoney, so 100000 is expected to read "100.000,00".
        map_->setGetRealMoneyFunc(
            {[](platform::Object*, float amount) { return TGame::GetRealMoney(amount); }, nullptr});
        map_->setGetRealDateFunc({[](platform::Object*, int w, int d, int m, int y) {
                                      return TGame::GetRealDate(w, d, m, y);
                                  },
                                  nullptr});
        citymap_test::UseMoneyRule(*map_);
        map_->setMoney(100000);
        // The first frame's day.
        map_->_updateTime();
        tool_ = TMainTool::Create(gui_, 20, map_, nullptr);
        ASSERT_TRUE(tool_);
        tool_->SetPosition(320, 384);
        // The touch objects follow their gadgets in the tree's update.
        Frame();
    }
    // The panel is released before the hub fixture it was built from is torn down.
    void TearDown() override
    {
        tool_.reset();
        ToolHubTest::TearDown();
    }

    // The text of a content of an overlay (an outlined text's inner text).
    static std::string TextOf(const TContentPtr& c)
    {
        // An outlined text is itself a TCText; its inner Text is read instead of its own str.
        // Anything that is not text yields "".
        if (auto t = std::dynamic_pointer_cast<TCText>(c)) {
            if (auto o = std::dynamic_pointer_cast<TCOutlinedText>(c)) return o->Text->str;
            return t->str;
        }
        return "";
    }
    static std::vector<std::string> Texts(const std::shared_ptr<TCGroup>& g)
    {
        std::vector<std::string> out;
        for (const TContentPtr& c : g->childs) out.push_back(TextOf(c));
        return out;
    }
    // A content's box relative to the bar's middle.
    static float Left(const TContentPtr& c) { return -c->handle_x; }
    static float Right(const TContentPtr& c) { return c->Width - c->handle_x; }
    static float MiddleY(const TContentPtr& c) { return c->Height * 0.5f - c->handle_y; }

    static float NeedleTurn(const std::shared_ptr<TCGroup>& money)
    {
        // The clock is the money bar's third content, and its second content is the needle. The
        // function returns -1 when the third content is not a group.
        auto clock = std::dynamic_pointer_cast<TCGroup>(money->getContent(2));
        return clock ? clock->getContent(1)->formation->GetRotation() : -1;
    }

    std::shared_ptr<TMainTool> tool_;
};

}  // namespace

TEST_F(MainToolTest, BarsAndSpeedButtonsSitRoundTheMoveButton)
{
    // A 160 x 40 bar image at radius 20: bars of 160 x 40.
    EXPECT_EQ(tool_->layerWidth, 160);
    EXPECT_EQ(tool_->layerHeight, 40);
    EXPECT_EQ(tool_->_mainGadget, tool_->cmdMove);
    struct Case {
        const char* name;
        TGUIGadgetPtr gadget;
        float x, y;
        const char* tooltip;
    };
    // The speed buttons lie on a circle of radius 40 around the move button, 60 degrees apart.
    // Normal sits at 180 degrees (-40, 0), fast at (-20, -34), hyper at (20, -34), pause at (20,
    // 34) and slow at (-20, 34), since 40 * sin(60 degrees) is about 34.6.
    const std::vector<Case> cases = {
        {"move", tool_->cmdMove, 320, 384, "Verschieben"},
        {"name", tool_->cmdName, 440, 350, "Stadtname und Bürgermeister"},
        {"money", tool_->cmdMoney, 420, 384, "Geld und Datum"},
        {"beside the money", tool_->cmdMFT, 520, 384, "Nonsense"},
        {"residents", tool_->cmdHabitants, 440, 418, "Einwohner und Co"},
        {"pause", tool_->cmdSpeedPause, 340, 418, "Pause"},
        {"slow", tool_->cmdSpeedSlow, 300, 418, "Langsam"},
        {"normal", tool_->cmdSpeedDefault, 280, 384, "Normal"},
        {"fast", tool_->cmdSpeedFast, 300, 350, "Schnell"},
        {"hyper", tool_->cmdSpeedHyper, 340, 350, "Sehr schnell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.gadget);
        EXPECT_FLOAT_EQ(c.gadget->gadget->GetX(1), c.x);
        EXPECT_FLOAT_EQ(c.gadget->gadget->GetY(1), c.y);
        EXPECT_EQ(c.gadget->tooltip, TGUIGadget::Lines{c.tooltip});
    }
    // Only the move button can be dragged.
    EXPECT_NE(tool_->cmdMove->gadget->getState0TouchObject()->move, 0);
    EXPECT_EQ(tool_->cmdName->gadget->getState0TouchObject()->move, 0);
}

TEST_F(MainToolTest, AfterCreationNormalIsHighlightedAndTheMapRunsAtSpeedOne)
{
    EXPECT_EQ(tool_->getSelectedSpeedButton(), TMainTool::SpeedDefault);
    EXPECT_EQ(tool_->cmdSpeedDefault->gadget->State, 1);
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 1.0f);
    // The time system runs at 4.8 game hours a second at speed 1.
    EXPECT_FLOAT_EQ(map_->timeSystem->getSpeedPerSecond(), 4.8f);
}

TEST_F(MainToolTest, ASpeedButtonReleasedIsHighlightedAloneAndSetsTheSpeed)
{
    struct Case {
        TGUIGadgetPtr button;
        int index;
        float speed;
        float hoursASecond;
    };
    // Hours a second are always 4.8 times the speed: 0.5 gives 2.4 and 4 gives 19.2. Normal is
    // pressed twice to show that pressing the selected button again keeps it selected.
    const std::vector<Case> cases = {
        {tool_->cmdSpeedHyper, 4, 4.0f, 19.2f},  {tool_->cmdSpeedPause, 0, 0, 0},
        {tool_->cmdSpeedSlow, 1, 0.5f, 2.4f},    {tool_->cmdSpeedFast, 3, 2.0f, 9.6f},
        {tool_->cmdSpeedDefault, 2, 1.0f, 4.8f}, {tool_->cmdSpeedDefault, 2, 1.0f, 4.8f},
    };
    clock_.Advance(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ClickOn(c.button);
        EXPECT_EQ(tool_->getSelectedSpeedButton(), c.index);
        int highlighted = 0;
        // Exactly one of the five buttons is left in state 1 after each release.
        for (const auto& b : {tool_->cmdSpeedPause, tool_->cmdSpeedSlow, tool_->cmdSpeedDefault,
                              tool_->cmdSpeedFast, tool_->cmdSpeedHyper})
            highlighted += b->gadget->State;
        EXPECT_EQ(highlighted, 1);
        EXPECT_FLOAT_EQ(map_->getGameSpeed(), c.speed);
        EXPECT_FLOAT_EQ(map_->timeSystem->getSpeedPerSecond(), c.hoursASecond);
    }
}

TEST_F(MainToolTest, TheSpeedChangesOnTheReleaseNotThePress)
{
    const auto& hyper = tool_->cmdSpeedHyper->gadget;
    TTouchPointPtr p = gui_test::MousePress(hyper->GetX(1), hyper->GetY(1));
    // The press is held for two frames. The button lights up, but the speed stays at 1 until the
    // release frame and one more frame have run.
    Frame({p});
    Frame({p});
    EXPECT_EQ(hyper->State, 1);
    EXPECT_EQ(tool_->cmdSpeedDefault->gadget->State, 0);
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 1.0f);
    p->Active = 0;
    Frame({p});
    Frame();
    EXPECT_EQ(hyper->State, 1);
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 4.0f);
}

TEST_F(MainToolTest, SelectingByIndexAddsToTheSelectionAndNoneMeansPause)
{
    // With every state cleared, no button is selected.
    for (const auto& b : {tool_->cmdSpeedPause, tool_->cmdSpeedSlow, tool_->cmdSpeedDefault,
                          tool_->cmdSpeedFast, tool_->cmdSpeedHyper})
        b->gadget->State = 0;
    // Nothing is selected after -3, so the getter returns -1 and the map pauses at speed 0.
    tool_->selectSpeedButton(-3);
    EXPECT_EQ(tool_->getSelectedSpeedButton(), -1);
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 0);
    tool_->selectSpeedButton(9);  // 9 mod 5: Hyper
    EXPECT_EQ(tool_->getSelectedSpeedButton(), 4);
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 4);
    // The others keep their state: the first selected decides.
    tool_->selectSpeedButton(6);
    EXPECT_EQ(tool_->cmdSpeedHyper->gadget->State, 1);
    EXPECT_EQ(tool_->getSelectedSpeedButton(), 1);
    EXPECT_FLOAT_EQ(map_->getGameSpeed(), 0.5f);
}

TEST_F(MainToolTest, TheBarsShowNamesDateMoneyAndResidents)
{
    // The bars' text is filled only by Update.
    tool_->Update();
    EXPECT_EQ(Texts(tool_->layerName), (std::vector<std::string>{"Quarvale City", "Varno"}));
    EXPECT_EQ(Texts(tool_->layerMoney),
              (std::vector<std::string>{"100.000,00", "Di. 1.1. Jahr 1", ""}));
    EXPECT_EQ(Texts(tool_->layerHabitants),
              (std::vector<std::string>{"Einwohner: 0", "Zufriedenheit: 50%"}));

    auto city = std::dynamic_pointer_cast<TCOutlinedText>(tool_->layerName->getContent(0));
    ASSERT_TRUE(city);
    EXPECT_EQ(city->formation->rgba, gui_->textCol_white);
    EXPECT_EQ(city->outlineFormation->rgba, gui_->textCol_default);
    EXPECT_EQ(tool_->layerName->getContent(1)->formation->rgba, gui_->textCol_light);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tool_->layerMoney->getContent(i)->formation->rgba, gui_->textCol_default);
        EXPECT_EQ(tool_->layerHabitants->getContent(i)->formation->rgba, gui_->textCol_default);
    }

    // Placement on a 160 x 40 bar, within the pixel the cut handles lose.
    struct Place {
        const char* name;
        TContentPtr content;
        char edge;  // 'l' left end, 'r' right end, 'c' centred
        float x;
        float y;  // vertical middle
    };
    const auto& n = tool_->layerName;
    const auto& m = tool_->layerMoney;
    const auto& h = tool_->layerHabitants;
    // The mayor's right edge lines up with the city name's right edge, whatever the name's width.
    const float cityRight = Right(n->getContent(0));
    const std::vector<Place> places = {
        {"city", n->getContent(0), 'c', 0, -6},
        {"mayor", n->getContent(1), 'r', cityRight, 8},
        {"money", m->getContent(0), 'r', 56, 6},
        {"date", m->getContent(1), 'r', 56, -6},
        {"residents", h->getContent(0), 'l', -64, -6},
        {"satisfaction", h->getContent(1), 'l', -64, 6},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        // Picks the edge that the place's rule aligns on; centred contents use the midpoint of the
        // two edges.
        const float at = p.edge == 'l'   ? Left(p.content)
                         : p.edge == 'r' ? Right(p.content)
                                         : (Left(p.content) + Right(p.content)) / 2;
        // A tolerance of one pixel absorbs the truncation of the handles.
        EXPECT_NEAR(at, p.x, 1.0);
        EXPECT_NEAR(MiddleY(p.content), p.y, 1.0);
    }
    // The clock's middle 66 pixels left of the bar's middle.
    EXPECT_FLOAT_EQ(m->getContent(2)->handle_x, 66);
    EXPECT_FLOAT_EQ(m->getContent(2)->handle_y, 0);
}

TEST_F(MainToolTest, NamesAndMoneyFollowTheMapFromTheNextRefresh)
{
    // The setters change only the map; the panel still shows the old name until the next Update.
    map_->setMoney(-1234.5f);
    map_->setCityName("Neustadt");
    EXPECT_EQ(Texts(tool_->layerName)[0], "Quarvale City");
    tool_->Update();
    EXPECT_EQ(Texts(tool_->layerName)[0], "Neustadt");
    // -1234.5 is formatted as "-1.234,50".
    EXPECT_EQ(Texts(tool_->layerMoney)[0], "-1.234,50");
    // Each refresh replaces the contents; nothing piles up.
    for (int i = 0; i < 3; ++i) tool_->Update();
    EXPECT_EQ(tool_->layerName->countContents(), 2);
    EXPECT_EQ(tool_->layerMoney->countContents(), 3);
    EXPECT_EQ(tool_->layerHabitants->countContents(), 2);
}

TEST_F(MainToolTest, TheClockNeedleTurnsOncePerGameDay)
{
    for (float part : {0.0f, 0.25f, 0.999f}) {
        map_->currentDayPart = part;
        tool_->Update();
        // The needle turns by day part × 360 degrees: 0.25 gives 90 degrees and 0.999 just under a
        // full turn.
        EXPECT_NEAR(NeedleTurn(tool_->layerMoney), part * 360.0f, 1e-3) << part;
    }
}

TEST_F(MainToolTest, TheOverlayIsDrawnOverTheBarInEveryState)
{
    for (const auto& [bar, overlay] : {std::pair{tool_->cmdName, tool_->layerName},
                                       std::pair{tool_->cmdMoney, tool_->layerMoney},
                                       std::pair{tool_->cmdHabitants, tool_->layerHabitants}}) {
        for (int state = 0; state < 2; ++state) {
            // Both state faces of each bar are groups holding the bar picture and, second, the
            // same overlay object.
            auto face = std::dynamic_pointer_cast<TCGroup>(bar->gadget->_getContentAtIndex(state));
            ASSERT_TRUE(face);
            ASSERT_EQ(face->countContents(), 2);
            EXPECT_EQ(face->getContent(1), overlay);
        }
    }
}

TEST_F(MainToolTest, AnEmptyNameIsRefused)
{
    // An empty name returns 0 and leaves the map's name unchanged.
    EXPECT_EQ(tool_->setCityName(""), 0);
    EXPECT_EQ(map_->getCityName(), "Quarvale City");
    EXPECT_EQ(TMainTool::_setCityName(tool_.get(), "Neustadt"), 1);
    EXPECT_EQ(tool_->getCityName(), "Neustadt");
    // Another object is no panel.
    EXPECT_EQ(TMainTool::_setCityName(map_.get(), "Altstadt"), 0);
    EXPECT_EQ(map_->getCityName(), "Neustadt");
}

TEST_F(MainToolTest, AHubWithoutTheBarImageMakesNoPanel)
{
    gui_->button_BarImg = nullptr;
    // Without the bar image, Create returns no panel.
    EXPECT_FALSE(TMainTool::Create(gui_, 20, map_, nullptr));
}
