#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "city/config/TConfig.h"
#include "city/map/TCheat.h"
#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "game/GameState.h"
#include "game/TApplication.h"
#include "game/TGame.h"
#include "game/TRenderFilter.h"
#include "game/gui/TCOutlinedText.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/city/CityMapSupport.h"
#include "tests/city/TempDir.h"
#include "touchkit/TEventReceiver.h"

using namespace platform;

namespace {

// A game on a small empty map, in the program folder, with a display.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Timer::SetManualMode(true);
        ASSERT_TRUE(OpenGraphics(320, 240));
        app_ = TApplication::Create();
        ASSERT_TRUE(app_);
        app_->xmax = 320;
        app_->ymax = 240;
        auto map = TLayer::Create(8, 8, app_->random.get());
        ASSERT_TRUE(map);
        game_ = TGame::Create(map, app_.get());
        ASSERT_TRUE(game_);
    }
    void TearDown() override
    {
        game_.reset();
        app_.reset();
        CloseGraphics();
        Timer::SetManualMode(false);
        // Some tests fill the interface hub's class-level state.
        ResetGameState();
    }

    citymap_test::CityState state_;
    citymap_test::InProgramFolder folder_;
    std::shared_ptr<TApplication> app_;
    std::shared_ptr<TGame> game_;
};

}  // namespace

TEST_F(GameTest, NewGameHasItsNamesMoneyAndRules)
{
    TLayer& map = *game_->layer;
    EXPECT_EQ(map.getCityName(), "Quarvale City");
    EXPECT_EQ(map.getMayorName(), "Varno");
    EXPECT_FLOAT_EQ(map.getMoney(), 100000);
    EXPECT_EQ(map.getRealMoney(1234.5f), "1.234,50");
    EXPECT_EQ(map.getRealDate(1, 2, 3, 4), "Di. 2.3. Jahr 4");

    map.setMoney(100);
    EXPECT_EQ(map.enoughMoneyToBuy(100), 1);
    EXPECT_EQ(map.enoughMoneyToBuy(100.01f), 0);
    map.setMoney(-20);
    EXPECT_EQ(map.enoughMoneyToBuy(0), 1);
    EXPECT_EQ(map.enoughMoneyToBuy(-50), 1);
    EXPECT_EQ(map.expendMoney(10), 0);
    EXPECT_FLOAT_EQ(map.getMoney(), -20);
    EXPECT_EQ(map.expendMoney(-50), 1);
    EXPECT_FLOAT_EQ(map.getMoney(), 30);
}

TEST_F(GameTest, ConsoleWordsAnyCaseExactly)
{
    TLayer& map = *game_->layer;
    struct Case {
        const char* text;
        int result;
        const char* reply;
    } cases[] = {
        {"zapwel", 1, "Shut build time off...\n"},
        {"GildWander", 1, "Donate you a little bit money...\n"},
        {"gildwander ", 0, "Can't interprete input!\n"},
        {"", 0, "Can't interprete input!\n"},
    };
    for (const Case& c : cases) {
        float before = map.getMoney();
        testing::internal::CaptureStdout();
        EXPECT_EQ(TGame::_cheatCallback(game_.get(), c.text), c.result) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.reply) << c.text;
        float gained = std::string(c.text) == "GildWander" ? 100000.0f : 0.0f;
        EXPECT_FLOAT_EQ(map.getMoney(), before + gained) << c.text;
    }
    EXPECT_EQ(map.cheat->immediatelyBuild, 1);
}

