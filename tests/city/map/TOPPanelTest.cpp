#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "city/CityState.h"
#include "city/map/TOPPanel.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Pixmap.h"

using platform::ImagePtr;

namespace {

struct PanelFixture : ::testing::Test {
    void SetUp() override { TOPPanel::Prepare(); }
    void TearDown() override { ResetCityState(); }

    // A w x h image whose pixel (x, y) is 0xFF000000 | (y << 8) | x, so every
    // pasted pixel tells where it came from.
    static ImagePtr numbered(int w, int h)
    {
        auto pm = platform::Pixmap::Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pm->WritePixel(x, y, 0xFF000000u | static_cast<uint32_t>(y << 8 | x));
        return platform::Image::FromPixmap(pm, 0);
    }
    static uint32_t cellPixel(int layer, int column, int row, int x, int y)
    {
        ImagePtr cell = TOPPanel::cellImage(layer, column, row);
        return cell ? cell->FramePixmap(0)->ReadPixel(x, y) : 0xDEADBEEFu;
    }
};

}  // namespace

TEST_F(PanelFixture, AnImageAcrossACellBorderGoesIntoBothCells)
{
    // x = 500: columns 500..511 of cell 24 and 0..19 of cell 25; y = -4: rows
    // 508..511 of cell 23 and 0..11 of cell 24.
    ASSERT_EQ(TOPPanel::addImage(numbered(32, 16), 500, -4, 0, 1), 1);
    EXPECT_EQ(TOPPanel::State().panelQueueCount, 1);
    TOPPanel::performRendering();
    EXPECT_EQ(TOPPanel::State().panelQueueCount, 0);
    EXPECT_TRUE(TOPPanel::State().panelQueue.empty());
    EXPECT_EQ(TOPPanel::cellCount(), 4);
    EXPECT_EQ(cellPixel(1, 24, 23, 500, 508), 0xFF000000u);  // source (0, 0)
    EXPECT_EQ(cellPixel(1, 24, 23, 511, 511), 0xFF00030Bu);  // source (11, 3)
    EXPECT_EQ(cellPixel(1, 25, 23, 0, 508), 0xFF00000Cu);    // source (12, 0)
    EXPECT_EQ(cellPixel(1, 24, 24, 500, 0), 0xFF000400u);    // source (0, 4)
    EXPECT_EQ(cellPixel(1, 25, 24, 19, 11), 0xFF000F1Fu);    // source (31, 15)
    EXPECT_EQ(cellPixel(1, 25, 24, 20, 11), 0u);             // beyond the image
    EXPECT_EQ(cellPixel(1, 24, 24, 499, 0), 0u);
    EXPECT_EQ(cellPixel(0, 24, 24, 500, 0), 0xDEADBEEFu);  // other layer untouched
}

TEST_F(PanelFixture, OnlyPixelsAboveHalfAlphaOverwrite)
{
    auto below = platform::Pixmap::Create(4, 1);
    below->Fill(0xFF112233u);
    auto above = platform::Pixmap::Create(4, 1);
    above->WritePixel(0, 0, 0x7FFF0000u);  // alpha 127: skipped
    above->WritePixel(1, 0, 0x80FF0000u);  // alpha 128: kept, overwriting
    above->WritePixel(2, 0, 0x00FFFFFFu);  // transparent: skipped
    above->WritePixel(3, 0, 0xFF00FF00u);
    TOPPanel::addImage(platform::Image::FromPixmap(below, 0), 10, 10, 0, 0);
    TOPPanel::addImage(platform::Image::FromPixmap(above, 0), 10, 10, 0, 0);
    TOPPanel::performRendering();
    EXPECT_EQ(cellPixel(0, 24, 24, 10, 10), 0xFF112233u);
    EXPECT_EQ(cellPixel(0, 24, 24, 11, 10), 0x80FF0000u);
    EXPECT_EQ(cellPixel(0, 24, 24, 12, 10), 0xFF112233u);
    EXPECT_EQ(cellPixel(0, 24, 24, 13, 10), 0xFF00FF00u);
}

