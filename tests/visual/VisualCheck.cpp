// Visual check of the drawing layer: opens a window (a real one where a display
// exists; run it under xvfb-run elsewhere), draws images with handles, scale,
// rotation and tints, every blend mode, polygons, lines and German text, and
// saves what it drew as a PNG to look at.
//
//   visual_check out.png [--verify]
//
// With --verify it also checks that the picture was written and is not blank
// (for the headless test run).
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/Graphics.h"
#include "platform/Input.h"
#include "tests/visual/VisualProgram.h"

using namespace platform;

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu;

// An arrow pointing right on a magenta background (the mask colour).
ImagePtr MakeArrow()
{
    auto pm = std::make_shared<Pixmap>(48, 24);
    pm->Fill(kMagenta);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            bool shaft = x < 30 && y >= 8 && y < 16;
            bool head = x >= 30 && std::abs(y - 12) <= (47 - x) * 12 / 17;
            if (shaft || head)
                pm->WritePixel(x, y, x < 4 ? 0xFF202020u : MakeARGB(255, 255, 200 - x * 2, 40));
        }
    return Image::FromPixmap(pm, MASKEDIMAGE | FILTEREDIMAGE);
}

// A soft round light: white with alpha falling off to the edge.
ImagePtr MakeLight()
{
    auto img = Image::Create(48, 48, 1, FILTEREDIMAGE);
    auto pm = img->Lock(0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            double d = std::hypot(x - 23.5, y - 23.5) / 24.0;
            int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d) * (1 - d));
            pm->WritePixel(x, y, MakeARGB(a, 255, 255, 255));
        }
    img->Unlock(0);
    return img;
}