TEST_F(GameTest, ScreenshotHoldsTheFrameJustDrawnAndFlashes)
{
    ASSERT_EQ(FileType("screens"), FILETYPE_DIR);
    auto before = *ReadDir("screens");
    SetColor(200, 30, 90);
    SetAlpha(1);
    SetBlend(BlendMode::Solid);
    DrawRect(0, 0, 320, 240);
    SetColor(10, 220, 40);
    DrawRect(40, 50, 100, 60);
    SetBlend(BlendMode::Alpha);
    Flip(0);
    PixmapPtr frame = GrabPixmap(0, 0, 320, 240);
    game_->takeScreenShot();
    game_->_updateAfterRendering();
    EXPECT_EQ(game_->_doScreenshot, 0);

    auto after = *ReadDir("screens");
    std::string name;
    for (const auto& n : after)
        if (std::find(before.begin(), before.end(), n) == before.end()) name = n;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.rfind("pic_" + CurrentDate() + "_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    PixmapPtr saved = Pixmap::Load("screens/" + name);
    std::remove(("screens/" + name).c_str());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Width(), 320);
    ASSERT_EQ(saved->Height(), 240);
    EXPECT_EQ(saved->ReadPixel(10, 10), frame->ReadPixel(10, 10));
    EXPECT_EQ(saved->ReadPixel(60, 70), frame->ReadPixel(60, 70));
    EXPECT_EQ(RedOf(saved->ReadPixel(60, 70)), 10);
    EXPECT_EQ(RedOf(saved->ReadPixel(10, 10)), 200);
    // The white flash follows.
    ASSERT_EQ(app_->currentFilterList.size(), 1u);
    auto flash = std::dynamic_pointer_cast<TBlendInFilter>(app_->currentFilterList.front());
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->Length, 500);
}

TEST_F(GameTest, NoScreensFolderNoFileAndNoCrash)
{
    ASSERT_TRUE(ChangeDir(QV_SOURCE_DIR "/tests"));  // a folder without "screens"
    game_->takeScreenShot();
    game_->_updateAfterRendering();
    EXPECT_EQ(FileType("screens"), FILETYPE_NONE);
    EXPECT_EQ(app_->currentFilterList.size(), 1u);  // the flash is shown anyway
}

// A screenshot goes only where a regular file or nothing stands: a named
// pipe at its name, or a link there to a device, stays as it was, and
// standard error names it. The flash is shown anyway.
TEST_F(GameTest, AScreenshotReplacesNoPipeAndNoDeviceAndSaysSo)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(ChangeDir(dir.path()));
    ASSERT_EQ(mkdir("screens", 0755), 0);
    ASSERT_EQ(mkdir("nodes", 0755), 0);
    ASSERT_EQ(mkfifo("nodes/pipe", 0644), 0);
    // A private node of the null device, where this user may make one.
    const bool device = mknod("nodes/null", S_IFCHR | 0666, makedev(1, 3)) == 0;
    ManualClock clock(5000);
    const std::string shot = "screens/pic_" + CurrentDate() + "_5000.png";
    const struct {
        const char* node;
        mode_t type;
        std::string why;
    } cases[] = {
        {"pipe", S_IFIFO, "is a named pipe, not a regular file"},
        {"null", S_IFCHR, "is a device, not a regular file"},
    };
    for (const auto& c : cases) {
        if (c.type == S_IFCHR && !device) continue;
        const std::string node = std::string("nodes/") + c.node;
        ASSERT_EQ(symlink(("../" + node).c_str(), shot.c_str()), 0);
        app_->currentFilterList.clear();
        testing::internal::CaptureStderr();
        game_->takeScreenShot();
        game_->_updateAfterRendering();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Screenshot not saved: " + shot + " is a link to screens/../" + node +
                            ", which " + c.why),
                  std::string::npos)
            << said;
        struct stat st {};
        ASSERT_EQ(lstat(node.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.node;
        EXPECT_TRUE(IsSymbolicLink(shot));
        EXPECT_EQ(app_->currentFilterList.size(), 1u);  // the flash is shown anyway
        ASSERT_EQ(std::remove(shot.c_str()), 0);
    }
    // A pipe at the name itself.
    ASSERT_EQ(mkfifo(shot.c_str(), 0644), 0);
    testing::internal::CaptureStderr();
    game_->takeScreenShot();
    game_->_updateAfterRendering();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Screenshot not saved: " + shot + " is a named pipe, not a regular file"),
              std::string::npos)
        << said;
    struct stat st {};
    ASSERT_EQ(lstat(shot.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Without the folder "screens" no picture is kept and nothing is said.
    ASSERT_GT(std::filesystem::remove_all(dir / "screens"), 0u);
    testing::internal::CaptureStderr();
    game_->takeScreenShot();
    game_->_updateAfterRendering();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Screenshot"), std::string::npos);
}

TEST_F(GameTest, MoneyTextsUseTheInterfaceFontOrTheBuiltInOneWithoutAHub)
{
    game_->AddShowMoneyInfo(nullptr, 5);
    auto plain = std::dynamic_pointer_cast<TCOutlinedText>(game_->listLayerInfos.back()->con);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Text->imgfont, nullptr);
    app_->_prepareGUI();
    ASSERT_TRUE(app_->gui->DefaultFont);
    game_->AddShowMoneyInfo(nullptr, 5);
    auto hub = std::dynamic_pointer_cast<TCOutlinedText>(game_->listLayerInfos.back()->con);
    EXPECT_EQ(hub->Text->imgfont, app_->gui->DefaultFont);
}