TEST_F(PanelFixture, NegativePositionsLandInTheCellsLeftOfAndAboveTheOrigin)
{
    TOPPanel::addImage(numbered(4, 4), -2.5f, -512, 0, 1);
    TOPPanel::performRendering();
    // x from -3 (the pixel containing -2.5) to 0; y from -512, the top row of cell 23.
    EXPECT_EQ(cellPixel(1, 23, 23, 509, 0), 0xFF000000u);
    EXPECT_EQ(cellPixel(1, 23, 23, 511, 3), 0xFF000302u);
    EXPECT_EQ(cellPixel(1, 24, 23, 0, 3), 0xFF000303u);
}

TEST_F(PanelFixture, TheHandleIsTakenOffThePastePosition)
{
    ImagePtr image = numbered(32, 16);
    image->SetHandle(0, 8);
    TOPPanel::addImage(image, 100, 100, 0, 1);
    TOPPanel::performRendering();
    EXPECT_EQ(cellPixel(1, 24, 24, 100, 92), 0xFF000000u);
    EXPECT_EQ(cellPixel(1, 24, 24, 131, 107), 0xFF000F1Fu);
}

TEST_F(PanelFixture, ImagesReachingBeyondTheGridAreRefused)
{
    const float edge = 0.5f * TOPPanel::panelGridSize * TOPPanel::panelPixmapSize;  // 12288
    struct Case {
        float x, y;
        int taken;
    };
    const Case cases[] = {
        {-edge, -edge, 1},          // the grid's top left pixel
        {edge - 32, edge - 16, 1},  // flush with the bottom right corner
        {edge - 31, 0, 0},          // one pixel over the right edge
        {0, edge - 15, 0},          // one pixel below
        {-edge - 1, 0, 0},         {0, -edge - 0.5f, 0}, {1e9f, 0, 0}, {-1e9f, -1e9f, 0},
    };
    for (const Case& c : cases) {
        const int refused = TOPPanel::State().panelRefused;
        EXPECT_EQ(TOPPanel::addImage(numbered(32, 16), c.x, c.y, 0, 1), c.taken)
            << c.x << "," << c.y;
        EXPECT_EQ(TOPPanel::State().panelRefused, refused + (c.taken ? 0 : 1));
    }
    EXPECT_EQ(TOPPanel::addImage(numbered(4, 4), 0, 0, 0, 2), 0);  // no such layer
    EXPECT_EQ(TOPPanel::addImage(nullptr, 0, 0, 0, 1), 0);
    TOPPanel::performRendering();
    EXPECT_EQ(cellPixel(1, 0, 0, 0, 0), 0xFF000000u);
    EXPECT_EQ(cellPixel(1, 47, 47, 511, 511), 0xFF000F1Fu);
    EXPECT_EQ(TOPPanel::cellCount(), 2);
}

TEST_F(PanelFixture, PastingIsClippedToTheCell)
{
    auto target = platform::Pixmap::Create(8, 8);
    target->Fill(0);
    auto source = platform::Pixmap::Create(4, 4);
    source->Fill(0xFFABCDEFu);
    TOPPanel::_drawOnPixmap(*source, *target, -2, 6);
    EXPECT_EQ(target->ReadPixel(0, 6), 0xFFABCDEFu);
    EXPECT_EQ(target->ReadPixel(1, 7), 0xFFABCDEFu);
    EXPECT_EQ(target->ReadPixel(2, 6), 0u);
    TOPPanel::_drawOnPixmap(*source, *target, 8, 0);    // entirely right of it
    TOPPanel::_drawOnPixmap(*source, *target, -4, -4);  // entirely above and left
    int set = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) set += target->ReadPixel(x, y) != 0;
    EXPECT_EQ(set, 4);
}

