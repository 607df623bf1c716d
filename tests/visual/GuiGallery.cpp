// The interface gallery: every kind of widget the interface hub builds, with
// icons, a hover-tinted and a pressed button, a two-line tooltip unrolling at
// the right edge, a panel flying off, outlined and waving text and the five
// smileys, drawn with the content pack's images in a real window (run it
// under xvfb-run where there is no display).
//
//   gui_gallery out-prefix [--verify]
//
// The clock is the program's own and moves 16 ms per frame, so the two
// pictures it saves are the same on every run: out-prefix-1.png while the
// tooltip unrolls and the panel rises, out-prefix-2.png when the tooltip is
// open and the panel falls. With --verify it also checks that both were
// written, are not blank and differ where the scene moves.
#include <cstdio>
#include <string>
#include <vector>

#include "game/TApplication.h"
#include "game/gui/TCOutlinedText.h"
#include "game/gui/TCWavingText.h"
#include "game/gui/TGUI.h"
#include "game/gui/TGUIElement.h"
#include "game/gui/TGUIGadget.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "tests/visual/InterfaceWindow.h"
#include "tests/visual/VisualProgram.h"

using namespace platform;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 600;
// The pointer rests on the tooltip button near the right edge.
constexpr int kButtonX = 925;
constexpr int kButtonY = 80;
constexpr int kPointerX = kButtonX + 4;
constexpr int kPointerY = kButtonY + 5;
// Frames: the tooltip waits 700 ms and then unrolls; the panel is hidden
// when the tooltip shows.
constexpr int kFrameMs = 16;
constexpr int kHideAt = 704;
constexpr int kFirstShot = 832;
constexpr int kSecondShot = 1104;

// A small tool: a bar with two round buttons, thrown off when hidden.
class GalleryPanel : public TGUIElement {
public:
    static std::shared_ptr<GalleryPanel> Create(TGUI& gui, float x, float y)
    {
        auto panel = std::make_shared<GalleryPanel>();
        float w = 0, h = 0;
        panel->_mainGadget = gui.AddBarButton(x, y, 18, nullptr, 1, 0, 0, nullptr, w, h);
        if (!panel->_mainGadget) return nullptr;
        auto a = gui.AddRoundButton(-50, 40, 16, panel->_mainGadget, 0, 0, 0, nullptr);
        auto b = gui.AddRoundButton(50, 40, 16, panel->_mainGadget, 0, 0, 0, nullptr);
        if (a) a->setIcon(gui.buttonOkImg, "");
        if (b) b->setIcon(gui.buttonCloseImg, "");
        panel->_mainGadget->setIcon(gui.buttonSaveImg, "");
        return panel;
    }
};

void Label(const TGUI& gui, const std::string& text, float x, float y)
{
    SetImageFont(gui.smallFont);
    SetColor(20, 30, 20);
    SetAlpha(1);
    SetRotation(0);
    SetScale(1, 1);
    DrawText(text, x - static_cast<float>(TextWidth(text)) / 2, y);
}

struct Scene {
    std::shared_ptr<TApplication> app;
    std::shared_ptr<GalleryPanel> panel;
    std::shared_ptr<TCOutlinedText> outlined;
    std::shared_ptr<TCWavingText> waving;
    std::vector<std::pair<std::string, std::pair<float, float>>> labels;
};

