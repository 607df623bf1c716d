#include <gtest/gtest.h>

#include "city/map/TISO.h"
#include "city/map/TLayer.h"
#include "city/map/TMiniMap.h"
#include "datautil/TFastRandom.h"
#include "platform/Graphics.h"
#include "tests/city/CityMapSupport.h"

using namespace platform;

namespace {

class MiniMapHooksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLayer::Init(640, 480);
        random_ = TFastRandom::Create(7);
        map_ = TLayer::Create(16, 16, random_.get());
        ASSERT_TRUE(map_);
        StartRecording(640, 480);
    }
    void TearDown() override { StopRecording(); }

    citymap_test::CityState state_;
    std::shared_ptr<TFastRandom> random_;
    std::shared_ptr<TLayer> map_;
};

}  // namespace

TEST_F(MiniMapHooksTest, OutlineIsTheDiamondInMinimapPixels)
{
    std::vector<float> a = map_->_GetMiniMapOutline();
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a, map_->mm->_GetOutline(0, 0, 1, 1));
    // Left and right corners on one row, top above, bottom below.
    EXPECT_FLOAT_EQ(a[1], a[5]);
    EXPECT_LT(a[3], a[1]);
    EXPECT_GT(a[7], a[1]);
}

TEST_F(MiniMapHooksTest, InsideTestAndTheCameraPositionThatCentresThePoint)
{
    float ox = 0, oy = 0;
    const float x = 100, y = 50, w = 64;
    // The middle of the diamond is on it; the panel's corner is not.
    std::vector<float> a = map_->_GetMiniMapOutline();
    const float sx = w / map_->mm->getWidth();
    const float h = w * map_->mm->getHeight() / map_->mm->getWidth();
    const float sy = h / map_->mm->getHeight();
    int midX = static_cast<int>(x + 0.5f * (a[0] + a[4]) * sx);
    // Just below the horizontal diagonal: points on it lie on the edge of
    // both triangles and count as outside.
    int midY = static_cast<int>(y + a[1] * sy) + 1;
    EXPECT_EQ(map_->_UpdateMiniMap(x, y, w, -1, midX, midY, ox, oy), 1);
    float cx = ox, cy = oy;
    EXPECT_EQ(
        map_->_UpdateMiniMap(x, y, w, -1, static_cast<int>(x) + 1, static_cast<int>(y) + 1, ox, oy),
        0);
    // Out arguments are written in every case, also outside the diamond.
    EXPECT_NE(ox, cx);

    // Moving the camera there centres the view near the middle tile.
    map_->SetPosition(cx, cy, 0, 0);
    float tx = 0, ty = 0;
    map_->iso->FromIso(320, 240, tx, ty);
    EXPECT_NEAR(tx, 8, 1.0f);
    EXPECT_NEAR(ty, 8, 1.0f);
}

TEST_F(MiniMapHooksTest, ViewFrameSpansTheViewWidthInMinimapPixels)
{
    // Also with tiles that are not twice as wide as high, where a frame worked
    // out from the tile height would be too wide.
    for (int tileWidth : {32, 48}) {
        Config().tileWidth = tileWidth;
        map_ = TLayer::Create(16, 16, random_.get());
        map_->SetMapScale(2, 2, 0);
        float ox, oy;
        TakeRecords();
        const float w = 128;
        map_->_UpdateMiniMap(0, 0, w, -1, 0, 0, ox, oy);
        std::vector<DrawRecord> records = TakeRecords();
        std::vector<DrawRecord> lines;
        for (const DrawRecord& r : records)
            if (r.call == DrawCall::Line) lines.push_back(r);
        ASSERT_EQ(lines.size(), 12u);  // four frame lines, eight border lines
        const float sx = w / map_->mm->getWidth();
        // Two minimap pixels per tile width: 640 px of view at scale 2 is
        // 10 tiles of 32 pixels, 20 minimap pixels.
        EXPECT_NEAR(lines[0].x2 - lines[0].x, 640.0f / (tileWidth * 2) * 2 * sx, 1e-3) << tileWidth;
        EXPECT_NEAR(lines[1].y2 - lines[1].y, 480.0f / (16 * 2) * sx, 1e-3) << tileWidth;
        // The border is drawn in the configured colour.
        EXPECT_EQ(lines[4].r, Config().miniMapScreenBorderColorR);
        EXPECT_FLOAT_EQ(lines[5].y, lines[4].y2);
    }
}

TEST_F(MiniMapHooksTest, AlphaAboveOneFromTheSettingsDoesNotBrighten)
{
    Config().miniMapAlpha = 1.5f;
    SetAlpha(0.8f);
    float ox, oy;
    TakeRecords();
    map_->_UpdateMiniMap(0, 0, 64, -1, 0, 0, ox, oy);
    std::vector<DrawRecord> records = TakeRecords();
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records[0].call, DrawCall::Image);
    EXPECT_LE(records[0].alpha, 0.8f);
}
