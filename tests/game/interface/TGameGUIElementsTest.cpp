/*
 * Checks the game interface by driving a started game: the console's command entry, the layout
 * file that stores each tool's place and visibility, the P and C hotkeys, and how clicks and drags
 * are split between panels and the map. Each test starts the game through the fixture, queues key
 * presses, clicks, idle frames and checking steps on player_, then runs them all with Play(); the
 * checking lambdas run inside Play, not where they are written. Layout tests write the layout with
 * LayoutFolder before StartGame and read it back only after EndGame, so each start sees the
 * previous exit's file.
 */
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "city/config/TConfig.h"
#include "city/map/TCheat.h"
#include "city/map/TLayer.h"
#include "game/gui/TGUIGadget.h"
#include "game/tools/TBuildTool.h"
#include "game/tools/TMultiFunctionalTool.h"
#include "platform/Conv.h"
#include "platform/Input.h"
#include "tests/game/interface/InterfaceFixture.h"

using namespace platform;
using interface_test::InterfaceTest;
using interface_test::LayoutFolder;

namespace {

class ConsoleTest : public InterfaceTest {
protected:
    // The middle of the console's text field once it is placed.
    std::pair<int, int> FieldCentre() const
    {
        const auto& field = elements_->textFieldTool->cmdTextField->gadget;
        // The field's position is cast to whole pixels because it is used as a click point, and it
        // is known right after StartGame, before the console is first shown.
        return {static_cast<int>(field->GetX(1)), static_cast<int>(field->GetY(1))};
    }
};

TEST_F(ConsoleTest, F1OpensTheConsoleAndTheCommandWordTypedIntoItGivesMoney)
{
    StartGame();
    TTextFieldTool& console = *elements_->textFieldTool;
    // The centre is taken while the console is still closed, so the click later in the queue lands
    // where the field will be once F1 has opened it.
    const auto [fx, fy] = FieldCentre();
    player_->Key(KEY_F1);
    player_->Idle(2);
    // The checks run when Play reaches this step, after the two idle frames, so they see the
    // console as F1 left it.
    player_->Add([&] {
        EXPECT_EQ(console.isVisible(), 1);
        EXPECT_EQ(console.currentText, "");
        EXPECT_EQ(console.cmdTextField->tooltip, std::vector<std::string>{"Konsole"});
        EXPECT_EQ(console.cmdOK->tooltip, std::vector<std::string>{"Ok"});
        EXPECT_EQ(console.cmdCancel->tooltip, std::vector<std::string>{"Abbrechen"});
    });
    player_->Type("zap");  // not in the field yet: the letters go nowhere
    player_->Click(fx, fy);
    player_->Idle(2);
    player_->Type("GILDWANDER");
    player_->Idle(2);
    // Only the letters typed after the click reach the field, so "zap" is not part of the text.
    player_->Add([&] { EXPECT_EQ(console.currentText, "GILDWANDER"); });
    player_->Key(KEY_RETURN);
    player_->Idle(2);
    player_->Add([&] {
        EXPECT_EQ(console.isVisible(), 0);
        EXPECT_FLOAT_EQ(game_->layer->getMoney(), 200000);
    });
    // Stdout is captured only around Play, because the command's message is printed when the
    // queued Return is handled, not while the queue is built.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Play(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Donate you a little bit money...\n");
    // Once the queue has run out, the game is left flagged to stop.
    EXPECT_EQ(game_->_haveToBeStopped, 1);
}

TEST_F(ConsoleTest, AWrongWordKeepsTheConsoleOpenAndEscapeThereCancelsWithoutEndingTheGame)
{
    StartGame();
    TTextFieldTool& console = *elements_->textFieldTool;
    const auto [fx, fy] = FieldCentre();
    player_->Key(KEY_F1);
    player_->Idle(2);
    player_->Click(fx, fy);
    player_->Idle(2);
    // The trailing space makes the word count as wrong: the console must stay open and
    // immediatelyBuild must stay 0.
    player_->Type("zapwel ");
    player_->Key(KEY_RETURN);
    player_->Idle(2);
    player_->Add([&] {
        EXPECT_EQ(console.isVisible(), 1);
        EXPECT_EQ(game_->layer->cheat->immediatelyBuild, 0);
    });
    player_->Key(KEY_ESCAPE);
    player_->Idle(2);
    player_->Add([&] {
        EXPECT_EQ(console.isVisible(), 0);
        EXPECT_EQ(game_->_haveToBeStopped, 0);  // the city runs on
    });
    // Without the text entry holding the keyboard, Escape ends the game.
    player_->Key(KEY_ESCAPE);
    player_->Idle(1);  // the frame that sees the Escape is completed
    // This step must never run: the Escape has to end the loop within the single frame waited for
    // before it.
    player_->Add([] { ADD_FAILURE() << "the game went on after Escape"; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(Play(), 1u);
    // The only output is the one line printed for the wrong word; the two Escapes print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't interprete input!\n");
}

}  // namespace

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The value line under a key of the written layout, or "" without the key.
std::string Written(const std::string& key)
{
    const std::string layout = LayoutFolder::Layout();
    // The key line includes its CRLF, so "textfieldtool x" cannot match the start of
    // "textfieldtool xpos". For "- a\r\n0.5\r\n", Written("a") returns "0.5".
    const std::string head = "- " + key + "\r\n";
    const size_t at = layout.find(head);
    if (at == std::string::npos) return "";
    const size_t start = at + head.size();
    // Without a CRLF after the value, find gives npos and substr takes everything to the end of
    // the file.
    return layout.substr(start, layout.find("\r\n", start) - start);
}

class LayoutTest : public InterfaceTest {
protected:
    // The console shown and left alone until its wobble has run out.
    void OpenConsoleAndWait()
    {
        elements_->textFieldTool->startTool("", "Konsole", "", "", {}, {}, 0, 0);
        // Positions are read only after these frames, so they are the resting place and not a
        // point mid-wobble.
        for (int i = 0; i < 40; ++i) InterfaceFrame();
    }
    // X and Y read the gadget's position the same way FieldCentre does.
    static float X(const TGUIGadgetPtr& g) { return g->gadget->GetX(1); }
    static float Y(const TGUIGadgetPtr& g) { return g->gadget->GetY(1); }
};

TEST_F(LayoutTest, EachToolTakesItsPlaceAndVisibilityFromItsRecord)
{
    const struct {
        int w, h;
        const char* menuVisible;
        const char* keyboard;
    } cases[] = {{640, 480, "1", "0"}, {640, 480, "0", "1"}, {1280, 720, "1", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        LayoutFolder::WriteLayout({{"textfieldtool xpos", "0.25"},
                                   {"textfieldtool ypos", "0.75"},
                                   {"textfieldtool visible", c.keyboard},
                                   {"multifunctionaltool xpos", "0.6"},
                                   {"multifunctionaltool ypos", "0.6"},
                                   {"multifunctionaltool visible", c.menuVisible}});
        StartGame(c.w, c.h);
        const TTextFieldTool& text = *elements_->textFieldTool;
        // Stored places are fractions of the screen: 0.25 x 640 = 160 and 0.75 x 480 = 360; at
        // 1280 x 720 they are 320 and 540.
        EXPECT_EQ(text.GetX(), std::trunc(0.25f * c.w));
        EXPECT_EQ(text.GetY(), std::trunc(0.75f * c.h));
        EXPECT_EQ(text.isVisible(), 0);  // the flag is the keyboard's, not the panel's
        EXPECT_EQ(text.isKeyboardVisible(), std::string(c.keyboard) == "1");
        const TMultiFunctionalTool& menu = *elements_->mft;
        EXPECT_EQ(menu.isVisible(), std::string(c.menuVisible) == "1");
        // The menu stays in the top-left corner whatever its record says.
        EXPECT_EQ(X(menu.cmdBuild), 20);
        EXPECT_EQ(Y(menu.cmdOptions), 100);
        // Ending the game inside the loop lets the next case's layout be read by a fresh start.
        EndGame();
    }
}

TEST_F(LayoutTest, TheExitWritesPlacesAndTheVisibilitiesTheGameChanges)
{
    LayoutFolder::WriteLayout({{"textfieldtool xpos", "0.25"},
                               {"textfieldtool ypos", "0.75"},
                               {"textfieldtool visible", "0"},
                               {"multifunctionaltool xpos", "0.123456791"},
                               {"multifunctionaltool ypos", "0.987654328"},
                               {"multifunctionaltool visible", "1"},
                               {"maintool visible", "7"},
                               {"bridgetool visible", "0"}});
    StartGame();
    // A pixel place of 123, 321 is written out as fractions and must come back as exactly those
    // pixels on the next start.
    elements_->textFieldTool->SetPosition(123, 321);  // dragged there
    elements_->textFieldTool->setKeyboardVisible(1);
    elements_->mft->hideTool();
    EndGame();
    EXPECT_EQ(Written("textfieldtool visible"), "1");
    EXPECT_EQ(Written("multifunctionaltool visible"), "0");
    // The menu says nothing about its place: its record is written as read.
    EXPECT_EQ(Written("multifunctionaltool xpos"), "0.123456791");
    EXPECT_EQ(Written("multifunctionaltool ypos"), "0.987654328");
    // Visibilities the game does not change stay as they were loaded.
    EXPECT_EQ(Written("maintool visible"), "7");
    EXPECT_EQ(Written("bridgetool visible"), "0");

    StartGame();
    EXPECT_EQ(elements_->textFieldTool->GetX(), 123);
    EXPECT_EQ(elements_->textFieldTool->GetY(), 321);
    EXPECT_EQ(elements_->textFieldTool->isKeyboardVisible(), 1);
    EXPECT_EQ(elements_->mft->isVisible(), 0);
}

TEST_F(LayoutTest, TheKeyboardFoldFlagIsReadAsOnOrOff)
{
    const struct {
        const char* value;
        int state;
        const char* written;
    } cases[] = {{"0", 0, "0"}, {"1", 1, "1"}, {"5", 1, "1"}, {"-1", 1, "1"}, {"1.9", 1, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        LayoutFolder::WriteLayout({{"textfieldtool visible", c.value}});
        StartGame();
        EXPECT_EQ(elements_->textFieldTool->isKeyboardVisible(), c.state);
        // The keyboard button keeps a face and a hit area.
        EXPECT_TRUE(elements_->textFieldTool->cmdKeyboard->gadget->getCurrentTouchObject());
        EndGame();
        // The flag is read after EndGame, which is when the layout is written.
        EXPECT_EQ(Written("textfieldtool visible"), c.written);
    }
}

TEST_F(LayoutTest, APlaceThatIsNotAFiniteNumberIsZero)
{
    const struct {
        const char* x;
        const char* y;
        // The 1e30 cases are only required to end up on the screen, not at an exact place.
        float placedX, placedY;  // -1: pulled onto the screen when shown
    } cases[] = {{"nan", "inf", 0, 0}, {"-inf", "NaN", 0, 0}, {"1e30", "-1e30", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + ", " + c.y);
        LayoutFolder::WriteLayout({{"textfieldtool xpos", c.x}, {"textfieldtool ypos", c.y}});
        StartGame();
        TTextFieldTool& text = *elements_->textFieldTool;
        // The exact check is skipped for the cases marked -1.
        if (c.placedX >= 0) {
            EXPECT_EQ(text.GetX(), c.placedX);
            EXPECT_EQ(text.GetY(), c.placedY);
        }
        OpenConsoleAndWait();
        // Once the console is shown, it lies inside the 640 x 480 screen whatever the stored place
        // was.
        EXPECT_TRUE(text.GetX() >= 0 && text.GetX() <= 640) << text.GetX();
        EXPECT_TRUE(text.GetY() >= 0 && text.GetY() <= 480) << text.GetY();
        EndGame();
        const float written = TextToFloat(Written("textfieldtool xpos"));
        EXPECT_TRUE(std::isfinite(written));
        // The written place must be a finite fraction between 0 and 1, so no NaN or infinity
        // reaches the file.
        EXPECT_TRUE(written >= 0 && written <= 1) << written;
    }
}

TEST_F(LayoutTest, TenStartsAndExitsLeaveTheLayoutAndEveryPanelWhereTheyWere)
{
    for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        // 0.131251 x 480 places the console at y 63, which 63 / 480 alone
        // would read back as 62.99999: a pixel lost on every start.
        LayoutFolder::WriteLayout({{"textfieldtool xpos", "0.3"},
                                   {"textfieldtool ypos", "0.131251"},
                                   {"textfieldtool visible", "1"}});
        std::string first;
        float firstX = 0, firstY = 0;
        // Each start reads the layout the previous exit wrote, so any drift would build up over
        // the ten rounds.
        for (int start = 0; start < 10; ++start) {
            StartGame(w, h);
            OpenConsoleAndWait();
            const TTextFieldTool& text = *elements_->textFieldTool;
            if (start == 0) {
                firstX = text.GetX();
                firstY = text.GetY();
                // 0.3 x 640 = 192 and 0.3 x 1280 = 384.
                EXPECT_EQ(firstX, std::trunc(0.3f * w));
            }
            EXPECT_EQ(text.GetX(), firstX) << start;
            EXPECT_EQ(text.GetY(), firstY) << start;
            // The menu's view button stays at 20, 60 on both screen sizes.
            EXPECT_EQ(X(elements_->mft->cmdView), 20) << start;
            EXPECT_EQ(Y(elements_->mft->cmdView), 60) << start;
            EndGame();
            if (start == 0) first = LayoutFolder::Layout();
            // Every exit must write the file byte for byte like the first.
            EXPECT_EQ(LayoutFolder::Layout(), first) << start;
        }
    }
}

TEST_F(LayoutTest, AnExitWhilePanelsStillWobbleWritesWhereTheyRest)
{
    // Every panel shown wobbles for half a second: those the layout shows at
    // the start (the status panel among them), then the console and the
    // build tool opened. A player who quits within it moved nothing.
    LayoutFolder::WriteLayout({{"textfieldtool xpos", "0.3"}, {"textfieldtool ypos", "0.131251"}});
    std::string calm;
    // The first pass waits 40 frames, so its layout is the one written with every panel at rest;
    // the later passes quit at 1, 3 and 10 frames and must write the same file.
    for (int frames : {40, 1, 3, 10}) {
        SCOPED_TRACE(frames);
        StartGame();
        for (int i = 0; i < frames; ++i) InterfaceFrame();
        elements_->textFieldTool->startTool("", "Konsole", "", "", {}, {}, 0, 0);
        elements_->runBuildRoad();
        ASSERT_EQ(elements_->buildTool->isVisible(), 1);
        for (int i = 0; i < frames; ++i) InterfaceFrame();
        EndGame();
        // calm is empty only on the first pass, so it holds the 40-frame layout.
        if (calm.empty()) calm = LayoutFolder::Layout();
        EXPECT_EQ(LayoutFolder::Layout(), calm);
    }
}

}  // namespace

namespace {

constexpr int KEY_C = 67;
constexpr int KEY_P = 80;

class HotkeyTest : public InterfaceTest {
protected:
    // Counts the entries in "screens"; -1 when the folder cannot be read.
    static int Screenshots()
    {
        auto names = ReadDir("screens");
        return names ? static_cast<int>(names->size()) : -1;
    }
};

TEST_F(HotkeyTest, PAndCWorkWithTheMenuShownOrHiddenButNotWhileTextIsTyped)
{
    // The folder must not exist before the test, or the assertion stops it here.
    ASSERT_EQ(mkdir("screens", 0755), 0);
    StartGame();
    TLayer& map = *game_->layer;
    const float centreX = map.GetX(), centreY = map.GetY();
    player_->Key(KEY_P);
    player_->Idle(2);
    player_->Add([&] {
        EXPECT_EQ(Screenshots(), 1);
        elements_->mft->hideTool();
        // The menu is hidden and the map moved so the second P and the C are tried with the menu
        // gone and the view off centre.
        map.Move(300, 200);
    });
    player_->Key(KEY_P);
    player_->Key(KEY_C);
    // 90 frames give the view time to glide back to the middle; within 1 pixel counts as arrived.
    player_->Idle(90);  // the view glides back to the middle
    player_->Add([&] {
        EXPECT_EQ(Screenshots(), 2);
        EXPECT_NEAR(map.GetX(), centreX, 1);
        EXPECT_NEAR(map.GetY(), centreY, 1);
    });
    player_->Key(KEY_F1);
    player_->Idle(2);
    const auto& field = elements_->textFieldTool->cmdTextField->gadget;
    player_->Click(static_cast<int>(field->GetX(1)), static_cast<int>(field->GetY(1)));
    player_->Idle(2);
    player_->Add([] {
        // With the field holding the keyboard, the P's key events and its character reach the text
        // entry: the text becomes "P" and the screenshot count stays at 2.
        PostSystemEvent({EVENT_KEYDOWN, KEY_P});
        PostSystemEvent({EVENT_KEYUP, KEY_P});
        PostSystemEvent({EVENT_KEYCHAR, 'P'});
    });
    player_->Idle(3);
    player_->Add([&] {
        EXPECT_EQ(Screenshots(), 2);
        EXPECT_EQ(elements_->textFieldTool->currentText, "P");
    });
    EXPECT_EQ(Play(), 0u);
}

class PlayAreaTest : public InterfaceTest {};

TEST_F(PlayAreaTest, ClicksOnPanelsDoNotReachTheMap)
{
    StartGame();
    // atPos gives 0 on a panel and 1 on the map.
    EXPECT_EQ(game_->gameArea->atPos(20, 20), 0);    // the category "Bauen"
    EXPECT_EQ(game_->gameArea->atPos(300, 300), 1);  // the map
    EXPECT_EQ(game_->gameArea->isOver(20.5f, 60.5f), 0);
    // The screen's edge is the play area's outline.
    EXPECT_EQ(game_->gameArea->atPos(0, 300), 0);
    // The map takes a click in the frame that sees the press.
    int hits[2] = {-1, -1};
    const int points[2][2] = {{20, 20}, {300, 300}};
    for (int i = 0; i < 2; ++i) {
        const int x = points[i][0], y = points[i][1];
        player_->Add([x, y] {
            PostSystemEvent({EVENT_MOUSEMOVE, 0, 0, x, y});
            PostSystemEvent({EVENT_MOUSEDOWN, 1, 0, x, y});
        });
        player_->Add([this, &hits, i, x, y] {
            // The hit is read in the step after the press, before the release is posted, so it
            // shows what the map took from the press.
            hits[i] = game_->MouseHit(1);
            PostSystemEvent({EVENT_MOUSEUP, 1, 0, x, y});
        });
        player_->Idle(2);
    }
    EXPECT_EQ(Play(), 0u);
    EXPECT_EQ(hits[0], 0);
    EXPECT_EQ(hits[1], 1);
}

TEST_F(PlayAreaTest, ARightDragScrollsOnlyWhenItStartsOnTheMap)
{
    StartGame();
    TLayer& map = *game_->layer;
    const struct {
        int x, y;
        bool scrolls;
    } cases[] = {{300, 300, true}, {20, 100, false}};
    // Each case records the map's position in the same step that presses the right button.
    float start[2][2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto c = cases[i];
        player_->Add([&map, &start, i, c] {
            start[i][0] = map.GetX();
            start[i][1] = map.GetY();
            PostSystemEvent({EVENT_MOUSEMOVE, 0, 0, c.x, c.y});
            PostSystemEvent({EVENT_MOUSEDOWN, 2, 0, c.x, c.y});
        });
        for (int step = 1; step <= 4; ++step) {
            player_->Add([c, step] {
                // Four moves of 10, 5 each take the pointer 40, 20 away from where the drag
                // started.
                PostSystemEvent({EVENT_MOUSEMOVE, 2, 0, c.x + 10 * step, c.y + 5 * step});
            });
        }
        player_->Add([&map, &start, i, c] {
            PostSystemEvent({EVENT_MOUSEUP, 2, 0, c.x + 40, c.y + 20});
            // Any change of the map's position counts as a scroll; the case on the panel must
            // leave it where it was.
            const bool moved = map.GetX() != start[i][0] || map.GetY() != start[i][1];
            EXPECT_EQ(moved, c.scrolls) << c.x << ", " << c.y;
        });
        player_->Idle(2);
    }
    EXPECT_EQ(Play(), 0u);
}

}  // namespace