// A paste skips the transparent ends of each row and copies the run between
// them whole when it is opaque throughout: every row shape, cut at every edge
// of the target, gives what pasting pixel by pixel gives.
TEST_F(PanelFixture, PastingAnyRowShapeMatchesPastingPixelByPixel)
{
    // Per row of the source: '.' transparent, 'l' alpha 127, 'h' alpha 128,
    // '#' opaque.
    const std::vector<std::string> rows = {
        "..........", "##########", "....##....", "...####...", "h........h", "l########l",
        "##l#######", "#.#.#.#.#.", "....h.....", ".........#", "#.........", "..#####ll.",
    };
    const int w = 10, h = static_cast<int>(rows.size());
    auto source = platform::Pixmap::Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const uint32_t alpha = c == '#' ? 0xFF : c == 'h' ? 0x80 : c == 'l' ? 0x7F : 0x00;
            source->WritePixel(x, y, alpha << 24 | static_cast<uint32_t>(y << 8 | x));
        }
    const int tw = 16, th = 16;
    const std::vector<std::pair<int, int>> places = {
        {0, 0},       {3, 2},      {-4, -3}, {-9, 5},  {tw - 3, th - 5},
        {tw - 10, 4}, {2, th - 1}, {tw, 0},  {-10, 0},
    };
    for (const auto& [px, py] : places) {
        SCOPED_TRACE("at " + std::to_string(px) + ", " + std::to_string(py));
        auto target = platform::Pixmap::Create(tw, th);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                target->WritePixel(x, y, 0x40000000u | static_cast<uint32_t>(x * 31 + y * 977));
        platform::Pixmap expected = *target;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = source->ReadPixel(x, y);
                if ((p >> 24) > 127) expected.WritePixel(px + x, py + y, p);
            }
        TOPPanel::_drawOnPixmap(*source, *target, px, py);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                ASSERT_EQ(target->ReadPixel(x, y), expected.ReadPixel(x, y)) << x << ", " << y;
    }
}

// The layer's empty cell is painted when a cell the panel does not hold is
// first on screen (drawn or asked for its see-through parts), once; a view
// over held cells alone never paints it.
TEST_F(PanelFixture, TheEmptyCellIsPaintedOnceWhenFirstShown)
{
    struct Painter : platform::Object {
        int calls = 0;
        static void Paint(platform::Object* self, platform::Pixmap& cell)
        {
            ++static_cast<Painter*>(self)->calls;
            cell.Fill(0xFF00FF00u);
        }
    } painter;
    constexpr int w = 200, h = 150;
    ASSERT_TRUE(platform::OpenGraphics(w, h)) << platform::GraphicsError();
    TOPPanel::State().emptyBase[1] = {&Painter::Paint, &painter};
    TOPPanel::addImage(numbered(4, 4), 0, 0, 0, 1);  // holds cell (24, 24) only
    TOPPanel::performRendering();
    // Grid origin at the screen's top left: cell (24, 24) covers the view.
    std::vector<TOPPanel::ScreenRect> rects;
    TOPPanel::seeThrough(0, 0, 1, rects);
    TOPPanel::Draw(0, 0, 1);
    EXPECT_EQ(painter.calls, 0);
    EXPECT_FALSE(TOPPanel::State().emptyCell[1]);
    EXPECT_EQ(platform::GrabPixmap(1, 1, 1, 1)->ReadPixel(0, 0), 0xFF000101u);

    // Shifted left, cell (25, 24) shows from x = 112 on: the empty cell there.
    const struct {
        bool draw;
        float x;
    } views[] = {{false, -400}, {true, -400}, {true, -450}};
    for (const auto& view : views) {
        if (view.draw)
            TOPPanel::Draw(view.x, 0, 1);
        else
            EXPECT_TRUE(TOPPanel::seeThrough(view.x, 0, 1, rects));
        EXPECT_EQ(painter.calls, 1);
        ASSERT_TRUE(TOPPanel::State().emptyCell[1]);
    }
    EXPECT_EQ(platform::GrabPixmap(150, 10, 1, 1)->ReadPixel(0, 0), 0xFF00FF00u);
    platform::CloseGraphics();
}

