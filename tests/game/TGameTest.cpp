#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/city/CityMapSupport.h"
#include "tests/city/TempDir.h"
#include "touchkit/TCFormation.h"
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
    game_->takeScreenShot();
    app_->render(0, 0, 0, 0, 1, 0);
    PixmapPtr frame = GrabPixmap(0, 0, 320, 240);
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

namespace {

// Where two pictures of one size first differ, and in how many pixels; empty
// when they are the same.
std::string Differences(const Pixmap& got, const Pixmap& want)
{
    int count = 0;
    std::string first;
    for (int y = 0; y < want.Height(); ++y)
        for (int x = 0; x < want.Width(); ++x)
            if (got.ReadPixel(x, y) != want.ReadPixel(x, y) && count++ == 0)
                first = FormatC("at %d,%d %08X instead of %08X", x, y, got.ReadPixel(x, y),
                                want.ReadPixel(x, y));
    return count == 0 ? "" : IntToText(count) + " pixels differ, first " + first;
}

}  // namespace

// A picture shows the city as the frame draws it, whenever it is taken: as
// the fade from black runs at the start, within the flash that the picture
// before left, and after both, each time with the gamma the player set.
TEST_F(GameTest, EveryScreenshotShowsTheFrameWithoutAFadeOrAFlash)
{
    TempDir dir;
    ASSERT_TRUE(ChangeDir(dir.path()));
    ASSERT_EQ(mkdir("screens", 0755), 0);
    ManualClock clock(20000);
    const auto draw = [] {
        SetAlpha(1);
        SetBlend(BlendMode::Solid);
        SetColor(112, 147, 93);
        DrawRect(0, 0, 320, 240);
        SetColor(180, 60, 40);
        DrawRect(40, 50, 100, 60);
        SetBlend(BlendMode::Alpha);
    };
    const auto present = [&] { app_->render(0, 0, 0, 1, 1, 0); };
    for (const int gamma : {0, 60}) {
        SCOPED_TRACE("gamma " + IntToText(gamma));
        clock.Advance(10000);  // pictures of another millisecond, under names of their own
        Config().gamma = gamma;
        app_->currentFilterList.clear();
        draw();
        present();
        const PixmapPtr city = GrabPixmap(0, 0, 320, 240);
        ASSERT_TRUE(city);
        app_->addFilter(TBlendInFilter::Create(Millisecs(), 1000, TCRGBA::Create(0, 0, 0, 1.0f)));
        for (const int64_t later : {0, 100, 2000}) {
            SCOPED_TRACE(IntToText(later) + " ms later");
            clock.Advance(later);
            const std::string path =
                "screens/pic_" + CurrentDate() + "_" + IntToText(Millisecs()) + ".png";
            draw();
            game_->takeScreenShot();
            present();
            game_->_updateAfterRendering();
            const PixmapPtr saved = Pixmap::Load(path);
            ASSERT_TRUE(saved) << path;
            ASSERT_EQ(saved->Width(), 320);
            ASSERT_EQ(saved->Height(), 240);
            EXPECT_EQ(Differences(*saved, *city), "");
        }
    }
}

TEST_F(GameTest, NoScreensFolderNoFileAndNoCrash)
{
    ASSERT_TRUE(ChangeDir(QV_SOURCE_DIR "/tests"));  // a folder without "screens"
    game_->takeScreenShot();
    game_->_updateAfterRendering();
    EXPECT_EQ(FileType("screens"), FILETYPE_NONE);
    EXPECT_EQ(app_->currentFilterList.size(), 1u);  // the flash is shown anyway
}

// A screenshot never replaces what stands at its name: the picture of an
// earlier run in the same millisecond, a named pipe, a link to a device or
// to nothing. It takes the next free name, "-2", "-3" and so on, says
// nothing, and is made as any file the game makes (the umask decides who
// may read it). Only when every name is taken is it lost, and named. The
// flash is shown anyway.
TEST_F(GameTest, AScreenshotNeverReplacesAFileAndTakesTheNextFreeName)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(ChangeDir(dir.path()));
    ASSERT_EQ(mkdir("screens", 0755), 0);
    ManualClock clock(5000);
    const std::string stem = "screens/pic_" + CurrentDate() + "_5000";
    const auto shoot = [&] {
        app_->currentFilterList.clear();
        testing::internal::CaptureStderr();
        game_->takeScreenShot();
        app_->render(0, 0, 0, 0, 1, 0);
        game_->_updateAfterRendering();
        EXPECT_EQ(app_->currentFilterList.size(), 1u);  // the flash is shown anyway
        return testing::internal::GetCapturedStderr();
    };
    const auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    const auto isPicture = [](const std::string& path) {
        PixmapPtr picture = Pixmap::Load(path);
        return picture && picture->Width() > 0;
    };
    write(stem + ".png", "an earlier run's picture");
    ASSERT_EQ(mkfifo((stem + "-2.png").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/null", (stem + "-3.png").c_str()), 0);
    ASSERT_EQ(symlink("gone.png", (stem + "-4.png").c_str()), 0);
    const mode_t mask = umask(027);
    EXPECT_EQ(shoot(), "");
    umask(mask);
    EXPECT_EQ(*ReadWholeFile(stem + ".png"), "an earlier run's picture");
    struct stat st {};
    ASSERT_EQ(lstat((stem + "-2.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(FollowLinks(stem + "-3.png"), "/dev/null");
    EXPECT_TRUE(IsSymbolicLink(stem + "-4.png"));
    EXPECT_FALSE(Exists("screens/gone.png"));
    ASSERT_TRUE(isPicture(stem + "-5.png"));
    ASSERT_EQ(stat((stem + "-5.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The next one in the same millisecond takes the next name.
    EXPECT_EQ(shoot(), "");
    EXPECT_TRUE(isPicture(stem + "-6.png"));
    EXPECT_TRUE(isPicture(stem + "-5.png"));
    // No hidden temporary is left beside them.
    const auto names = ReadDir("screens");
    ASSERT_TRUE(names);
    for (const std::string& name : *names) EXPECT_NE(name[0], '.') << name;

    // Every name taken: nothing is written, and the line says so.
    for (int n = 7; n <= 1000; ++n) write(stem + "-" + std::to_string(n) + ".png", "");
    const size_t before = ReadDir("screens")->size();
    const std::string said = shoot();
    EXPECT_NE(
        said.find("Screenshot not saved: " + stem + ".png and the 999 names after it are taken"),
        std::string::npos)
        << said;
    EXPECT_EQ(ReadDir("screens")->size(), before);
    // Without the folder "screens" no picture is kept and nothing is said.
    ASSERT_GT(std::filesystem::remove_all(dir / "screens"), 0u);
    EXPECT_EQ(shoot(), "");
    EXPECT_EQ(FileType("screens"), FILETYPE_NONE);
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