bool Build(Scene& scene)
{
    TGUI& gui = *scene.app->gui;
    auto label = [&](const std::string& text, float x, float y) {
        scene.labels.push_back({text, {x, y}});
    };

    // Row 1: buttons.
    auto round = gui.AddRoundButton(60, 80, 26, nullptr, 0, 0, 0, nullptr);
    round->setIcon(gui.buttonBuildImg, "");
    label("Rundknopf", 60, 115);
    auto pressed = gui.AddRoundButton(150, 80, 26, nullptr, 0, 0, 0, nullptr);
    pressed->setIcon(gui.buttonBuildImg, "");
    pressed->gadget->setMode(3);  // held down for the picture
    pressed->gadget->State = 1;
    label("gedrückt", 150, 115);
    float w = 0, h = 0;
    gui.AddRectButton(270, 80, 44, nullptr, gui.sidebarButtonImg, 0, 0, 0, w, h)
        ->setIcon(gui.buttonInfoImg, "");
    label("Rechteck", 270, 115);
    gui.AddBarButton(420, 80, 18, nullptr, 0, 0, 0, nullptr, w, h)
        ->setIcon(gui.buttonPeopleImg, "");
    label("Leiste", 420, 115);
    gui.AddMoveButton(540, 80, nullptr, nullptr, 1);
    label("Verschieben", 540, 115);
    auto zoom = gui.AddRoundButton(620, 80, 20, nullptr, 0, 0, 0, nullptr);
    zoom->setIcon(gui.zoomInImg, "");
    auto hovered = gui.AddRoundButton(kButtonX, kButtonY, 26, nullptr, 0, 0, 0, nullptr);
    hovered->setIcon(gui.buttonRoadRailImg, "");
    hovered->SetTooltip("Verkehrswege bauen\\nStraßen und Brücken (Taste 1)");
    label("Hover, Tooltip", 905, 30);

    // Row 2: ring, windows and the minimap frame.
    std::vector<TGUIGadgetPtr> segments;
    float outer = 0;
    auto ring =
        gui.addFullRingControl(segments, 150, 290, -30, nullptr, nullptr, nullptr, outer, 0.8f);
    if (!ring || segments.size() != 3) return false;
    segments[0]->setIcon(gui.buttonBuildImg, "Bauen");
    segments[1]->setIcon(gui.buttonViewImg, "Anzeige");
    segments[2]->setIcon(gui.buttonSettingsImg, "Optionen");
    const ImagePtr kinds[3] = {gui.buttonResidentalImg, gui.buttonComercialImg,
                               gui.buttonIndustrialImg};
    for (const ImagePtr& kind : kinds) {
        auto item = gui.AddRoundButton(0, 0, 16, segments[0], 0, 0, 0, nullptr);
        item->setIcon(kind, "");
    }
    TGUIElement::sortChildrenAsCircle(segments[0], outer, 16, -90, 0.5f, 1);
    segments[0]->gadget->State = 1;
    segments[0]->gadget->showChildren();
    label("Ring", 150, 390);

    float radius = 55;
    std::shared_ptr<TCPicture> border, preview;
    gui.addPreviewWindow(330, 290, nullptr, radius, border, preview);
    label("Vorschau", 330, 355);

    radius = 55;
    std::shared_ptr<TCGroup> texts;
    if (gui.addInfoWindow(480, 290, nullptr, radius, texts)) {
        auto title = TCText::Create("Wohnhaus", gui.DefaultFont, 1);
        title->MidHandle();
        title->formation->SetColor(40, 40, 40);
        title->SetHandle(title->handle_x, title->handle_y + 10);
        texts->addContent(title);
        auto line = TCText::Create("Bewohner: 12", gui.smallFont, 1);
        line->MidHandle();
        line->formation->SetColor(40, 100, 40);
        line->SetHandle(line->handle_x, line->handle_y - 10);
        texts->addContent(line);
    }
    label("Info", 480, 355);

    // Made at the origin, as the minimap tool makes it, then placed by its
    // move button, which carries the frame and the other buttons.
    std::vector<float> outline = {0, 50, 100, 0, 200, 50, 100, 100};
    TGUIGadgetPtr move, scale, zoomIn, zoomOut;
    if (!gui.GenerateMiniMapGadget(0, 0, outline, 6, move, scale, zoomIn, zoomOut, 220, 16))
        return false;
    move->gadget->SetPosition(move->gadget->GetX(1) + 600, move->gadget->GetY(1) + 230, 1);
    label("Minikarte", 710, 370);

    // Row 3: the panel that flies off, texts and smileys.
    scene.panel = GalleryPanel::Create(gui, 820, 470);
    label("fliegt davon", 820, 540);

    scene.outlined = TCOutlinedText::CreateOutlinedText("+1.250,00", gui.bigFont, 1);
    scene.outlined->formation->SetColor(50, 255, 50);
    scene.outlined->outlineFormation->SetColor(0, 0, 0);
    scene.waving = TCWavingText::CreateWavingText("Quarvale City", gui.largeFont, 1);
    scene.waving->maxYDif = 4;
    label("Umriss", 90, 540);
    label("Welle", 310, 540);
    label("Zufriedenheit", 560, 540);
    return true;
}