// What is drawn under the panel shows only through the rectangles seeThrough
// names: drawn over two different backgrounds, a pixel that differs lies in
// exactly one of them, at scales that round cells and blocks unevenly and
// with cells that are opaque, see-through in places, and missing.
TEST_F(PanelFixture, WhatShowsThroughThePanelLiesInTheSeeThroughRectangles)
{
    constexpr int w = 200, h = 150;
    ASSERT_TRUE(platform::OpenGraphics(w, h)) << platform::GraphicsError();
    const auto cellOf = [](uint32_t seed, bool holes) {
        auto pm = platform::Pixmap::Create(TOPPanel::panelPixmapSize, TOPPanel::panelPixmapSize);
        pm->Fill(0xFF336699u);
        if (holes)
            for (int k = 0; k < 40; ++k) {
                seed = seed * 1103515245u + 12345u;
                const int x = static_cast<int>(seed >> 8) % 500,
                          y = static_cast<int>(seed >> 20) % 500;
                const uint32_t alpha = k % 3 == 0 ? 0u : 0xA0u;  // clear or half see-through
                for (int j = 0; j < 1 + k % 9; ++j)
                    pm->WritePixel(x + j, y + k % 5, alpha << 24 | 0x804020u);
            }
        return platform::Image::FromPixmap(pm, 0);
    };
    TOPPanel::State().panelPixmaps[1][24][24] = cellOf(7, true);
    TOPPanel::State().panelPixmaps[1][25][24] = cellOf(8, false);
    TOPPanel::State().panelPixmaps[1][24][23] = cellOf(9, true);
    TOPPanel::State().emptyCell[1] = cellOf(0, false);
    const auto fill = [&](uint32_t background) {
        platform::SetBlend(platform::BlendMode::Solid);
        platform::SetScale(1, 1);
        platform::SetColor(static_cast<int>(background >> 16 & 255),
                           static_cast<int>(background >> 8 & 255),
                           static_cast<int>(background & 255));
        platform::DrawRect(0, 0, w, h);
        platform::SetColor(255, 255, 255);
        platform::SetBlend(platform::BlendMode::Alpha);
    };
    int seen = 0;
    for (const float scale : {0.5f, 0.61f, 1.0f, 1.37f, 2.0f, 4.0f})
        for (const float shift : {0.0f, 0.4f, 0.5f, 0.73f}) {
            // The cells around the grid's origin reach into the view.
            const float x = 60 + shift, y = 70 - shift;
            platform::SetScale(scale, scale);
            std::vector<TOPPanel::ScreenRect> rects;
            ASSERT_TRUE(TOPPanel::seeThrough(x, y, 1, rects));
            std::vector<int> count(w * h, 0);
            for (const auto& r : rects)
                for (int py = r.y; py < r.y + r.h; ++py)
                    for (int px = r.x; px < r.x + r.w; ++px)
                        count[static_cast<size_t>(py * w + px)] += 1;
            fill(0xFF00FF);
            platform::SetScale(scale, scale);
            TOPPanel::Draw(x, y, 1);
            const auto overMagenta = platform::GrabPixmap(0, 0, w, h);
            fill(0x00FF00);
            platform::SetScale(scale, scale);
            TOPPanel::Draw(x, y, 1);
            const auto overGreen = platform::GrabPixmap(0, 0, w, h);
            for (int py = 0; py < h; ++py)
                for (int px = 0; px < w; ++px) {
                    const int n = count[static_cast<size_t>(py * w + px)];
                    ASSERT_LE(n, 1) << "rectangles overlap at " << px << "," << py;
                    if (overMagenta->ReadPixel(px, py) == overGreen->ReadPixel(px, py)) continue;
                    ++seen;
                    ASSERT_EQ(n, 1) << "shows through outside the rectangles at " << px << "," << py
                                    << " scale " << scale << " shift " << shift;
                }
        }
    EXPECT_GT(seen, 100) << "some of the panel is see-through";
    // Beyond the grid anything may show.
    platform::SetScale(1, 1);
    std::vector<TOPPanel::ScreenRect> rects;
    EXPECT_FALSE(TOPPanel::seeThrough(60 + 24 * 512.0f, 70, 1, rects));
    platform::CloseGraphics();
}

