/*
 * Tests the platform graphics layer by drawing on a small display opened in SetUp and reading the
 * pixels back through GrabPixmap. Colour, alpha, scale, rotation, origin, handle, blend, font and
 * viewport are global settings that outlive a test, so the fixture resets them all around each
 * one. Pixel and Lit boil the screen down to one RGB value or to the bounding box of non-black
 * pixels, and table-driven cases compare these with coordinates and colours worked out by hand.
 * The two recording tests at the end skip the fixture and check that StartRecording captures each
 * draw call with the state in force, with and without an open display.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/Graphics.h"

using namespace platform;

namespace {

// Draws on SDL's dummy video driver with the software renderer and reads the
// real pixels back.
class GraphicsTest : public ::testing::Test {
protected:
    // ResetState must come after OpenGraphics: it sizes the viewport from GraphicsWidth and
    // GraphicsHeight, which are only the display's once it is open. Cls then leaves every test on
    // a black screen.
    void SetUp() override
    {
        ASSERT_TRUE(OpenGraphics(64, 48)) << GraphicsError();
        ResetState();
        SetClsColor(0, 0, 0);
        Cls();
    }
    // A recording left running by a failed test is stopped here so it cannot swallow the next
    // test's draws. The reset after closing happens while the size reads 0, so the viewport stays
    // empty until the next SetUp resets it again.
    void TearDown() override
    {
        if (Recording()) StopRecording();
        CloseGraphics();
        ResetState();
    }
    // Static so tests can call it between sub-cases. The viewport line reads the current display
    // size, so it covers the whole screen only while a display is open.
    static void ResetState()
    {
        SetColor(255, 255, 255);
        SetAlpha(1);
        SetScale(1, 1);
        SetRotation(0);
        SetOrigin(0, 0);
        SetHandle(0, 0);
        SetBlend(BlendMode::Alpha);
        SetImageFont(nullptr);
        SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
    }

    // The mask drops the alpha byte, so callers compare against 0xRRGGBB. The fallback has a
    // nonzero top byte, so it can never equal any masked colour when the grab fails.
    uint32_t Pixel(int x, int y)
    {
        auto pm = GrabPixmap(x, y, 1, 1);
        return pm ? pm->ReadPixel(0, 0) & 0xFFFFFF : 0xDEADBEEF;
    }

    // The Unlock after the fill matters: UnlockedChangesShowFromTheNextDrawOn shows that pixels
    // changed under a lock are not drawn until the frame is unlocked.
    static ImagePtr Solid(int w, int h, uint32_t argb, int flags = 0)
    {
        auto img = Image::Create(w, h, 1, flags);
        img->Lock(0)->Fill(argb);
        img->Unlock(0);
        return img;
    }

    // The bounding box of pixels that are not black.
    struct Box {
        // The box starts inverted, so the first lit pixel sets all four bounds. An x1 still at -1
        // after Lit means that nothing was lit.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    };
    // Any pixel with a nonzero RGB counts, whatever its alpha. The bounds are inclusive, so a
    // 4-pixel-wide image drawn at x 20 gives x0 20 and x1 23.
    Box Lit()
    {
        Box b;
        auto pm = GrabPixmap(0, 0, GraphicsWidth(), GraphicsHeight());
        for (int y = 0; y < pm->Height(); ++y)
            for (int x = 0; x < pm->Width(); ++x)
                if (pm->ReadPixel(x, y) & 0xFFFFFF) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }
};

// Each channel is checked on its own with the same tolerance, and the label names the failing case
// in gtest's output.
void ExpectRgbNear(uint32_t got, int r, int g, int b, int tolerance, const std::string& what)
{
    EXPECT_NEAR(RedOf(got), r, tolerance) << what;
    EXPECT_NEAR(GreenOf(got), g, tolerance) << what;
    EXPECT_NEAR(BlueOf(got), b, tolerance) << what;
}

// Looked up with static_cast<int>(BlendMode) in ALineWhoseEndsMeetIsItsOnePixelInEveryBlendMode,
// so the order has to follow the enum's integer values.
const char* const kBlendNames[] = {"", "mask", "solid", "alpha", "light", "shade"};

}  // namespace

// The driver name reads back lower-cased ("OGL" becomes "ogl"). Once closed, the display reports
// width 0 and refuses grabs, and a zero-width open fails with a non-empty error.
TEST_F(GraphicsTest, DisplayFallsBackToSoftwareAndReportsItsSize)
{
    EXPECT_TRUE(GraphicsOpen());
    EXPECT_EQ(GraphicsWidth(), 64);
    EXPECT_EQ(GraphicsHeight(), 48);
    EXPECT_EQ(RendererName(), "software");
    SetGraphicsDriver("OGL");
    EXPECT_EQ(GraphicsDriverName(), "ogl");
    SetGraphicsDriver("dx9");
    CloseGraphics();
    EXPECT_FALSE(GraphicsOpen());
    EXPECT_EQ(GraphicsWidth(), 0);
    EXPECT_FALSE(GrabPixmap(0, 0, 1, 1));
    EXPECT_FALSE(OpenGraphics(0, 10));
    EXPECT_FALSE(GraphicsError().empty());
}

TEST_F(GraphicsTest, ImageHandleScaleRotationAndMirroring)
{
    auto img = Solid(4, 2, 0xFFFFFFFFu);
    struct Case {
        float hx, hy, sx, sy, rot;
        int x0, y0, x1, y1;  // lit box when drawn at (20, 20)
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0, 20, 20, 23, 21, "plain"},
        {2, 1, 1, 1, 0, 18, 19, 21, 20, "handle"},
        {0, 0, 2, 2, 0, 20, 20, 27, 23, "scale 2"},
        {2, 1, 2, 2, 0, 16, 18, 23, 21, "scaled handle"},
        {0, 0, 1, 1, 90, 18, 20, 19, 23, "rotation 90 turns clockwise"},
        {0, 0, -1, 1, 0, 16, 20, 19, 21, "negative scale mirrors"},
        {0, 0, 1, 1, 180, 16, 18, 19, 19, "rotation 180"},
    };
    for (const Case& c : cases) {
        Cls();
        // The handle belongs to the image, while scale and rotation are global, so each case sets
        // all three afresh.
        img->SetHandle(c.hx, c.hy);
        SetScale(c.sx, c.sy);
        SetRotation(c.rot);
        DrawImage(*img, 20, 20);
        Box b = Lit();
        EXPECT_EQ(b.x0, c.x0) << c.what;
        EXPECT_EQ(b.y0, c.y0) << c.what;
        EXPECT_EQ(b.x1, c.x1) << c.what;
        EXPECT_EQ(b.y1, c.y1) << c.what;
    }
}

// With the pivot at (20, 15), a quarter turn clockwise sends picture offset (u, v) to screen
// offset (-v, u). Texel (0, 0) lands on pixel (19, 15), texel (0, 1) on (18, 15), and texel (2, 1)
// on (18, 17). Pixel (20, 15) lies right of the turned picture and (19, 18) below it.
TEST_F(GraphicsTest, RotationKeepsThePictureAndOriginMoves)
{
    // Left column red, the rest blue: after a quarter turn clockwise the red
    // column is the top row.
    auto img = Image::Create(3, 2, 1, 0);
    auto pm = img->Lock(0);
    pm->Fill(0xFF0000FFu);
    pm->WritePixel(0, 0, 0xFFFF0000u);
    pm->WritePixel(0, 1, 0xFFFF0000u);
    img->Unlock(0);
    SetOrigin(10, 5);
    SetRotation(90);
    DrawImage(*img, 10, 10);  // pivot at (20, 15)
    EXPECT_EQ(Pixel(19, 15), 0xFF0000u);
    EXPECT_EQ(Pixel(18, 15), 0xFF0000u);
    EXPECT_EQ(Pixel(19, 16), 0x0000FFu);
    EXPECT_EQ(Pixel(18, 17), 0x0000FFu);
    EXPECT_EQ(Pixel(20, 15), 0u);
    EXPECT_EQ(Pixel(19, 18), 0u);
}

// Expected colours over grey 100. Half alpha gives 100 + 0.5 * (200 - 100) = 150, then 75 and 50.
// Light adds and clips: 100 + 200 caps at 255, and at half alpha it adds 100 to give 200. Shade
// multiplies: 200 * 100 / 255 is about 78, and 50 * 100 / 255 is about 20.
TEST_F(GraphicsTest, TintAlphaAndEveryBlendMode)
{
    struct Case {
        BlendMode mode;
        float alpha;
        int r, g, b;  // over a (100, 100, 100) background, image colour (200, 50, 0)
        const char* what;
    };
    const Case cases[] = {
        {BlendMode::Solid, 0.5f, 200, 50, 0, "solid ignores alpha"},
        {BlendMode::Alpha, 1.0f, 200, 50, 0, "alpha, opaque"},
        {BlendMode::Alpha, 0.5f, 150, 75, 50, "alpha, half"},
        {BlendMode::Alpha, 3.0f, 200, 50, 0, "alpha above 1 is clamped"},
        {BlendMode::Alpha, -1.0f, 100, 100, 100, "alpha below 0 is clamped"},
        {BlendMode::Light, 1.0f, 255, 150, 100, "light adds"},
        {BlendMode::Light, 0.5f, 200, 125, 100, "light adds the alpha's share"},
        {BlendMode::Shade, 1.0f, 78, 20, 0, "shade multiplies"},
        {BlendMode::Mask, 1.0f, 200, 50, 0, "mask draws opaque"},
        {BlendMode::Mask, 0.25f, 100, 100, 100, "mask with low alpha draws nothing"},
    };
    auto white = Solid(4, 4, 0xFFFFFFFFu);
    for (const Case& c : cases) {
        const char* shapes[] = {" (image)", " (rect)", " (polygon)", " (turned rect)",
                                " (turned image)"};
        // Shapes 0 to 2 are drawn upright at x 10. Shapes 3 and 4 are turned a quarter about x 14:
        // the 4-pixel width runs down y 10..13 and the height runs left to x 10..13, so all five
        // shapes should cover the same square.
        for (int shape = 0; shape < 5; ++shape) {
            SetBlend(BlendMode::Solid);
            SetClsColor(100, 100, 100);
            // Each shape starts on a fresh grey screen, so one shape's pixels never feed into the
            // next one's blend.
            Cls();
            SetBlend(c.mode);
            SetAlpha(c.alpha);
            SetColor(200, 50, 0);  // tints the white image
            SetRotation(shape >= 3 ? 90 : 0);
            float x = shape >= 3 ? 14 : 10;  // a quarter turn covers the same pixels
            if (shape == 0 || shape == 4)
                DrawImage(*white, x, 10);
            else if (shape == 1 || shape == 3)
                DrawRect(x, 10, 4, 4);
            else
                DrawPoly({10, 10, 14, 10, 14, 14, 10, 14});
            SetRotation(0);
            // (11, 11) lies inside the square 10..13. (14, 14) is the first pixel past its far
            // corner and must stay exactly grey, which catches a shape drawn a pixel too large.
            ExpectRgbNear(Pixel(11, 11), c.r, c.g, c.b, 3, std::string(c.what) + shapes[shape]);
            ExpectRgbNear(Pixel(14, 14), 100, 100, 100, 0, std::string(c.what) + shapes[shape]);
        }
    }
    // Alpha is kept as set. The clamping seen in the table happens only when pixels are drawn.
    SetAlpha(3.0f);
    EXPECT_FLOAT_EQ(GetAlpha(), 3.0f) << "alpha reads back as set";
}

// The mask blend keeps or drops a whole pixel by its own alpha. 0x60 is dropped, leaving the clear
// blue (200 is 0xC8), and 0xC0 is drawn fully red.
TEST_F(GraphicsTest, MaskBlendCutsByPixelAlphaAndShadeLeavesTransparentPixels)
{
    auto img = Image::Create(2, 1, 1, 0);
    img->Lock(0)->WritePixel(0, 0, 0x60FF0000u);  // mostly transparent
    img->Lock(0)->WritePixel(1, 0, 0xC0FF0000u);  // mostly opaque
    img->Unlock(0);
    SetClsColor(0, 0, 200);
    Cls();
    SetBlend(BlendMode::Mask);
    DrawImage(*img, 5, 5);
    EXPECT_EQ(Pixel(5, 5), 0x0000C8u);
    EXPECT_EQ(Pixel(6, 5), 0xFF0000u);

    // Drawn at (5, 5), texel (i, 1) lands on screen pixel (5 + i, 6). Over grey 200, opaque grey
    // 128 shades to about 200 * 128 / 255, roughly 100. At alpha 0x80 the shade goes half way, to
    // about 150. Full transparency and white both leave 200.
    auto holey = Image::Create(6, 3, 1, 0);
    // Test pixels in the middle row, away from the edges of the turned copy.
    holey->Lock(0)->Fill(0xFFFFFFFFu);
    holey->Lock(0)->WritePixel(1, 1, 0xFF808080u);
    holey->Lock(0)->WritePixel(2, 1, 0x00FFFFFFu);
    holey->Lock(0)->WritePixel(3, 1, 0x80808080u);
    holey->Lock(0)->WritePixel(4, 1, 0x80FFFFFFu);
    holey->Unlock(0);
    // Both passes must give the same shading, so transparent texels leave the screen alone both
    // upright and turned.
    for (int turned = 0; turned < 2; ++turned) {
        SetBlend(BlendMode::Solid);
        SetClsColor(200, 200, 200);
        Cls();
        SetBlend(BlendMode::Shade);
        SetRotation(turned ? 360.5f : 0);  // nearly upright, drawn as triangles
        DrawImage(*holey, 5, 5);
        SetRotation(0);
        std::string how = turned ? " (triangles)" : " (copy)";
        ExpectRgbNear(Pixel(6, 6), 100, 100, 100, 2, "opaque pixel multiplies" + how);
        ExpectRgbNear(Pixel(7, 6), 200, 200, 200, 0, "transparent pixel leaves the screen" + how);
        ExpectRgbNear(Pixel(8, 6), 150, 150, 150, 3, "half transparent grey shades half" + how);
        ExpectRgbNear(Pixel(9, 6), 200, 200, 200, 1, "white shades nothing" + how);
    }
}

// Origin (5, 5) is added to the rectangle's position, but only its size is scaled. A 4x2 rectangle
// at (10, 10) with scale 2 therefore covers x 15..22 and y 15..18.
TEST_F(GraphicsTest, RectsPolygonsAndLinesFollowOriginScaleAndRotation)
{
    SetOrigin(5, 5);
    SetScale(2, 2);
    DrawRect(10, 10, 4, 2);
    Box b = Lit();
    EXPECT_EQ(b.x0, 15);
    EXPECT_EQ(b.y0, 15);
    EXPECT_EQ(b.x1, 22);
    EXPECT_EQ(b.y1, 18);

    Cls();
    SetScale(1, 1);
    SetRotation(90);
    SetHandle(1, 0);
    // The turned rectangle's 2-pixel height runs to the left of the pivot, so it lights x 23..24.
    DrawRect(20, 10, 4, 2);  // pivot (25, 15): local x -1..3 turns to y -1..3
    b = Lit();
    EXPECT_EQ(b.x0, 23);
    EXPECT_EQ(b.x1, 24);
    EXPECT_EQ(b.y0, 14);
    EXPECT_EQ(b.y1, 17);

    Cls();
    SetRotation(0);
    SetHandle(0, 0);
    SetOrigin(10, 0);
    // Pixel (28, 18) is local (18, 18), which lies past the hypotenuse x + y = 20. Pixel (8, 2)
    // lies left of the shifted triangle.
    DrawPoly({0, 0, 20, 0, 0, 20});  // the triangle lies at x 10..30, y 0..20
    EXPECT_NE(Pixel(12, 2), 0u);
    EXPECT_NE(Pixel(20, 8), 0u);
    EXPECT_EQ(Pixel(28, 18), 0u);
    EXPECT_EQ(Pixel(8, 2), 0u);

    Cls();
    SetOrigin(0, 0);
    SetScale(2, 1);
    // Unlike DrawRect's position, polygon vertices are themselves multiplied by the scale. The lit
    // columns end at 19 because the right edge at 20 is exclusive.
    DrawPoly({5, 30, 10, 30, 10, 40, 5, 40});  // a quad, scaled to x 10..20
    b = Lit();
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.x1, 19);

    Cls();
    SetScale(1, 1);
    // Both ends of a line are drawn, unlike the exclusive far edges of rectangles and polygons.
    DrawLine(2, 30, 10, 30);
    EXPECT_NE(Pixel(2, 30), 0u);
    EXPECT_NE(Pixel(10, 30), 0u) << "the last pixel is included";
    EXPECT_EQ(Pixel(11, 30), 0u);
    EXPECT_EQ(Pixel(1, 30), 0u);
}

// The ends lie far past the screen, and for 3e9 and 1e9 past the int range. Each case checks
// pixels on the true line and pixels just beside it; the slope-one-half case expects (20, 10) lit
// and (20, 12) dark. Both Solid and Alpha blends are run through every case.
TEST_F(GraphicsTest, LinesFromFarOffTheScreenCrossItWhereTheyShould)
{
    struct Case {
        float x1, y1, x2, y2;
        std::vector<std::pair<int, int>> on, off;
    };
    const Case cases[] = {
        {-1e7f, -1e7f, 1e7f, 1e7f, {{5, 5}, {30, 30}, {47, 47}}, {{30, 32}, {32, 30}}},
        {0, 0, 1e8f, 5e7f, {{0, 0}, {20, 10}, {40, 20}, {62, 31}}, {{20, 12}, {40, 18}}},
        {-3e9f, 24, 3e9f, 24, {{0, 24}, {63, 24}}, {{10, 23}, {10, 25}}},
        {32, -1e9f, 32, 1e9f, {{32, 0}, {32, 47}}, {{31, 20}, {33, 20}}},
        {1e6f, 5e5f, 0, 0, {{0, 0}, {40, 20}}, {{40, 22}}},
    };
    for (BlendMode mode : {BlendMode::Solid, BlendMode::Alpha})
        for (const Case& c : cases) {
            Cls();
            SetBlend(mode);
            DrawLine(c.x1, c.y1, c.x2, c.y2);
            for (auto [x, y] : c.on)
                EXPECT_NE(Pixel(x, y), 0u) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2
                                           << " lights " << x << "," << y;
            for (auto [x, y] : c.off)
                EXPECT_EQ(Pixel(x, y), 0u) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2
                                           << " misses " << x << "," << y;
        }
}

// A line whose ends fall on the same pixel must light exactly that one pixel, blended like any
// other shape, and none of its four neighbours.
TEST_F(GraphicsTest, ALineWhoseEndsMeetIsItsOnePixelInEveryBlendMode)
{
    struct Case {
        BlendMode mode;
        int r, g, b;  // colour (200, 50, 0) over (100, 100, 100)
    };
    const Case cases[] = {{BlendMode::Solid, 200, 50, 0},
                          {BlendMode::Mask, 200, 50, 0},
                          {BlendMode::Alpha, 200, 50, 0},
                          {BlendMode::Light, 255, 150, 100},
                          {BlendMode::Shade, 78, 20, 0}};
    for (const Case& c : cases) {
        for (bool fractional : {false, true}) {
            SetBlend(BlendMode::Solid);
            SetClsColor(100, 100, 100);
            Cls();
            SetBlend(c.mode);
            SetColor(200, 50, 0);
            if (fractional)
                DrawLine(20.3f, 19.8f, 19.7f, 20.2f);  // both ends on pixel (20, 20)
            else
                DrawLine(20, 20, 20, 20);
            // Builds the failure label from the blend's name, with a suffix for the fractional
            // variant.
            const std::string what = std::string(kBlendNames[static_cast<int>(c.mode)]) +
                                     (fractional ? " (fractional ends)" : "");
            ExpectRgbNear(Pixel(20, 20), c.r, c.g, c.b, 1, what);
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                ExpectRgbNear(Pixel(20 + dx, 20 + dy), 100, 100, 100, 0, what + " neighbour");
        }
    }
}

// Every drawing call and even Cls, with a red clear colour, draw nothing in a 0x0 viewport.
// GetViewport still returns the zero width as set.
TEST_F(GraphicsTest, ViewportClipsAndAZeroSizedOneClipsEverything)
{
    auto img = Solid(10, 10, 0xFFFFFFFFu);
    SetViewport(5, 5, 0, 0);
    DrawImage(*img, 0, 0);
    DrawRect(0, 0, 64, 48);
    DrawText("Hallo", 0, 0);
    DrawPoly({0, 0, 60, 0, 0, 40});
    DrawLine(0, 0, 60, 40);
    SetClsColor(255, 0, 0);
    Cls();
    EXPECT_EQ(Lit().x1, -1);
    int x, y, w, h;
    GetViewport(x, y, w, h);
    EXPECT_EQ(w, 0);

    // The 10x10 image at (0, 0) is cut to the viewport's 3x2 pixels, x 4..6 and y 4..5.
    SetViewport(4, 4, 3, 2);
    DrawImage(*img, 0, 0);
    Box b = Lit();
    EXPECT_EQ(b.x0, 4);
    EXPECT_EQ(b.y0, 4);
    EXPECT_EQ(b.x1, 6);
    EXPECT_EQ(b.y1, 5);
}

// The viewport's far edge, x + w, overflows int in most cases and must still clip to the screen.
// Examples: (10, 8) with INT_MAX sizes lights 10..63 and 8..47, and (-20, -20) with height 30
// keeps rows 0..9. Text and lines cover only part of the viewport, so for them the test checks
// only that something is drawn and that it stays inside the expected box.
TEST_F(GraphicsTest, ViewportsReachingPastTheIntegerRangeClipToTheScreen)
{
    auto img = Solid(80, 60, 0xFFFFFFFFu);
    struct Case {
        int x, y, w, h;
        int x0, y0, x1, y1;  // lit box; x1 -1 when nothing shows
    };
    const Case cases[] = {
        {10, 8, INT_MAX, INT_MAX, 10, 8, 63, 47},
        {INT_MAX, 0, INT_MAX, 48, 0, 0, -1, -1},
        {0, INT_MAX - 1, 64, 10, 0, 0, -1, -1},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, -1, -1},
        {-20, -20, INT_MAX, 30, 0, 0, 63, 9},
    };
    // The seventh operation, Cls with a white clear colour, fills exactly the viewport.
    const char* what[] = {"image", "rect", "turned rect", "polygon", "text", "line", "clear"};
    for (const Case& c : cases)
        for (int op = 0; op < 7; ++op) {
            ResetState();
            SetClsColor(0, 0, 0);
            Cls();
            SetViewport(c.x, c.y, c.w, c.h);
            SetClsColor(255, 255, 255);
            if (op == 0) DrawImage(*img, -5, -5);
            if (op == 1) DrawRect(-5, -5, 80, 60);
            if (op == 2) {
                SetRotation(90);
                DrawRect(70, -5, 60, 80);
            }
            if (op == 3) DrawPoly({-5, -5, 80, -5, 80, 60, -5, 60});
            if (op == 4) DrawText("Hallo", 20, 2);
            if (op == 5) DrawLine(-5, -5, 80, 60);
            if (op == 6) Cls();
            SetViewport(0, 0, GraphicsWidth(), GraphicsHeight());
            Box b = Lit();
            std::string where = std::string(what[op]) + " in viewport " + std::to_string(c.x) +
                                "," + std::to_string(c.y);
            if (c.x1 < 0) {
                EXPECT_EQ(b.x1, -1) << where;
            } else if (op < 4 || op == 6) {
                EXPECT_EQ(b.x0, c.x0) << where;
                EXPECT_EQ(b.y0, c.y0) << where;
                EXPECT_EQ(b.x1, c.x1) << where;
                EXPECT_EQ(b.y1, c.y1) << where;
            } else {
                EXPECT_GE(b.x1, 0) << where << " draws";
                EXPECT_GE(b.x0, c.x0) << where;
                EXPECT_GE(b.y0, c.y0) << where;
                EXPECT_LE(b.y1, c.y1) << where;
            }
        }
    SetClsColor(0, 0, 0);
}

// Flip keeps the back buffer, so later drawing adds to the previous frame. Grabbed pixels carry
// full alpha on screen and are fully transparent outside it. The grab at (-2, -2) puts screen
// pixel (2, 2) at (4, 4).
TEST_F(GraphicsTest, TheBackBufferKeepsItsPixelsAcrossFlip)
{
    SetColor(0, 255, 0);
    DrawRect(1, 1, 3, 3);
    Flip(0);
    EXPECT_EQ(Pixel(2, 2), 0x00FF00u);
    SetColor(255, 0, 0);
    DrawRect(10, 1, 3, 3);
    Flip();
    EXPECT_EQ(Pixel(2, 2), 0x00FF00u) << "the previous frame's pixels remain";
    EXPECT_EQ(Pixel(11, 2), 0xFF0000u);
    auto grab = GrabPixmap(-2, -2, 8, 8);
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->ReadPixel(0, 0), 0u) << "outside the screen: transparent";
    EXPECT_EQ(grab->ReadPixel(4, 4), 0xFF00FF00u) << "grabbed pixels are opaque";
    SetClsColor(0, 0, 255);
    Cls();
    EXPECT_EQ(Pixel(2, 2), 0x0000FFu);

    // Rectangles whose far edge lies past the integer range: all outside.
    for (auto [x, y] : {std::pair{INT_MAX - 5, 0}, {0, INT_MAX - 1}, {INT_MAX, INT_MAX}}) {
        // A grab reaching past the int range still returns a pixmap of the asked width, with every
        // pixel transparent.
        grab = GrabPixmap(x, y, 8, 2);
        ASSERT_TRUE(grab) << x << "," << y;
        EXPECT_EQ(grab->Width(), 8);
        EXPECT_EQ(grab->ReadPixel(0, 0), 0u);
        EXPECT_EQ(grab->ReadPixel(7, 1), 0u);
    }
}

// Changes made under Lock are drawn only after Unlock. An image made with FromFrame shares the
// frame, so unlocking through one image updates what the other draws.
TEST_F(GraphicsTest, UnlockedChangesShowFromTheNextDrawOn)
{
    auto img = Solid(2, 2, 0xFFFF0000u);
    DrawImage(*img, 0, 0);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    img->Lock(0)->Fill(0xFF00FF00u);
    DrawImage(*img, 0, 0);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u) << "still locked: the uploaded pixels are drawn";
    img->Unlock(0);
    DrawImage(*img, 0, 0);
    EXPECT_EQ(Pixel(0, 0), 0x00FF00u);

    auto shared = Image::FromFrame(img, 0);
    img->Lock(0)->Fill(0xFF0000FFu);
    img->Unlock(0);
    DrawImage(*shared, 4, 0);
    EXPECT_EQ(Pixel(4, 0), 0x0000FFu) << "a frame shared by two images shows the change in both";
}

// The image is uploaded before closing and drawn again on a new, smaller display. TearDown then
// closes this second display.
TEST_F(GraphicsTest, ImagesSurviveClosingAndReopeningTheDisplay)
{
    auto img = Solid(2, 2, 0xFF00FF00u);
    DrawImage(*img, 0, 0);
    CloseGraphics();
    ASSERT_TRUE(OpenGraphics(32, 32));
    DrawImage(*img, 3, 3);
    EXPECT_EQ(Pixel(3, 3), 0x00FF00u);
}

// The black-and-white 2x1 image scaled by 16 spans 32 pixels along row 1. Without filtering every
// red value there is about 0 or 255, and with FILTEREDIMAGE some fall between 10 and 245.
TEST_F(GraphicsTest, FilteredImagesScaleSmoothlyUnfilteredOnesSharply)
{
    for (int flags : {0, static_cast<int>(FILTEREDIMAGE)}) {
        auto img = Image::Create(2, 1, 1, flags);
        img->Lock(0)->WritePixel(1, 0, 0xFFFFFFFFu);
        img->Lock(0)->WritePixel(0, 0, 0xFF000000u);
        img->Unlock(0);
        SetScale(16, 4);
        Cls();
        DrawImage(*img, 0, 0);
        bool between = false;
        for (int x = 0; x < 32; ++x) {
            int v = RedOf(Pixel(x, 1));
            if (v > 10 && v < 245) between = true;
        }
        EXPECT_EQ(between, flags == FILTEREDIMAGE) << flags;
    }
}

TEST_F(GraphicsTest, TextMetricsAndGermanLettersAreDrawn)
{
    // With no font set, GetImageFont returns null and the built-in font is used. Text height does
    // not depend on the text, so an empty string gives it too.
    ImageFontPtr builtIn = ImageFont::BuiltIn();
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(GetImageFont(), nullptr);
    int h = TextHeight("");
    EXPECT_EQ(h, builtIn->Height());
    EXPECT_GT(h, 8);
    EXPECT_EQ(TextHeight("Größe ändern"), h);
    EXPECT_EQ(TextWidth(""), 0);
    int w = TextWidth("Größe ändern: äöüß");
    EXPECT_GT(w, 0);
    EXPECT_EQ(TextWidth("Größe ändern: äöüß"), w) << "stable";
    // The built-in font is monospaced: every Latin-1 letter is as wide as "a".
    EXPECT_EQ(TextWidth("äöüßÄÖÜ"), 7 * TextWidth("a"));

    // ä differs from a (its dots), ß from nothing.
    auto draw = [&](const char* text) {
        Cls();
        DrawText(text, 4, 4);
        return GrabPixmap(0, 0, 40, 30);
    };
    auto a = draw("a");
    auto ae = draw("ä");
    auto sz = draw("ß");
    int differ = 0, szLit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (a->ReadPixel(x, y) != ae->ReadPixel(x, y)) ++differ;
            if (sz->ReadPixel(x, y) & 0xFFFFFF) ++szLit;
        }
    EXPECT_GT(differ, 2);
    EXPECT_GT(szLit, 10);
    // Lit reads the screen left by the last draw, the "ß" at (4, 4), which must stay within its
    // text width and height.
    Box b = Lit();
    EXPECT_GE(b.x0, 4);
    EXPECT_GE(b.y0, 4);
    EXPECT_LE(b.x1, 4 + TextWidth("ß"));
    EXPECT_LE(b.y1, 4 + h);

    // A font file at a size; none for a missing file or one that is no font.
    auto dejavu = ImageFont::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 32);
    ASSERT_TRUE(dejavu);
    EXPECT_EQ(dejavu->Size(), 32);
    EXPECT_GT(dejavu->Height(), h);
    SetImageFont(dejavu);
    EXPECT_EQ(TextHeight(""), dejavu->Height());
    EXPECT_NE(TextWidth("Größe"), builtIn->TextWidth("Größe"));
    SetImageFont(nullptr);
    // The second file is a text file from the source tree, named through the QV_SOURCE_DIR macro.
    // It must be rejected as no font.
    EXPECT_FALSE(ImageFont::Load("/nonexistent/font.ttf", 12));
    EXPECT_FALSE(ImageFont::Load(QV_SOURCE_DIR "/CMakeLists.txt", 12));
}

TEST_F(GraphicsTest, RotatedAndScaledTextStaysInItsBox)
{
    // At scale 2 the text's box doubles, measured from the position (10, 10) drawn at.
    SetScale(2, 2);
    DrawText("Hi", 10, 10);
    Box b = Lit();
    EXPECT_GE(b.x0, 10);
    EXPECT_LE(b.x1, 10 + 2 * TextWidth("Hi"));
    EXPECT_LE(b.y1, 10 + 2 * TextHeight(""));
    Cls();
    SetScale(1, 1);
    // A quarter turn clockwise lays the text's width down the screen from y 5, and its height to
    // the left of x 30.
    SetRotation(90);
    DrawText("Hi", 30, 5);  // turns down the screen, to the left of x 30
    b = Lit();
    EXPECT_LE(b.x1, 30);
    EXPECT_GE(b.x0, 30 - TextHeight(""));
    EXPECT_GE(b.y0, 5);
    EXPECT_LE(b.y1, 5 + TextWidth("Hi"));
}

// SDL's software renderer works out triangles in 32-bit fixed point: large
// turned pictures (their area times the texture's size) and shapes reaching
// far off the screen overflow it unless the layer cuts them up.
TEST_F(GraphicsTest, LargeTurnedPicturesAndFarReachingShapesDrawWhole)
{
    // Each case is a square picture's side in texels, a uniform scale and a rotation in degrees,
    // drawn mid-handled at the screen centre (32, 24).
    struct Case {
        int side;
        float scale, degrees;
    };
    const Case pictures[] = {{512, 2.1f, 10},   {512, 3, -33}, {2048, 1, 30},
                             {2048, 0.5f, 100}, {256, 40, 5},  {64, 400, 45}};
    for (const Case& c : pictures) {
        // Left half red, right half blue, turned about its middle.
        auto img = Image::Create(c.side, c.side, 1, 0);
        auto pm = img->Lock(0);
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)
                pm->WritePixel(x, y, x < c.side / 2 ? 0xFFFF0000u : 0xFF0000FFu);
        img->Unlock(0);
        img->MidHandle();
        Cls();
        SetScale(c.scale, c.scale);
        SetRotation(c.degrees);
        DrawImage(*img, 32, 24);
        SetScale(1, 1);
        SetRotation(0);
        auto shot = GrabPixmap(0, 0, 64, 48);
        const double rad = c.degrees * 3.14159265358979323846 / 180;
        int checked = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // The picture's column under the pixel's centre, from the middle.
                const double dx = x + 0.5 - 32, dy = y + 0.5 - 24;
                // Inverse of the clockwise turn: the pixel centre's offset is turned back and
                // divided by the scale, giving picture coordinates (u, v) from the middle.
                // Negative u is the red half.
                const double u = (dx * std::cos(rad) + dy * std::sin(rad)) / c.scale;
                const double v = (-dx * std::sin(rad) + dy * std::cos(rad)) / c.scale;
                // Two pixels' leeway at the middle, and a texel more at the
                // picture's edges (SDL draws its last texel short there).
                const double edge = 2 + c.scale;
                if (std::abs(u) * c.scale < 2 || (c.side / 2 - std::abs(u)) * c.scale < edge ||
                    (c.side / 2 - std::abs(v)) * c.scale < edge)
                    continue;
                ++checked;
                EXPECT_EQ(shot->ReadPixel(x, y) & 0xFFFFFF, u < 0 ? 0xFF0000u : 0x0000FFu)
                    << c.side << " at scale " << c.scale << " turned " << c.degrees << ": " << x
                    << "," << y;
            }
        // Requiring more than 1000 checked pixels keeps the skip rules from passing a case that
        // checked almost nothing. In {64, 400, 45}, for example, the picture is 25600 pixels
        // across, so only the band along the split is skipped.
        EXPECT_GT(checked, 1000) << c.side << " at scale " << c.scale;
    }

    // Untextured shapes: a triangle, a turned rectangle and a polygon reaching far off.
    auto lit = [&] {
        Box b = Lit();
        return b.x0 == 0 && b.y0 == 0 && b.x1 == 63 && b.y1 == 47;
    };
    // Each value must fill the whole screen, x 0..63 and y 0..47, for the triangle, the rectangle
    // turned 30 degrees about its corner and the square.
    for (float far : {3e4f, 1e5f, 3e6f, 1e9f}) {
        Cls();
        DrawPoly({-10, -10, far, -10, -10, far});
        EXPECT_TRUE(lit()) << "triangle to " << far;
        Cls();
        SetRotation(30);
        DrawRect(0, -far / 2, far, far);
        SetRotation(0);
        EXPECT_TRUE(lit()) << "turned rectangle of " << far;
        Cls();
        DrawPoly({-far, -far, far, -far, far, far, -far, far});
        EXPECT_TRUE(lit()) << "square of " << far;
        // Only the inside of the triangle: its edge runs along the diagonal.
        Cls();
        // The edge from (-far, -far) to (far, far) is the line y = x. (40, 10) lies above it and
        // must stay dark, while (10, 40) lies inside.
        DrawPoly({-far, -far, far, far, -far, far});
        EXPECT_EQ(Pixel(40, 10), 0u) << "outside the half-plane, " << far;
        EXPECT_NE(Pixel(10, 40), 0u) << "inside the half-plane, " << far;
    }

    // Huge turned text draws without reading outside its glyph page: some
    // of the places show part of the letter, none shows anything beside it.
    SetScale(150, 150);
    SetRotation(5);
    int shown = 0;
    // 16 by 16 positions, 256 draws of the glyph scaled 150 times. More than 10 of them must show
    // something.
    for (float y = -1500; y <= 0; y += 100)
        for (float x = -1500; x <= 0; x += 100) {
            Cls();
            DrawText("W", x, y);
            shown += Lit().x1 >= 0 ? 1 : 0;
        }
    Cls();
    // The glyph lies wholly to the right of the screen here, so any lit pixel would come from
    // outside the glyph.
    DrawText("W", 400, -600);  // wholly right of the screen
    SetScale(1, 1);
    SetRotation(0);
    EXPECT_EQ(Lit().x1, -1);
    EXPECT_GT(shown, 10);
}

// With no display, recording reports an 800x600 screen and stores the state in force at each call.
// Blue 300 is stored unclamped. Frame 3 of a three-frame image is skipped, so nine drawing, Cls
// and Flip calls give eight records.
TEST(GraphicsRecording, RecordsCallsWithTheirStateWithoutADisplay)
{
    ASSERT_FALSE(GraphicsOpen());
    auto img = Image::Create(8, 8, 3, 0);
    StartRecording();
    EXPECT_TRUE(Recording());
    EXPECT_EQ(GraphicsWidth(), 800);
    EXPECT_EQ(GraphicsHeight(), 600);
    SetColor(10, 20, 300);
    SetAlpha(0.25f);
    SetScale(2, -1);
    SetRotation(45);
    SetOrigin(3, 4);
    SetBlend(BlendMode::Light);
    DrawImage(*img, 100.5f, 50.25f, 2);
    DrawImage(*img, 0, 0, 3);  // no such frame: nothing
    SetBlend(BlendMode::Shade);
    DrawImageRect(*img, 1, 2, 30, 40, 1);
    DrawRect(5, 6, 7, 8);
    DrawLine(1, 2, 3, 4);
    DrawPoly({0, 0, 1, 0, 0, 1});
    DrawText("Größe", 9, 10);
    Cls();
    Flip(1);
    // TakeRecords hands over what has been recorded without ending the recording, so the next
    // DrawRect is what StopRecording returns.
    auto records = TakeRecords();
    ASSERT_EQ(records.size(), 8u);
    const DrawRecord& r = records[0];
    EXPECT_EQ(r.call, DrawCall::Image);
    EXPECT_EQ(r.image, img.get());
    EXPECT_EQ(r.frame, 2);
    EXPECT_FLOAT_EQ(r.x, 100.5f);
    EXPECT_FLOAT_EQ(r.y, 50.25f);
    EXPECT_EQ(r.b, 300);
    EXPECT_FLOAT_EQ(r.alpha, 0.25f);
    EXPECT_FLOAT_EQ(r.scaleX, 2);
    EXPECT_FLOAT_EQ(r.scaleY, -1);
    EXPECT_FLOAT_EQ(r.rotation, 45);
    EXPECT_FLOAT_EQ(r.originX, 3);
    EXPECT_EQ(r.blend, BlendMode::Light);
    EXPECT_EQ(r.viewportWidth, 800);
    EXPECT_EQ(records[1].call, DrawCall::ImageRect);
    EXPECT_FLOAT_EQ(records[1].width, 30);
    EXPECT_EQ(records[1].blend, BlendMode::Shade);
    EXPECT_EQ(records[2].call, DrawCall::Rect);
    EXPECT_FLOAT_EQ(records[2].height, 8);
    EXPECT_EQ(records[3].call, DrawCall::Line);
    EXPECT_FLOAT_EQ(records[3].x2, 3);
    EXPECT_FLOAT_EQ(records[3].y2, 4);
    EXPECT_EQ(records[4].points, (std::vector<float>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(records[5].call, DrawCall::Text);
    EXPECT_EQ(records[5].text, "Größe");
    // With no font set, a text record holds the built-in font.
    EXPECT_EQ(records[5].font, ImageFont::BuiltIn().get());
    EXPECT_EQ(records[6].call, DrawCall::Cls);
    EXPECT_EQ(records[7].call, DrawCall::Flip);
    EXPECT_EQ(records[7].sync, 1);

    DrawRect(0, 0, 1, 1);
    auto rest = StopRecording();
    EXPECT_EQ(rest.size(), 1u);
    EXPECT_FALSE(Recording());
    DrawRect(0, 0, 1, 1);  // no display, no recording: nothing happens
    EXPECT_TRUE(StopRecording().empty());
    EXPECT_EQ(GraphicsWidth(), 0);
    // This test has no fixture, so it puts back the global state it changed for the tests that
    // follow.
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetScale(1, 1);
    SetRotation(0);
    SetOrigin(0, 0);
    SetBlend(BlendMode::Alpha);
}

// While recording, draws are captured instead of drawn: the rectangle leaves the pixel opaque
// black and the viewport as it was. The reported size is the real display's 16.
TEST(GraphicsRecording, RecordingOverAnOpenDisplayLeavesItsPixelsAlone)
{
    ASSERT_TRUE(OpenGraphics(16, 16));
    SetClsColor(0, 0, 0);
    SetViewport(0, 0, 16, 16);
    Cls();
    StartRecording();
    EXPECT_EQ(GraphicsWidth(), 16);
    DrawRect(0, 0, 16, 16);
    auto records = StopRecording();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(GrabPixmap(5, 5, 1, 1)->ReadPixel(0, 0), 0xFF000000u);
    int x, y, w, h;
    GetViewport(x, y, w, h);
    EXPECT_EQ(w, 16);
    CloseGraphics();
}