void DrawExtras(const Scene& scene)
{
    const TGUI& gui = *scene.app->gui;
    for (const auto& [text, at] : scene.labels) Label(gui, text, at.first, at.second);
    scene.outlined->Draw(40, 490);
    SetImageFont(gui.largeFont);
    scene.waving->formation->SetColor(60, 60, 140);
    scene.waving->Draw(200, 480);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetRotation(0);
    SetScale(2, 2);
    const float satisfactions[5] = {0.2f, 0.6f, 0.8f, 1.0f, 1.5f};
    for (int i = 0; i < 5; ++i)
        DrawImage(*gui.smileysImg, 480 + 36.0f * i, 495, TGUI::getSmileyImgFrame(satisfactions[i]));
    SetScale(1, 1);
}

PixmapPtr RunFrames(Scene& scene, ManualClock& clock, int until, int& now)
{
    PixmapPtr shot;
    for (; now <= until; now += kFrameMs) {
        clock.Set(10000 + now);
        if (now == kHideAt && scene.panel) scene.panel->hideTool();
        SetClsColor(146, 178, 120);
        Cls();
        // Labels and texts first: the interface and its tooltip lie on top.
        DrawExtras(scene);
        scene.app->gui->drawAll({kPointerX, kPointerY}, {}, "");
        // The game's pointer over everything.
        scene.app->_drawMouse(kPointerX, kPointerY);
        scene.app->gui->updateAll({});
        if (now + kFrameMs > until) shot = GrabPixmap(0, 0, kWidth, kHeight);
        Flip();
    }
    return shot;
}

bool Verify(const std::string& first, const std::string& second)
{
    auto a = Pixmap::Load(first);
    auto b = Pixmap::Load(second);
    if (!a || !b || a->Width() != kWidth || a->Height() != kHeight || b->Width() != kWidth ||
        b->Height() != kHeight) {
        std::fprintf(stderr, "a gallery picture is missing or has the wrong size\n");
        return false;
    }
    if (!visual::Colourful(*a, first, 2, 200)) return false;
    // The tooltip (top right) and the flying panel (bottom right) move
    // between the two pictures; the buttons on the left stay.
    auto differs = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (a->ReadPixel(x, y) != b->ReadPixel(x, y)) return true;
        return false;
    };
    if (!differs(700, 90, 960, 160) || !differs(700, 380, 960, 600) || differs(0, 40, 200, 120)) {
        std::fprintf(stderr, "the gallery pictures do not show the tooltip and panel moving\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto options = visual::ReadOptions(argc, argv, "gui_gallery out-prefix [--verify]");
    if (!options) return 2;
    const std::string first = options->out + "-1.png";
    const std::string second = options->out + "-2.png";
    if (!visual::EnterProgramFolder(QV_BIN_DIR)) return 1;
    visual::InterfaceWindow window;
    if (!window.Open("Quarvale - Oberflächen-Galerie", kWidth, kHeight)) return 1;
    Scene scene;
    scene.app = window.app;
    if (!Build(scene)) {
        std::fprintf(stderr, "the interface could not be built\n");
        return 1;
    }
    TGUIGadget::setShowHover(1);
    int now = 0;
    PixmapPtr one = RunFrames(scene, window.clock, kFirstShot, now);
    PixmapPtr two = RunFrames(scene, window.clock, kSecondShot, now);
    scene = Scene();
    window.Close();
    if (!one || !two || !one->SavePNG(first, 5) || !two->SavePNG(second, 5)) {
        std::fprintf(stderr, "the gallery pictures cannot be written\n");
        return 1;
    }
    std::printf("saved %s and %s\n", first.c_str(), second.c_str());
    if (options->verify && !Verify(first, second)) return 1;
    return 0;
}
