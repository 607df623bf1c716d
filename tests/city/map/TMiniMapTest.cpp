/*
 * Tests TMiniMap, which keeps one transparent image per layer and paints each map tile as two
 * neighbouring pixels of an isometric picture that is w + h wide and (w + h + 1) / 2 high. Write
 * paints into a layer's locked frame buffer, and EndWrite, or drawing that layer, releases the
 * buffer. Draw then draws every visible layer, or just one, each with its own alpha and blend
 * mode, and returns the map's outline. The helpers read pixels back, and the drawing fixture
 * resets the global alpha, blend and scale that the drawing tests change.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "city/map/TMiniMap.h"
#include "platform/Error.h"
#include "platform/Graphics.h"

using platform::BlendMode;
using platform::DrawCall;
using platform::DrawRecord;

namespace {

// The value every pixel of a new layer holds; Painted treats any other value as written.
constexpr uint32_t kClear = 0x00FFFFFFu;

// Reads frame 0 of the layer's image, where Write's pixels land.
uint32_t Pixel(const TMiniMap& mm, int layer, int x, int y)
{
    return mm.image[static_cast<size_t>(layer)]->FramePixmap(0)->ReadPixel(x, y);
}

// Every pixel of the layer that is not the cleared value, as (x, y) pairs.
std::vector<std::pair<int, int>> Painted(const TMiniMap& mm, int layer)
{
    std::vector<std::pair<int, int>> painted;
    auto pixels = mm.image[static_cast<size_t>(layer)]->FramePixmap(0);
    for (int y = 0; y < pixels->Height(); ++y)
        for (int x = 0; x < pixels->Width(); ++x)
            if (pixels->ReadPixel(x, y) != kClear) painted.emplace_back(x, y);
    return painted;
}

// Resets the drawing state the minimap changes, so tests do not leak it.
struct TMiniMapDraw : ::testing::Test {
    // Stops any recording that a failed assertion left running, and restores the global alpha,
    // blend and scale that Draw or the test changed.
    void TearDown() override
    {
        if (platform::Recording()) platform::StopRecording();
        platform::SetAlpha(1);
        platform::SetBlend(BlendMode::Alpha);
        platform::SetScale(1, 1);
    }
};

}  // namespace

TEST(TMiniMap, CreateMakesTransparentLayersOfTheMapsSize)
{
    auto mm = TMiniMap::Create(128, 128, 2);
    ASSERT_NE(mm, nullptr);
    ASSERT_EQ(mm->image.size(), 2u);
    EXPECT_EQ(mm->Width, 128);
    EXPECT_EQ(mm->Height, 128);
    // 128 + 128 = 256 pixels wide and (256 + 1) / 2 = 128 rows high.
    EXPECT_EQ(mm->getWidth(), 256.0f);
    EXPECT_EQ(mm->getHeight(), 128.0f);
    for (int layer : {TMiniMap::Layer_Map, TMiniMap::Layer_Influence}) {
        EXPECT_EQ(mm->image[static_cast<size_t>(layer)]->Frames(), 1);
        EXPECT_EQ(mm->image[static_cast<size_t>(layer)]->Width(), 256);
        EXPECT_EQ(mm->image[static_cast<size_t>(layer)]->Height(), 128);
        EXPECT_TRUE(Painted(*mm, layer).empty());
        EXPECT_EQ(mm->GetBlendMode(layer), static_cast<int>(BlendMode::Alpha));
        EXPECT_EQ(mm->isVisible(layer), 1);
        EXPECT_EQ(mm->GetAlpha(layer), 1.0f);
        // No layer has a locked buffer until its first Write.
        EXPECT_EQ(mm->_pixmap[static_cast<size_t>(layer)], nullptr);
    }
    // A map with no tiles gets no minimap.
    EXPECT_EQ(TMiniMap::Create(0, 0, 2), nullptr);
}

TEST(TMiniMap, CornerTilesPaintTheirTwoPixelsOnTheOutlineCorners)
{
    auto mm = TMiniMap::Create(128, 128, 2);
    ASSERT_NE(mm, nullptr);
    const std::vector<float> outline = mm->_GetOutline(0, 0, 1, 1);
    // Left, top, right and bottom corners as x, y pairs. The top and bottom corners sit at x =
    // 128, one past the left pixel of tiles (0, 127) and (127, 0). The right corner sits at 255,
    // one past tile (127, 127).
    EXPECT_EQ(outline, (std::vector<float>{0, 64, 128, 0, 255, 64, 128, 127}));

    struct Case {
        int tileX, tileY;
        int pixelX, pixelY;  // the left one of the two
        int corner;          // outline corner 0 left, 1 top, 2 right, 3 bottom
        int cornerPixel;     // which of the two pixels lies on that corner
    };
    // A tile (x, y) paints columns x + y and x + y + 1 on row trunc(0.5 * (x - y) + 64). For
    // example, (0, 127) gives column 127 and row trunc(-63.5 + 64) = 0, and (127, 0) gives row
    // trunc(63.5 + 64) = 127.
    const Case cases[] = {
        {0, 0, 0, 64, 0, 0},
        {0, 127, 127, 0, 1, 1},
        {127, 127, 254, 64, 2, 1},
        {127, 0, 127, 127, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tile " << c.tileX << "," << c.tileY);
        // A new minimap for each case, so each Painted list holds only that tile's pixels.
        auto fresh = TMiniMap::Create(128, 128, 2);
        const uint32_t colour = 0xFF102030u;
        fresh->Write(static_cast<float>(c.tileX), static_cast<float>(c.tileY),
                     static_cast<int>(colour), TMiniMap::Layer_Map);
        fresh->EndWrite(TMiniMap::Layer_Map);
        EXPECT_EQ(
            Painted(*fresh, TMiniMap::Layer_Map),
            (std::vector<std::pair<int, int>>{{c.pixelX, c.pixelY}, {c.pixelX + 1, c.pixelY}}));
        EXPECT_EQ(Pixel(*fresh, 0, c.pixelX, c.pixelY), colour);
        EXPECT_TRUE(Painted(*fresh, TMiniMap::Layer_Influence).empty());
        EXPECT_EQ(outline[2 * c.corner], static_cast<float>(c.pixelX + c.cornerPixel));
        EXPECT_EQ(outline[2 * c.corner + 1], static_cast<float>(c.pixelY));
    }
}

TEST(TMiniMap, OutlineIsScaledAndMoved)
{
    auto mm = TMiniMap::Create(128, 128, 1);
    // The left corner is x = 10 + 2 * 0 = 10 and y = 20 + 0.5 * 64 = 52, and the bottom corner's y
    // is 20 + 0.5 * 127 = 83.5. Each x is scaled by 2 and each y by 0.5 before the offset is
    // added.
    EXPECT_EQ(mm->_GetOutline(10, 20, 2, 0.5f),
              (std::vector<float>{10, 52, 266, 20, 520, 52, 266, 83.5f}));
}

TEST(TMiniMap, OddWidthPlusHeightKeepsEveryTileInsideTheImage)
{
    // 5 + 4 = 9: the right-hand corner tile (4, 0) lands on row 4, which a
    // picture of trunc(9 / 2) = 4 rows would not have.
    struct Size {
        int w, h;
    };
    for (Size size : {Size{5, 4}, Size{4, 5}, Size{1, 2}, Size{127, 128}}) {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        auto mm = TMiniMap::Create(size.w, size.h, 1);
        ASSERT_NE(mm, nullptr);
        // Rounded up: 5 x 4 needs (9 + 1) / 2 = 5 rows.
        const int rows = (size.w + size.h + 1) / 2;
        EXPECT_EQ(mm->getWidth(), static_cast<float>(size.w + size.h));
        EXPECT_EQ(mm->getHeight(), static_cast<float>(rows));

        const uint32_t colour = 0xFF00FF00u;
        mm->Write(static_cast<float>(size.w - 1), 0, static_cast<int>(colour), 0);
        mm->EndWrite(0);
        // Tile (w - 1, 0) has the largest row: for 5 x 4 it is trunc(0.5 * 4 + 2) = 4, the last of
        // the 5 rows.
        EXPECT_EQ(Painted(*mm, 0),
                  (std::vector<std::pair<int, int>>{{size.w - 1, rows - 1}, {size.w, rows - 1}}));
        // The outline's bottom corner is that tile's pixel.
        std::vector<float> outline = mm->_GetOutline(0, 0, 1, 1);
        EXPECT_EQ(outline[6], static_cast<float>(size.w));
        EXPECT_EQ(outline[7], static_cast<float>(rows - 1));

        // Every tile of the map lands inside the image: writing them all
        // paints each tile's pixels, the last written winning.
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                // Each tile gets its own colour built from its coordinates, so a pixel shows which
                // tile wrote it.
                int tileColour = static_cast<int>(0xFF000000u | static_cast<uint32_t>(y << 8 | x));
                mm->Write(static_cast<float>(x), static_cast<float>(y), tileColour, 0);
                mm->EndWrite(0);
                int px = x + y;
                // The same mapping the painter uses: column x + y, row trunc(0.5 * (x - y) + 0.5 *
                // h).
                int py = static_cast<int>(std::trunc(0.5f * static_cast<float>(x - y) +
                                                     0.5f * static_cast<float>(size.h)));
                ASSERT_LT(py, rows);
                EXPECT_EQ(Pixel(*mm, 0, px, py), static_cast<uint32_t>(tileColour));
                EXPECT_EQ(Pixel(*mm, 0, px + 1, py), static_cast<uint32_t>(tileColour));
            }
    }
}

TEST(TMiniMap, TilesOffTheMapWriteNothing)
{
    auto mm = TMiniMap::Create(4, 3, 1);
    const float far = std::numeric_limits<float>::max();
    // On a 4 x 3 map every one of these tiles is off the map, including coordinates at the float
    // limits.
    const float offMap[][2] = {{-3, 0}, {0, 7}, {6, 0}, {0, -2}, {-far, far}, {far, far}};
    for (const auto& tile : offMap) mm->Write(tile[0], tile[1], -1, 0);
    mm->EndWrite(0);
    EXPECT_TRUE(Painted(*mm, 0).empty());
    // A tile half off the image keeps its pixel inside it: (-1, 0) covers
    // column -1 (dropped) and column 0.
    mm->Write(-1, 0, -1, 0);
    mm->EndWrite(0);
    // Tile (-1, 0) maps to row trunc(-0.5 + 1.5) = 1, so only pixel (0, 1) is painted.
    EXPECT_EQ(Painted(*mm, 0), (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST(TMiniMap, AlphaIsStoredAsAByteAndClamped)
{
    auto mm = TMiniMap::Create(8, 8, 2);
    struct Case {
        float alpha;
        int stored;
    };
    // The byte is alpha * 255, truncated and clamped to 0..255. For example, 0.5 gives 127.5 and
    // stores 127, 0.99 gives 252.45 and stores 252, and NaN stores 0.
    const Case cases[] = {
        {0.5f, 127},  {1.0f, 255}, {0.0f, 0},
        {0.99f, 252}, {1.5f, 255},  // would wrap to 126 without the clamp
        {2.0f, 255},  {-0.25f, 0}, {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        mm->SetAlpha(c.alpha, 1);
        EXPECT_EQ(mm->Alpha[1], c.stored);
        EXPECT_FLOAT_EQ(mm->GetAlpha(1), static_cast<float>(c.stored) / 255.0f);
        // Setting layer 1 never changes layer 0's byte.
        EXPECT_EQ(mm->Alpha[0], 255);
    }
}

TEST(TMiniMap, SettersWorkPerLayer)
{
    auto mm = TMiniMap::Create(8, 8, 2);
    // Setters take the value first and the layer second.
    mm->setVisible(0, 1);
    mm->SetBlendMode(static_cast<int>(BlendMode::Light), 1);
    EXPECT_EQ(mm->isVisible(1), 0);
    EXPECT_EQ(mm->isVisible(0), 1);
    EXPECT_EQ(mm->GetBlendMode(1), static_cast<int>(BlendMode::Light));
    EXPECT_EQ(mm->GetBlendMode(0), static_cast<int>(BlendMode::Alpha));
}

TEST(TMiniMap, ALayerOutsideTheListIsACallerError)
{
    auto mm = TMiniMap::Create(8, 8, 2);
    // Layer 2 on a two-layer minimap and layer -1 both throw instead of writing.
    EXPECT_THROW(mm->Write(0, 0, -1, 2), platform::RuntimeError);
    EXPECT_THROW(mm->Write(0, 0, -1, -1), platform::RuntimeError);
    EXPECT_THROW(mm->SetAlpha(1, 5), platform::RuntimeError);
    EXPECT_THROW(mm->isVisible(-1), platform::RuntimeError);
    EXPECT_THROW(mm->_Draw(0, 0, 2), platform::RuntimeError);
}

TEST_F(TMiniMapDraw, DrawingAllLayersCompoundsTheirAlphas)
{
    auto mm = TMiniMap::Create(128, 128, 3);
    mm->SetAlpha(0.5f, 1);
    mm->SetBlendMode(static_cast<int>(BlendMode::Light), 1);
    mm->SetAlpha(0.5f, 2);
    // Layer 2 is hidden, so only layers 0 and 1 are drawn.
    mm->setVisible(0, 2);

    platform::StartRecording(800, 600);
    // The global alpha and blend set before Draw: the global alpha is multiplied into each layer's
    // alpha, and the blend is replaced by the layer's own mode.
    platform::SetAlpha(0.8f);
    platform::SetScale(0.5f, 0.25f);
    platform::SetBlend(BlendMode::Shade);
    std::vector<float> outline = mm->Draw(30, 40, 0.5f, 0.25f, -1);
    std::vector<DrawRecord> records = platform::StopRecording();

    ASSERT_EQ(records.size(), 2u);
    // Layer 1's alpha byte of 127, read back as 127 / 255 rather than 0.5.
    const float half = 127.0f / 255.0f;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].call, DrawCall::Image);
        EXPECT_EQ(records[i].image, mm->image[i].get());
        EXPECT_EQ(records[i].frame, 0);
        EXPECT_EQ(records[i].x, 30.0f);
        EXPECT_EQ(records[i].y, 40.0f);
        EXPECT_EQ(records[i].scaleX, 0.5f);
        EXPECT_EQ(records[i].scaleY, 0.25f);
    }
    EXPECT_EQ(records[0].blend, BlendMode::Alpha);
    EXPECT_FLOAT_EQ(records[0].alpha, 0.8f);
    EXPECT_EQ(records[1].blend, BlendMode::Light);
    // 0.8 times layer 1's 127 / 255.
    EXPECT_FLOAT_EQ(records[1].alpha, 0.8f * half);
    // The alpha is left compounded, the blend mode back to alpha blending.
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.8f * half);
    EXPECT_EQ(platform::GetBlend(), BlendMode::Alpha);
    EXPECT_EQ(outline, mm->_GetOutline(30, 40, 0.5f, 0.25f));
    // The left corner is x = 30 + 0.5 * 0 and y = 40 + 0.25 * 64 = 56, and the right corner's x is
    // 30 + 0.5 * 255 = 157.5.
    EXPECT_EQ(outline, (std::vector<float>{30, 56, 94, 40, 157.5f, 56, 94, 71.75f}));
}

TEST_F(TMiniMapDraw, DrawingOneLayerDrawsOnlyThatOne)
{
    auto mm = TMiniMap::Create(16, 16, 2);
    platform::StartRecording(800, 600);
    // Drawn once while visible, then hidden and drawn again; the hidden draw records nothing.
    mm->Draw(0, 0, 1, 1, TMiniMap::Layer_Influence);
    mm->setVisible(0, TMiniMap::Layer_Influence);
    mm->Draw(0, 0, 1, 1, TMiniMap::Layer_Influence);
    std::vector<DrawRecord> records = platform::StopRecording();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].image, mm->image[1].get());
}

TEST_F(TMiniMapDraw, WritesStayLockedUntilTheLayerIsDrawn)
{
    auto mm = TMiniMap::Create(16, 16, 2);
    // On a 16 x 16 map, tile (3, 4) lands at (7, trunc(-0.5 + 8) = 7) and tile (5, 4) at (9,
    // trunc(0.5 + 8) = 8), the pixels checked after drawing.
    mm->Write(3, 4, static_cast<int>(0xFF112233u), 0);
    mm->Write(5, 4, static_cast<int>(0xFF445566u), 0);
    ASSERT_NE(mm->_pixmap[0], nullptr);
    // Only the layer that was written is locked.
    EXPECT_EQ(mm->_pixmap[1], nullptr);
    // The buffer written is the image's own frame.
    EXPECT_EQ(mm->_pixmap[0], mm->image[0]->FramePixmap(0));

    platform::StartRecording(800, 600);
    // Drawing a visible layer releases its buffer, leaving _pixmap[0] null.
    mm->Draw(0, 0, 1, 1, -1);
    platform::StopRecording();
    EXPECT_EQ(mm->_pixmap[0], nullptr);
    EXPECT_EQ(Pixel(*mm, 0, 7, 7), 0xFF112233u);
    EXPECT_EQ(Pixel(*mm, 0, 9, 8), 0xFF445566u);

    // A hidden layer stays locked: it is not drawn, so nothing is uploaded.
    mm->setVisible(0, 0);
    mm->Write(0, 0, -1, 0);
    platform::StartRecording(800, 600);
    mm->Draw(0, 0, 1, 1, -1);
    platform::StopRecording();
    EXPECT_NE(mm->_pixmap[0], nullptr);
}

TEST(TMiniMap, DestroyDropsEverything)
{
    auto mm = TMiniMap::Create(16, 16, 2);
    mm->Write(1, 1, -1, 0);
    // Destroy returns 0 and empties every per-layer list, leaving a minimap that throws on writes.
    EXPECT_EQ(mm->Destroy(), 0);
    EXPECT_TRUE(mm->image.empty());
    EXPECT_TRUE(mm->_pixmap.empty());
    EXPECT_TRUE(mm->Alpha.empty());
    EXPECT_TRUE(mm->blendmode.empty());
    EXPECT_TRUE(mm->visible.empty());
    EXPECT_EQ(mm->iso, nullptr);
    EXPECT_EQ(mm->getWidth(), 0.0f);
    EXPECT_THROW(mm->Write(1, 1, -1, 0), platform::RuntimeError);
}