// A 4 x 4 checker for filtered against unfiltered scaling.
ImagePtr MakeChecker(int flags)
{
    auto img = Image::Create(4, 4, 1, flags);
    auto pm = img->Lock(0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pm->WritePixel(x, y, (x + y) % 2 ? 0xFF2060FFu : 0xFFF0F0F0u);
    img->Unlock(0);
    return img;
}

void Label(const std::string& text, float x, float y)
{
    SetBlend(BlendMode::Alpha);
    SetColor(230, 230, 230);
    SetAlpha(1);
    SetScale(1, 1);
    SetRotation(0);
    DrawText(text, x, y);
}

void ResetState();

void Cross(float x, float y)
{
    ResetState();
    SetColor(0, 255, 255);
    DrawLine(x - 5, y, x + 5, y);
    DrawLine(x, y - 5, x, y + 5);
}

void ResetState()
{
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetScale(1, 1);
    SetRotation(0);
    SetBlend(BlendMode::Alpha);
    SetOrigin(0, 0);
    SetHandle(0, 0);
}

void DrawAll(const ImageFontPtr& bigFont)
{
    SetClsColor(40, 44, 52);
    Cls();
    ResetState();
    SetMaskColor(255, 0, 255);
    auto arrow = MakeArrow();
    auto light = MakeLight();

    // Row 1: handles and rotation (cyan crosses mark the drawing position).
    Label("Griffpunkt und Drehung: 0, 45, 90, 180, -30 Grad", 10, 8);
    arrow->SetHandle(4, 12);
    const float angles[] = {0, 45, 90, 180, -30};
    for (int i = 0; i < 5; ++i) {
        float x = 40 + i * 100.0f, y = 70;
        ResetState();
        SetRotation(angles[i]);
        DrawImage(*arrow, x, y);
        Cross(x, y);
    }
    arrow->MidHandle();
    ResetState();
    SetRotation(20);
    DrawImage(*arrow, 560, 70);
    Cross(560, 70);

    // Row 2: scale, mirroring and filtering.
    Label("Skalierung: 1, 2 x 1, -1 (gespiegelt), 0,5 - Filter aus / an (x12)", 10, 118);
    const float scales[][2] = {{1, 1}, {2, 1}, {-1, 1}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        float x = 50 + i * 110.0f, y = 170;
        ResetState();
        SetScale(scales[i][0], scales[i][1]);
        DrawImage(*arrow, x, y);
        Cross(x, y);
    }
    auto sharp = MakeChecker(0);
    auto smooth = MakeChecker(FILTEREDIMAGE);
    ResetState();
    SetScale(12, 12);
    DrawImage(*sharp, 500, 140);
    DrawImage(*smooth, 570, 140);

    // Row 3: tints and alpha.
    Label("Farben und Alpha: rot, gruen, blau, Alpha 0,5, Alpha 0,2", 10, 212);
    const int tints[][3] = {
        {255, 60, 60}, {60, 255, 60}, {80, 120, 255}, {255, 255, 255}, {255, 255, 255}};
    const float alphas[] = {1, 1, 1, 0.5f, 0.2f};
    for (int i = 0; i < 5; ++i) {
        ResetState();
        SetColor(tints[i][0], tints[i][1], tints[i][2]);
        SetAlpha(alphas[i]);
        DrawImage(*arrow, 50 + i * 100.0f, 256);
    }

    // Row 4: blend modes over a striped background.
    Label("Mischmodi: Maske, Deckend, Alpha, Licht (addiert), Schatten (multipliziert)", 10, 292);
    ResetState();
    for (int s = 0; s < 12; ++s) {
        SetColor(s % 2 ? 200 : 90, s % 2 ? 150 : 60, s % 2 ? 60 : 120);
        DrawRect(10 + s * 50.0f, 312, 50, 80);
    }
    const BlendMode modes[] = {BlendMode::Mask, BlendMode::Solid, BlendMode::Alpha,
                               BlendMode::Light, BlendMode::Shade};
    for (int i = 0; i < 5; ++i) {
        float x = 60 + i * 120.0f;
        ResetState();
        SetBlend(modes[i]);
        SetAlpha(0.7f);
        SetColor(255, 160, 60);
        light->MidHandle();
        DrawImage(*light, x, 340);
        SetColor(120, 200, 255);
        DrawRect(x - 30, 370, 60, 16);
    }

    // Row 5: polygons and lines, with origin, scale and rotation.
    Label("Polygone und Linien", 10, 402);
    ResetState();
    SetColor(255, 180, 0);
    DrawPoly({40, 430, 100, 430, 70, 490});
    SetColor(0, 200, 120);
    std::vector<float> star;
    star.push_back(180);
    star.push_back(460);
    for (int k = 0; k <= 10; ++k) {
        double a = (k * 36 - 90) * 3.14159265 / 180;
        double r = k % 2 ? 12 : 30;
        star.push_back(static_cast<float>(180 + r * std::cos(a)));
        star.push_back(static_cast<float>(460 + r * std::sin(a)));
    }
    DrawPoly(star);
    SetOrigin(290, 460);
    SetRotation(30);
    SetScale(1.5f, 1);
    SetHandle(20, 10);
    SetColor(200, 80, 255);
    DrawRect(0, 0, 40, 20);
    Cross(290, 460);
    ResetState();
    SetColor(255, 255, 255);
    for (int k = 0; k < 12; ++k) {
        double a = k * 30 * 3.14159265 / 180;
        DrawLine(430, 460, static_cast<float>(430 + 30 * std::cos(a)),
                 static_cast<float>(460 + 30 * std::sin(a)));
    }
    SetBlend(BlendMode::Light);
    SetColor(255, 60, 60);
    SetAlpha(0.8f);
    DrawPoly({500, 440, 560, 440, 560, 490, 500, 490});
    SetColor(60, 255, 60);
    DrawPoly({530, 430, 590, 430, 590, 480, 530, 480});

    // Row 6: German text in the built-in font and a TrueType font, turned and scaled.
    ResetState();
    SetImageFont(nullptr);
    DrawText("Größe ändern: äöüß ÄÖÜ (eingebaute Schrift)", 10, 505);
    if (bigFont) {
        SetImageFont(bigFont);
        SetColor(255, 230, 120);
        DrawText("Größe ändern: äöüß", 10, 528);
        SetRotation(-8);
        SetColor(140, 220, 255);
        SetScale(0.8f, 0.8f);
        DrawText("Straße, Brücke, Gebäude", 420, 560);
        SetImageFont(nullptr);
    }
    ResetState();
    SetHandle(0, 0);
    SetScale(2, 2);
    SetColor(255, 120, 120);
    DrawText("x2", 730, 520);
    ResetState();
    SetRotation(90);
    DrawText("gedreht", 790, 420);
    ResetState();
    int w = TextWidth("Breite gemessen");
    DrawText("Breite gemessen", 10, 575);
    SetColor(0, 255, 255);
    DrawLine(10, 575 + static_cast<float>(TextHeight("")), 10 + static_cast<float>(w - 1),
             575 + static_cast<float>(TextHeight("")));

    // The viewport: a rectangle larger than it is cut at its edges.
    ResetState();
    SetViewport(700, 140, 60, 40);
    SetColor(255, 255, 0);
    DrawRect(680, 120, 100, 80);
    SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
    Label("Ausschnitt", 700, 185);
}

bool Verify(const std::string& path)
{
    auto pm = Pixmap::Load(path);
    if (!pm || pm->Width() != 800 || pm->Height() != 600) {
        std::fprintf(stderr, "%s is missing or has the wrong size\n", path.c_str());
        return false;
    }
    return visual::Colourful(*pm, path, 2, 200);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto options = visual::ReadOptions(argc, argv, "visual_check out.png [--verify]");
    if (!options) return 2;
    const std::string& out = options->out;
    if (!visual::OpenWindow("Quarvale - Sichtprüfung", 800, 600)) return 1;
    std::printf("renderer: %s\n", RendererName().c_str());
    ImageFontPtr bigFont = ImageFont::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18);
    DrawAll(bigFont);
    Flip();
    // The back buffer is kept after the flip; this is what was shown.
    PixmapPtr shot = GrabPixmap(0, 0, GraphicsWidth(), GraphicsHeight());
    CloseGraphics();
    if (!shot || !shot->SavePNG(out, 5)) {
        std::fprintf(stderr, "%s cannot be written\n", out.c_str());
        return 1;
    }
    std::printf("saved %s\n", out.c_str());
    if (options->verify && !Verify(out)) return 1;
    return 0;
}
