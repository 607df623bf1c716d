// The two panels the game makes but never opens: the tax panel (with its
// typed entry open) and the tutorial panel, drawn with the content pack's
// images in a real window (run it under xvfb-run where there is no display).
//
//   tool_panels out.png [--verify]
//
// The clock is the program's own and moves 16 ms per frame. With --verify it
// also checks that the picture was written, is not blank and shows both
// panels where they were placed.
#include <cstdio>
#include <string>

#include "city/map/TLayer.h"
#include "datautil/TFastRandom.h"
#include "game/TApplication.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIGadget.h"
#include "game/tools/TTaxTool.h"
#include "game/tools/TTextFieldTool.h"
#include "game/tools/TTutorialTool.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "tests/visual/InterfaceWindow.h"
#include "tests/visual/VisualProgram.h"

using namespace platform;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 600;
constexpr int kFrameMs = 16;
// After the panels' wobble has settled.
constexpr int kShotAt = 800;

struct Scene {
    std::shared_ptr<TApplication> app;
    TFastRandom random;
    std::shared_ptr<TLayer> map;
    std::shared_ptr<TTextFieldTool> entry;
    std::shared_ptr<TTaxTool> tax;
    std::shared_ptr<TTutorialTool> tutorial;
};

bool Build(Scene& scene)
{
    const TGUIPtr& gui = scene.app->gui;
    TLayer::Init(kWidth, kHeight);
    scene.random.setSeed(1);
    scene.map = TLayer::Create(16, 16, &scene.random);
    scene.entry = TTextFieldTool::Create(gui, 20, 12, scene.app->event.get());
    scene.tax = TTaxTool::Create(gui, 20, scene.map.get(), scene.entry);
    scene.tutorial = TTutorialTool::Create(gui, 20);
    if (!scene.map || !scene.entry || !scene.tax || !scene.tutorial) return false;
    scene.tax->SetPosition(80, 110);
    // Tech level 3, one point up, and the typed entry open over the panel.
    scene.tax->cmdLevelUp();
    scene.tax->onCmdTaxesUp();
    scene.tax->onCmdEdit();
    scene.entry->SetPosition(300, 230);
    // The upper right corner of the picture.
    scene.tutorial->SetPosition(900, 300);
    return true;
}

PixmapPtr Run(Scene& scene, ManualClock& clock)
{
    PixmapPtr shot;
    for (int now = 0; now <= kShotAt; now += kFrameMs) {
        clock.Set(10000 + now);
        SetClsColor(146, 178, 120);
        Cls();
        scene.app->gui->drawAll({}, {}, "");
        scene.tax->Update();
        scene.entry->Update();
        scene.app->gui->updateAll({});
        if (now + kFrameMs > kShotAt) shot = GrabPixmap(0, 0, kWidth, kHeight);
        Flip();
    }
    return shot;
}

bool Verify(const std::string& path)
{
    auto picture = Pixmap::Load(path);
    if (!picture || picture->Width() != kWidth || picture->Height() != kHeight) {
        std::fprintf(stderr, "the picture is missing or has the wrong size\n");
        return false;
    }
    if (!visual::Colourful(*picture, path, 2, 50)) return false;
    // Something drawn over the background where each panel lies: the tax
    // bar right of its move button, the tutorial picture left of (900, 300).
    const uint32_t background = picture->ReadPixel(2, kHeight - 3);
    auto drawn = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (picture->ReadPixel(x, y) != background) ++count;
        return count > (x1 - x0) * (y1 - y0) / 2;
    };
    if (!drawn(150, 95, 260, 125) || !drawn(600, 310, 880, 460)) {
        std::fprintf(stderr, "the panels are not where they were placed\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto options = visual::ReadOptions(argc, argv, "tool_panels out.png [--verify]");
    if (!options) return 2;
    const std::string& path = options->out;
    if (!visual::EnterProgramFolder(QV_BIN_DIR)) return 1;
    visual::InterfaceWindow window;
    if (!window.Open("Quarvale - Steuer- und Anleitungsfenster", kWidth, kHeight)) return 1;
    Scene scene;
    scene.app = window.app;
    if (!Build(scene)) {
        std::fprintf(stderr, "the panels could not be built\n");
        return 1;
    }
    PixmapPtr shot = Run(scene, window.clock);
    if (scene.map) scene.map->Destroy();
    scene = Scene();
    window.Close();
    if (!shot || !shot->SavePNG(path, 5)) {
        std::fprintf(stderr, "the picture cannot be written\n");
        return 1;
    }
    std::printf("saved %s\n", path.c_str());
    if (options->verify && !Verify(path)) return 1;
    return 0;
}