TEST_F(GameTest, MoneyTextsRiseFadeAndExpire)
{
    ManualClock clock(50000);
    game_->AddShowMoneyInfo(nullptr, -120);
    game_->AddShowMoneyInfo(nullptr, -0.0f);
    ASSERT_EQ(game_->listLayerInfos.size(), 2u);
    auto first = std::dynamic_pointer_cast<TCOutlinedText>(game_->listLayerInfos.front()->con);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Text->str, "-120,00");
    int r, g, b;
    first->formation->GetColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 50);
    auto second = std::dynamic_pointer_cast<TCOutlinedText>(game_->listLayerInfos.back()->con);
    EXPECT_EQ(second->Text->str, "0,00");
    second->formation->GetColor(r, g, b);
    EXPECT_EQ(g, 255);  // yellow for zero, also a negative zero
    EXPECT_EQ(b, 50);

    clock.Advance(1000);
    StartRecording(320, 240);
    game_->ShowMoneyInfo();
    EXPECT_FLOAT_EQ(first->formation->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(first->outlineFormation->GetAlpha(), 0.5f);
    EXPECT_EQ(game_->listLayerInfos.size(), 2u);
    clock.Advance(1000);
    game_->ShowMoneyInfo();
    // Drawn a last time at alpha 0, then removed.
    EXPECT_TRUE(game_->listLayerInfos.empty());
    std::vector<DrawRecord> records = StopRecording();
    ASSERT_EQ(records.size(), 20u);  // two texts, five drawings each, two frames
    // The text rose 25 pixels in the first second.
    float sx = 0, sy = 0;
    game_->layer->iso->ToIso(0, 0, sx, sy, 0);
    EXPECT_NEAR(records[4].y + first->Height / 2, sy - 25, 1.0f);
    EXPECT_FLOAT_EQ(records[14].alpha, 0.0f);
}

TEST_F(GameTest, ArrowKeysScrollByTheFrameFactor)
{
    TLayer& map = *game_->layer;
    game_->gameSpeed = 0.5f;
    float x0 = map.GetX(), y0 = map.GetY();
    PostSystemEvent(Event{EVENT_KEYDOWN, 37});  // left
    PostSystemEvent(Event{EVENT_KEYDOWN, 38});  // up
    PostSystemEvent(Event{EVENT_KEYDOWN, 40});  // down, loses against up
    app_->event->Update();
    game_->_updateKeyMovement();
    // Whole-number part of 5 x 0.5.
    EXPECT_FLOAT_EQ(map.GetX() - x0, 2);
    EXPECT_FLOAT_EQ(map.GetY() - y0, 2);
    ResetInput();
}
