/*
 * Checks that TImageRect cuts a PNG into a 3 x 3 grid of tiles and draws them as a nine-part box.
 * Solid pictures of chosen sizes are saved into a temporary folder and loaded. The first test
 * checks the tile size and frame count, and that loading fails for pictures that are too small or
 * missing. The second test records the draw calls and checks where each of the nine parts lands.
 */
#include <string>

#include <gtest/gtest.h>

#include "game/gui/TImageRect.h"
#include "platform/Graphics.h"
#include "platform/Pixmap.h"
#include "tests/city/TempDir.h"

using namespace platform;

namespace {

// Saves a solid-colour PNG of the given size in the folder and returns its path.
std::string SavedPicture(const TempDir& dir, int width, int height)
{
    const std::string path = dir / std::to_string(width) + "x" + std::to_string(height) + ".png";
    auto pm = Pixmap::Create(width, height);
    pm->Fill(0xFF406080u);
    EXPECT_TRUE(pm->SavePNG(path));
    return path;
}

}  // namespace

TEST(ImageRectTest, TilesAreAThirdOfThePictureAndTooSmallOrMissingGivesNone)
{
    const TempDir dir;
    struct Case {
        int width, height;
        int tileWidth, tileHeight;
    };
    // A tile is each side divided by three, rounded down: 37 / 3 and 38 / 3 both give 12, and 9 x
    // 30 gives 3 x 10.
    for (const Case& c : {Case{36, 36, 12, 12}, Case{37, 38, 12, 12}, Case{9, 30, 3, 10}}) {
        auto box = TImageRect::Load(SavedPicture(dir, c.width, c.height));
        ASSERT_TRUE(box) << c.width << "x" << c.height;
        EXPECT_EQ(box->tilewidth, c.tileWidth);
        EXPECT_EQ(box->TileHeight, c.tileHeight);
        EXPECT_EQ(box->image->Frames(), 9);
        EXPECT_EQ(box->image->Width(), c.tileWidth);
    }
    // 2 / 3 rounds down to a zero-size tile, so no box is made.
    EXPECT_FALSE(TImageRect::Load(SavedPicture(dir, 2, 30)));
    EXPECT_FALSE(TImageRect::Load(SavedPicture(dir, 30, 2)));
    EXPECT_FALSE(TImageRect::Load(dir / "no_such_box.png"));
    EXPECT_FALSE(TImageRect::Load(""));
}

TEST(ImageRectTest, NineRectanglesFillTheBoxAndATooSmallBoxDrawsNothingMirrored)
{
    const TempDir dir;
    auto box = TImageRect::Load(SavedPicture(dir, 36, 36));
    ASSERT_TRUE(box);
    StartRecording(200, 200);
    // Tile 12: the corners sit at x 10 and 10 + 100 - 12 = 98, and at y 20 and 20 + 50 - 12 = 58.
    // The stretched middle is 100 - 24 = 76 wide and 50 - 24 = 26 high.
    box->Draw(10, 20, 100, 50);
    std::vector<DrawRecord> r = StopRecording();
    ASSERT_EQ(r.size(), 9u);
    struct Expect {
        int frame;
        float x, y, w, h;  // w, h 0: drawn unstretched
    };
    const Expect expected[] = {
        {0, 10, 20, 0, 0},   {2, 98, 20, 0, 0},   {6, 10, 58, 0, 0},
        {8, 98, 58, 0, 0},   {1, 22, 20, 76, 12}, {3, 10, 32, 12, 26},
        {5, 98, 32, 12, 26}, {7, 22, 58, 76, 12}, {4, 22, 32, 76, 26},
    };
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const Expect& e = expected[i];
        EXPECT_EQ(r[i].frame, e.frame);
        EXPECT_EQ(r[i].x, e.x);
        EXPECT_EQ(r[i].y, e.y);
        // The four corners are drawn at tile size; the edges and the centre are stretched.
        EXPECT_EQ(r[i].call, e.w == 0 ? DrawCall::Image : DrawCall::ImageRect);
        if (e.w != 0) {
            EXPECT_EQ(r[i].width, e.w);
            EXPECT_EQ(r[i].height, e.h);
        }
    }

    // A one-character tooltip: narrower and lower than two tiles.
    StartRecording(200, 200);
    // 15 - 24 and 20 - 24 would give negative middle sizes. All nine parts must still be drawn,
    // with no stretched part below zero.
    box->Draw(10, 20, 15, 20);
    r = StopRecording();
    ASSERT_EQ(r.size(), 9u);
    for (const DrawRecord& d : r) {
        if (d.call != DrawCall::ImageRect) continue;
        EXPECT_GE(d.width, 0) << "frame " << d.frame;
        EXPECT_GE(d.height, 0) << "frame " << d.frame;
    }
}