// A cell the panel holds is made only when it is drawn or asked for: its base
// painted first, then what was pasted into it in the order it came, and
// from then on pastes go straight into it. Cells off the screen stay unmade.
TEST_F(PanelFixture, CellsAreMadeWhenFirstDrawnOrAskedForWithTheirPastesInOrder)
{
    struct Painter : platform::Object {
        int count = 0;
        static void Paint(platform::Object* self, platform::Pixmap& cell, int, int)
        {
            ++static_cast<Painter*>(self)->count;
            cell.Fill(0xFF0000FFu);
        }
    };
    auto painter = std::make_shared<Painter>();
    const int& painted = painter->count;
    TOPPanel::State().cellBase[1] = {&Painter::Paint, painter.get()};
    const auto solid = [](uint32_t argb, int w, int h) {
        auto pm = platform::Pixmap::Create(w, h);
        pm->Fill(argb);
        return platform::Image::FromPixmap(pm, 0);
    };
    // Cell (20, 20) starts at map pixel -2048; cell (30, 30) at 3072.
    const float c20 = TOPPanel::cellLeft(20), c30 = TOPPanel::cellLeft(30);
    TOPPanel::holdCellAt(c30 + 5, c30 + 5, 1);
    TOPPanel::addImage(solid(0xFF111111u, 8, 8), c20 + 10, c20 + 10, 0, 1);
    TOPPanel::addImage(solid(0xFF222222u, 8, 8), c20 + 14, c20 + 10, 0, 1);
    TOPPanel::performRendering();
    EXPECT_EQ(TOPPanel::cellCount(), 2);
    EXPECT_EQ(TOPPanel::madeCellCount(), 0);
    EXPECT_EQ(painted, 0);

    EXPECT_EQ(cellPixel(1, 20, 20, 11, 11), 0xFF111111u);
    EXPECT_EQ(cellPixel(1, 20, 20, 15, 11), 0xFF222222u);  // the later paste on top
    EXPECT_EQ(cellPixel(1, 20, 20, 30, 30), 0xFF0000FFu);  // the base
    EXPECT_EQ(TOPPanel::madeCellCount(), 1);
    EXPECT_EQ(painted, 1);
    TOPPanel::addImage(solid(0xFF333333u, 4, 4), c20 + 14, c20 + 10, 0, 1);
    TOPPanel::performRendering();
    EXPECT_EQ(cellPixel(1, 20, 20, 15, 11), 0xFF333333u);
    EXPECT_EQ(TOPPanel::madeCellCount(), 1);
    EXPECT_EQ(painted, 1);

    // Drawn with the grid's origin at the screen's top left, only cell
    // (24, 24) of the held cells lies on the screen.
    TOPPanel::holdCellAt(0, 0, 1);
    ASSERT_TRUE(platform::OpenGraphics(200, 150)) << platform::GraphicsError();
    platform::SetScale(1, 1);
    TOPPanel::Draw(0, 0, 1);
    EXPECT_EQ(TOPPanel::madeCellCount(), 2);
    EXPECT_EQ(painted, 2);
    EXPECT_EQ(platform::GrabPixmap(0, 0, 1, 1)->ReadPixel(0, 0), 0xFF0000FFu);
    EXPECT_FALSE(TOPPanel::State().panelPixmaps[1][30][30]) << "a held cell off the screen";
    EXPECT_EQ(cellPixel(1, 30, 30, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(TOPPanel::madeCellCount(), 3);
    EXPECT_FALSE(TOPPanel::cellImage(1, 40, 40)) << "a cell the panel does not hold";
    EXPECT_EQ(TOPPanel::cellCount(), 3);
    platform::CloseGraphics();
}
