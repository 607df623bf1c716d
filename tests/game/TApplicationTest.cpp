/*
 * Tests the application's frame end, fade and gamma filters, pointer drawing, timer and interface
 * loading in-process. Each fixture test starts in the built program folder with timers in manual
 * mode, and each wraps its steps in a draw recording so the calls can be checked by kind, text,
 * alpha, colour and blend. A second group runs the built game as a child process and checks its
 * output and exit code. That is done either through a shell with a dummy video driver, in a
 * private temporary copy of the program folder, or in a death test through TMain::Run. Game state
 * is reset before and after each fixture test so state one test fills does not reach the next.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "city/config/TConfig.h"
#include "game/GameState.h"
#include "game/TApplication.h"
#include "game/TFPSCounter.h"
#include "game/TRenderFilter.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "game/gui/TImageRect.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Timer.h"
#include "tests/TempPattern.h"
#include "touchkit/TCFormation.h"
#include "touchkit/TEventReceiver.h"
#include "touchkit/TMultiTouch.h"

using namespace platform;

namespace {

// Runs a command and returns its standard output and exit code.
std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // A failed popen comes back as exit code -1 with no output, the same code used when the child
    // did not exit normally.
    if (!pipe) return {"", -1};
    std::array<char, 256> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int status = pclose(pipe);
    // pclose gives a wait status, so the exit code is unpacked with the wait macros; a child ended
    // by a signal yields -1.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A program folder of its own in /tmp with the game and its cfg folder; the
// test adds the data it wants.
std::string ProgramFolderCopy()
{
    std::string tmpl = TempPattern("qvgame");
    // mkdtemp rewrites the pattern in place and returns null on failure, in which case the empty
    // string tells the caller to stop.
    if (!mkdtemp(tmpl.data())) return "";
    const std::string dir = tmpl;
    const std::string bin = QV_BIN_DIR;
    // Copies only the executable and its cfg folder; the && chain makes any failed step give a
    // nonzero status and so an empty result.
    if (std::system(("cp " + bin + "/quarvale " + dir + "/ && cp -r " + bin + "/cfg " + dir + "/")
                        .c_str()) != 0)
        return "";
    return dir;
}

// The application works in the program folder, as the program does.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The starting folder is kept so TearDown can return to it even after a test changed
        // directories.
        saved_ = CurrentDir();
        ASSERT_TRUE(ChangeDir(QV_BIN_DIR));
        ResetGameState();
        Timer::SetManualMode(true);
    }
    void TearDown() override
    {
        // Recording and graphics are closed only if the test left them open, so an assertion that
        // stops a test midway does not carry them into the next test.
        if (Recording()) StopRecording();
        if (GraphicsOpen()) CloseGraphics();
        Timer::SetManualMode(false);
        // Reset on both sides, so neither state left before this test nor state it fills survives
        // it.
        ResetGameState();
        ChangeDir(saved_);
    }
    std::string saved_;
};

// Body for TMain::Run that asks for TMultiTouch before its Init; the death test expects that
// misuse error's message as the only line on standard error.
int ThrowsMisuse(const std::vector<std::string>&)
{
    TMultiTouch::Get();  // before Init: a misuse error
    return 0;
}

}  // namespace

TEST_F(ApplicationTest, FrameEndDrawsInOrderThenFlipsAndTakesTheSnapshot)
{
    // The manual clock starts at 100000 ms and moves only by Advance, so the fade below is exactly
    // 16 ms into its 1000 ms.
    ManualClock clock(100000);
    auto app = TApplication::Create();
    ASSERT_TRUE(app);
    app->Init();
    // Gamma 40 and debug info make the frame end draw the version and stdout lines and a
    // brightening rectangle.
    Config().gamma = 40;
    Config().showDebugInfo = 1;
    app->writeToStdOut("eins");
    app->writeToStdOut("zwei");
    app->addFilter(TBlendInFilter::Create(Millisecs(), 1000, TCRGBA::Create(0, 0, 0, 1.0f)));
    StartRecording(640, 480);
    // A press and release of key 65 posted before the frame; the snapshot taken after the flip is
    // expected to count them as one hit.
    PostSystemEvent(Event{EVENT_KEYDOWN, 65});
    PostSystemEvent(Event{EVENT_KEYUP, 65});
    clock.Advance(16);
    app->render(1, 1, 0, 1, 1, 1);
    std::vector<DrawRecord> records = StopRecording();

    std::vector<DrawCall> calls;
    for (const DrawRecord& r : records) calls.push_back(r.call);
    // Version line, two debug lines, five pointer shadows and the pointer,
    // the fade, the gamma rectangle, the flip.
    std::vector<DrawCall> expected = {DrawCall::Text,  DrawCall::Text,  DrawCall::Text,
                                      DrawCall::Image, DrawCall::Image, DrawCall::Image,
                                      DrawCall::Image, DrawCall::Image, DrawCall::Image,
                                      DrawCall::Rect,  DrawCall::Rect,  DrawCall::Flip};
    // The call kinds are checked first so the index-based checks below refer to the right draws.
    ASSERT_EQ(calls, expected);
    // No frame has been measured before the first frame end.
    EXPECT_EQ(records[0].text, "Unreleased Version, current FPS: -1");
    EXPECT_EQ(records[1].text, "Stdout: eins");
    EXPECT_EQ(records[2].text, "zwei");
    EXPECT_FLOAT_EQ(records[2].y, 2.0f * records[1].y);
    EXPECT_FLOAT_EQ(records[3].alpha, 0.15f);  // shadow
    EXPECT_EQ(records[3].r, 0);
    EXPECT_FLOAT_EQ(records[8].alpha, 1.0f);                    // pointer
    // The fade falls linearly from 1: 16 ms of 1000 gives 1 - 0.016 = 0.984.
    EXPECT_FLOAT_EQ(records[9].alpha, 1.0f - 16.0f / 1000.0f);  // fade-in, 16 ms along
    EXPECT_EQ(records[10].blend, BlendMode::Light);             // gamma 40 brightens
    EXPECT_EQ(records[10].r, 40);
    // The FPS counter and the input snapshot ran after the flip.
    EXPECT_GT(app->FPS->getFPS(), 0);
    EXPECT_EQ(app->event->KeyHit(65), 1);
    // The stdout lines are drawn for one frame and then cleared.
    EXPECT_TRUE(app->stdOut.empty());
}

TEST_F(ApplicationTest, FinishedFadeIsDrawnOnceMoreThenDropped)
{
    ManualClock clock(5000);
    auto app = TApplication::Create();
    app->Init();
    // Clock at 5000 and a 1000 ms fade: at 5500 alpha is 0.5, at 6000 it is 0.
    app->addFilter(TBlendInFilter::Create(Millisecs(), 1000, TCRGBA::Create(0, 0, 0, 1.0f)));
    StartRecording(640, 480);
    clock.Advance(500);
    app->_renderFilter();
    clock.Advance(500);
    app->_renderFilter();
    // The finished fade is dropped in the same call that drew it at alpha 0, so only two draws are
    // recorded.
    EXPECT_TRUE(app->currentFilterList.empty());
    std::vector<DrawRecord> records = StopRecording();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FLOAT_EQ(records[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(records[1].alpha, 0.0f);
}

TEST_F(ApplicationTest, GammaIsClampedAndDarkensWithShade)
{
    auto app = TApplication::Create();
    app->Init();
    StartRecording(640, 480);
    // A negative gamma draws a Shade rectangle, here with red 0; gamma 0 draws nothing, so exactly
    // one record is expected.
    Config().gamma = -300;
    app->_renderGamma();
    Config().gamma = 0;
    app->_renderGamma();
    std::vector<DrawRecord> records = StopRecording();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].blend, BlendMode::Shade);
    EXPECT_EQ(records[0].r, 0);
}

TEST_F(ApplicationTest, PointerFrameLastsOneFrame)
{
    auto app = TApplication::Create();
    app->Init();
    StartRecording(640, 480);
    // Each _drawMouse draws six images, five shadows and the pointer; only the first pointer uses
    // the Move frame, then it falls back to Default.
    app->setMouseFrame(TApplication::MouseFrame_Move);
    app->_drawMouse(10, 10);
    app->_drawMouse(10, 10);
    std::vector<DrawRecord> records = StopRecording();
    ASSERT_EQ(records.size(), 12u);
    EXPECT_EQ(records[5].frame, TApplication::MouseFrame_Move);
    EXPECT_EQ(records[11].frame, TApplication::MouseFrame_Default);
}

TEST_F(ApplicationTest, MissingPointerAndFingerLightImagesAreNamed)
{
    // An empty temporary folder as working directory, so no data file can be found while the
    // application is created.
    std::string pattern = TempPattern("qvapp");
    ASSERT_TRUE(mkdtemp(pattern.data()));
    ASSERT_TRUE(ChangeDir(pattern));
    testing::internal::CaptureStderr();
    auto app = TApplication::Create();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ChangeDir(QV_BIN_DIR));
    // The folder is removed before the assertions so a failing one does not leave it behind.
    rmdir(pattern.c_str());
    ASSERT_TRUE(app);
    // Creation still succeeds without images; the pointer image is simply absent and each missing
    // file is named on standard error.
    EXPECT_FALSE(app->mouseImg);
    for (const char* image : {"data/gfx/gui/mouse.png", "data/gfx/gui/fingerLight.png"})
        EXPECT_NE(log.find(std::string("Image ") + image + " is missing"), std::string::npos)
            << image << " in " << log;
}

TEST_F(ApplicationTest, TargetFpsOfZeroStillMakesATimer)
{
    auto app = TApplication::Create();
    // Set after Create and before Init; a target of 0 is expected to give a 60 Hz timer rather
    // than none.
    Config().targetFPS = 0;
    app->Init();
    ASSERT_TRUE(app->timer);
    EXPECT_DOUBLE_EQ(app->timer->Hz(), 60.0);
}

TEST_F(ApplicationTest, InterfaceHubIsFilledFromTheContentPack)
{
    auto app = TApplication::Create();
    // The screen size is set directly before _prepareGUI, which is expected to hand it to the hub
    // and to the gadgets' class-level state.
    app->xmax = 800;
    app->ymax = 600;
    // Tooltips turned off in the options should show up as toolTipDisabled 1 below.
    Config().showTooltips = 0;
    ASSERT_EQ(app->_prepareGUI(), 1);
    ASSERT_TRUE(app->guiReady());
    const TGUI& gui = *app->gui;
    EXPECT_EQ(gui.xmax, 800);
    EXPECT_EQ(TGUIGadget::classState.currentGUI.lock(), app->gui);
    EXPECT_EQ(TGUIGadget::classState.guiHeight, 600);

    // Every image slot of the hub must be filled; the slot's file is printed on failure.
    for (const TGUI::ImageSlot& slot : app->gui->imageSlots())
        EXPECT_TRUE(*slot.field) << slot.file;
    ASSERT_EQ(gui.techlevelImg.size(), 6u);
    EXPECT_NE(gui.techlevelImg[0], gui.techlevelImg[5]);
    ASSERT_TRUE(gui.smileysImg);
    EXPECT_EQ(gui.smileysImg->Frames(), 5);
    EXPECT_EQ(gui.smileysImg->Width(), 15);
    EXPECT_EQ(gui.button_BarImg->Width(), 160);

    ASSERT_TRUE(gui.smallFont && gui.DefaultFont && gui.bigFont && gui.largeFont);
    EXPECT_EQ(gui.smallFont->Size(), 12);
    EXPECT_EQ(gui.DefaultFont->Size(), 14);
    EXPECT_EQ(gui.bigFont->Size(), 18);
    EXPECT_EQ(gui.largeFont->Size(), 32);

    // Expected red, green, blue and alpha for each text colour of the hub.
    struct Colour {
        std::shared_ptr<TCRGBA> colour;
        int r, g, b;
        float alpha;
    };
    for (const Colour& c :
         {Colour{gui.textCol_default, 40, 40, 40, 1.0f},
          Colour{gui.textCol_light, 40, 40, 40, 0.5f}, Colour{gui.textCol_dark, 0, 0, 0, 1.0f},
          Colour{gui.textCol_red, 100, 40, 40, 1.0f}, Colour{gui.textCol_green, 40, 100, 40, 1.0f},
          Colour{gui.textCol_yellow, 100, 100, 40, 1.0f},
          Colour{gui.textCol_blue, 40, 40, 100, 1.0f},
          Colour{gui.textCol_white, 255, 255, 255, 1.0f}}) {
        ASSERT_TRUE(c.colour);
        EXPECT_EQ(std::vector<int>({c.colour->getRed(), c.colour->getGreen(), c.colour->getBlue()}),
                  std::vector<int>({c.r, c.g, c.b}));
        EXPECT_FLOAT_EQ(c.colour->GetAlpha(), c.alpha);
    }

    const TGUIGadget::ClassState& tips = TGUIGadget::classState;
    ASSERT_TRUE(tips.toolTipImage);
    EXPECT_EQ(tips.toolTipImage->tilewidth, 12);
    EXPECT_FLOAT_EQ(tips.toolTipAlpha, 0.75f);
    EXPECT_FLOAT_EQ(tips.toolTipAnimSpeed, 1000);
    EXPECT_EQ(tips.toolTipDisabled, 1) << "the option turned them off";
    EXPECT_EQ(tips.toolTipAnimEnabled, 1);
    EXPECT_EQ(tips.toolTipWaitTime, 700);
    EXPECT_EQ(tips.toolTipFont, gui.DefaultFont);
    EXPECT_EQ(tips.showHover, 1);
    EXPECT_EQ(tips.toolTipTextColor[0], 30);
}

TEST_F(ApplicationTest, AMissingFontIsNamedAndTheBuiltInFontUsed)
{
    std::string tmpl = TempPattern("qvfont");
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    ASSERT_TRUE(ChangeDir(tmpl));
    auto app = TApplication::Create();
    // A hub is made directly, so fonts and images load into it without _prepareGUI.
    app->gui = TGUI::Create(640, 480);
    ::testing::internal::CaptureStderr();
    app->_LoadGUIFonts();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // In the empty folder the font file is not found, so its path is named and the default font
    // stays null.
    EXPECT_NE(err.find("data/gfx/gui/font.ttf"), std::string::npos) << err;
    EXPECT_EQ(app->gui->DefaultFont, nullptr);
    // Each image is named with what is wrong with it: missing, not an image,
    // too small for its frames.
    ASSERT_EQ(std::system("mkdir -p data/gfx/gui && echo broken > data/gfx/gui/arc.png"), 0);
    auto tiny = std::make_shared<Pixmap>(2, 2);
    ASSERT_TRUE(tiny->SavePNG("data/gfx/gui/tooltip.png"));
    ASSERT_TRUE(tiny->SavePNG("data/gfx/gui/smileys.png"));
    ::testing::internal::CaptureStderr();
    // Loading goes on past each faulty image, so all four reasons land in one captured stream.
    EXPECT_GT(app->_LoadGUIImages(), 80);
    // With the tooltip image rejected, _PrepareTooltips is expected to return 0.
    EXPECT_EQ(app->_PrepareTooltips(), 0);
    const std::string missing = ::testing::internal::GetCapturedStderr();
    for (const char* line : {"interface image data/gfx/gui/arc.png could not be loaded: it cannot "
                             "be decoded\n",
                             "interface image data/gfx/gui/button.png could not be loaded: it is "
                             "missing\n",
                             "interface image data/gfx/gui/tooltip.png could not be loaded: it is "
                             "smaller than 3 x 3 pixels\n",
                             "interface image data/gfx/gui/smileys.png could not be loaded: it "
                             "holds fewer than"})
        EXPECT_NE(missing.find(line), std::string::npos) << line << "\n" << missing;
    std::system((std::string("rm -rf ") + tmpl).c_str());
}

TEST(TMainTest, MissingInterfaceImagesAreNamedAndTheGameEndsWithCodeOne)
{
    // A private copy, so deleting two interface images leaves the build's data untouched.
    const std::string dir = ProgramFolderCopy();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system(("cp -r " + std::string(QV_BIN_DIR) + "/data " + dir + "/ && rm " + dir +
                           "/data/gfx/gui/arc.png " + dir + "/data/gfx/gui/tooltip.png")
                              .c_str()),
              0);
    // The dummy video driver lets the game start without a screen, and 2>&1 merges its error lines
    // into the captured output.
    auto [out, code] = RunCommand("SDL_VIDEODRIVER=dummy " + dir + "/quarvale 2>&1");
    EXPECT_NE(out.find("data/gfx/gui/arc.png"), std::string::npos) << out;
    EXPECT_NE(out.find("data/gfx/gui/tooltip.png"), std::string::npos) << out;
    // The failure must come from the images, not from loading the game.
    EXPECT_EQ(out.find("Error, Game could not be loaded!"), std::string::npos) << out;
    EXPECT_EQ(code, 1);
    std::system(("rm -rf " + dir).c_str());
}

// Whatever leaves the game's body ends it with exit code 255 and one line on
// standard error that says what, escaped as every line: a misuse error its
// message, running out of memory (a map too large once did), any other
// exception its text (a thread the system would not start once aborted the
// game with the runtime's own words).
TEST(TMainTest, AnExceptionLeavingTheGameEndsItWithOneLineAndCode255)
{
    // Each case gives a body for TMain::Run, a label for failures, and the whole expected standard
    // error as a regular expression.
    const struct {
        const char* what;
        TMain::Body body;
        const char* line;  // the whole of standard error, as a regular expression
    } cases[] = {
        {"misuse", &ThrowsMisuse, "^Multitouch is not initiated!\n$"},
        {"out of memory", [](const std::vector<std::string>&) -> int { throw std::bad_alloc(); },
         "^Quarvale: out of memory \\(std::bad_alloc\\)\n$"},
        {"a thread that cannot start",
         [](const std::vector<std::string>&) -> int {
             // EAGAIN in the generic category, whose message is the text matched below.
             throw std::system_error(EAGAIN, std::generic_category());
         },
         "^Quarvale: internal error: Resource temporarily unavailable\n$"},
        {"text of two lines with a control",
         [](const std::vector<std::string>&) -> int {
             // The newline and escape must appear as \x0a and \x1b; the pattern doubles the
             // backslashes once for C++ and once for the regular expression.
             throw std::logic_error("two\nlines \x1b[31mred");
         },
         "^Quarvale: internal error: two\\\\x0alines \\\\x1b\\[31mred\n$"},
        {"no exception of the library", [](const std::vector<std::string>&) -> int { throw 7; },
         "^Quarvale: internal error: an exception of no known kind\n$"},
    };
    // EXPECT_EXIT runs each body in a child, and std::exit passes on Run's return value, so the
    // code 255 has to come from Run.
    for (const auto& c : cases)
        EXPECT_EXIT(std::exit(TMain::Run({}, c.body)), ::testing::ExitedWithCode(255), c.line)
            << c.what;
}

TEST(TMainTest, MissingMapEndsWithTheMessageAndCodeOne)
{
    // A program folder of its own with everything but the map.
    const std::string dir = ProgramFolderCopy();
    ASSERT_FALSE(dir.empty());
    // Copies only data/gfx, so the map is the one thing missing.
    ASSERT_EQ(std::system(("mkdir -p " + dir + "/data && cp -r " + std::string(QV_BIN_DIR) +
                           "/data/gfx " + dir + "/data/")
                              .c_str()),
              0);
    // Standard error is discarded, so out is standard output alone and must be exactly the one
    // message.
    auto [out, code] = RunCommand("SDL_VIDEODRIVER=dummy " + dir + "/quarvale 2>/dev/null");
    EXPECT_EQ(out, "Error, Game could not be loaded!\n");
    // No game is a failure, and the code says so.
    EXPECT_EQ(code, 1);
    std::system(("rm -rf " + dir).c_str());
}

TEST(TMainTest, DisplayThatCannotOpenEndsWithTheReasonAndCodeOne)
{
    // An unknown video driver makes opening the display fail; 2>&1 >/dev/null sends standard error
    // into the pipe and drops standard output.
    auto [out, code] = RunCommand("SDL_VIDEODRIVER=nosuchdriver " + std::string(QV_BIN_DIR) +
                                  "/quarvale 2>&1 >/dev/null");
    EXPECT_NE(out.find("the display could not be opened"), std::string::npos) << out;
    EXPECT_EQ(code, 1);
}
